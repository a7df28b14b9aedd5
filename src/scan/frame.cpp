// The shared adapter frame.
#include "scan/frame.h"

namespace shuhai {
namespace {

// Applies one check; true when the parse goes on.
bool Passes(bool failed, OnMissing rule, BookList& verdict)
{
    if (!failed || rule == OnMissing::NotTested)
        return true;
    verdict.clear();
    if (rule == OnMissing::NoneEntry)
        verdict.emplace_back(kNoneEntry);
    return false;
}

} // namespace

bool LocateRegion(std::string_view page, const FrameLayout& layout, Region& region, BookList& verdict)
{
    // Applies one check and records it when it ends the parse.
    const auto check = [&](FrameCheck which, bool failed, OnMissing rule) {
        region.endedBy = Passes(failed, rule, verdict) ? FrameCheck::None : which;
        return region.endedBy == FrameCheck::None;
    };
    region.endedBy = FrameCheck::None;
    Offset anchor = layout.start;
    if (!layout.anchor.empty()) {
        anchor = FindMarker(layout.anchor, page, layout.start);
        if (!check(FrameCheck::Anchor, anchor == kNotFound, layout.anchorMissing))
            return false;
    }
    region.end = kNoRegionEnd;
    if (!layout.regionEnd.empty()) {
        region.end = FindMarker(layout.regionEnd, page, anchor);
        if (!check(FrameCheck::RegionEnd, region.end == kNotFound, layout.regionEndMissing))
            return false;
    }
    region.first = FindMarker(layout.row, page, anchor);
    if (!check(FrameCheck::FirstRow, region.first == kNotFound, layout.firstRowMissing))
        return false;
    const bool beyond = region.first != kNotFound && region.end != kNoRegionEnd && region.first > region.end;
    return check(FrameCheck::FirstRowBeyondEnd, beyond, layout.firstRowBeyondEnd);
}

void ScanRows(std::string_view page, std::string_view rowMarker, Offset first, Offset end, const RowReader& readRow,
    BookList& out)
{
    Offset row = first;
    while (row > 0 && row < end) {
        RowCursor cursor(page, row);
        out.push_back(readRow(cursor));
        const Offset next = FindMarker(rowMarker, page, cursor.at());
        if (next <= row)
            return;
        row = next;
    }
}

BookList ScanFrame(std::string_view page, const FrameLayout& layout, const RowReader& readRow, FrameCheck* endedBy)
{
    BookList entries;
    Region region;
    const bool located = LocateRegion(page, layout, region, entries);
    if (endedBy)
        *endedBy = region.endedBy;
    if (!located)
        return entries;
    ScanRows(page, layout.row, region.first, region.end, readRow, entries);
    return entries;
}

} // namespace shuhai
