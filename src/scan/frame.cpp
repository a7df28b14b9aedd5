// The shared adapter frame.
#include "scan/frame.h"

#include <algorithm>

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

} // namespace

bool LocateRegion(std::string_view page, const FrameLayout& layout, Region& region, BookList& verdict)
{
    Offset anchor = kAnchorSearchStart;
    if (!layout.anchor.empty()) {
        anchor = FindMarker(layout.anchor, page, kAnchorSearchStart);
        if (!Passes(anchor == kNotFound, layout.anchorMissing, verdict))
            return false;
    }
    region.end = kNoRegionEnd;
    if (!layout.regionEnd.empty()) {
        region.end = FindMarker(layout.regionEnd, page, anchor);
        if (!Passes(region.end == kNotFound, layout.regionEndMissing, verdict))
            return false;
    }
    region.first = FindMarker(layout.row, page, anchor);
    if (!Passes(region.first == kNotFound, layout.firstRowMissing, verdict))
        return false;
    const bool beyond = region.first != kNotFound && region.end != kNoRegionEnd && region.first > region.end;
    return Passes(beyond, layout.firstRowBeyondEnd, verdict);
}

void ScanRows(std::string_view page, std::string_view rowMarker, Offset first, Offset end, const RowReader& readRow,
    BookList& out)
{
    Offset row = first;
    bool firstRow = true;
    while (row > 0 && row < end) {
        RowCursor cursor(page, row);
        out.push_back(readRow(cursor));
        const Offset next = FindMarker(rowMarker, page, cursor.at());
        if (next <= row)
            return;
        if (firstRow) {
            const auto limit = static_cast<Offset>(std::min<size_t>(page.size(), static_cast<size_t>(end)));
            ReserveForRows(out, static_cast<size_t>(next - row), static_cast<size_t>(std::max(limit - next, 0)));
            firstRow = false;
        }
        row = next;
    }
}

BookList ScanFrame(std::string_view page, const FrameLayout& layout, const RowReader& readRow)
{
    BookList entries;
    Region region;
    if (!LocateRegion(page, layout, region, entries))
        return entries;
    ScanRows(page, layout.row, region.first, region.end, readRow, entries);
    return entries;
}

} // namespace shuhai
