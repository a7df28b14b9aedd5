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
    if (rule == OnMissing::None)
        verdict.emplace_back(kNoneEntry);
    return false;
}

}  // namespace

bool LocateRegion(std::string_view page, const FrameSpec& spec, Region& region, BookList& verdict)
{
    Offset anchor = kAnchorSearchStart;
    if (!spec.anchor.empty()) {
        anchor = FindMarker(spec.anchor, page, kAnchorSearchStart);
        if (!Passes(anchor == kNotFound, spec.anchorMissing, verdict))
            return false;
    }
    region.end = kNoRegionEnd;
    if (!spec.regionEnd.empty()) {
        region.end = FindMarker(spec.regionEnd, page, anchor);
        if (!Passes(region.end == kNotFound, spec.regionEndMissing, verdict))
            return false;
    }
    region.first = FindMarker(spec.row, page, anchor);
    if (!Passes(region.first == kNotFound, spec.firstRowMissing, verdict))
        return false;
    const bool beyond = region.first != kNotFound && region.end != kNoRegionEnd && region.first > region.end;
    return Passes(beyond, spec.firstRowBeyondEnd, verdict);
}

void ScanRows(std::string_view page, std::string_view rowMarker, Offset first, Offset end,
              const RowReader& readRow, BookList& out)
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

BookList ScanFrame(std::string_view page, const FrameSpec& spec, const RowReader& readRow)
{
    BookList entries;
    Region region;
    if (!LocateRegion(page, spec, region, entries))
        return entries;
    ScanRows(page, spec.row, region.first, region.end, readRow, entries);
    return entries;
}

}  // namespace shuhai
