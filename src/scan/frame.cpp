// The shared adapter frame.
#include "scan/frame.h"

#include <algorithm>

namespace shuhai {
namespace {

// Applies one check; true when the parse goes on.
bool Passes(bool failed, OnMissing rule, EntrySink& verdict)
{
    // A rule of NotTested lets the parse go on even with a failed search, so later steps may
    // receive kNotFound as a position.
    if (!failed || rule == OnMissing::NotTested)
        return true;
    // EmptyList adds nothing here: the sink simply stays empty.
    if (rule == OnMissing::NoneEntry)
        verdict.Add(kNoneEntry);
    return false;
}

} // namespace

bool LocateRegion(
    std::string_view page, const FrameLayout& layout, Region& region, EntrySink& verdict, FrameCheck* endedBy)
{
    // Applies one check and records it when it ends the parse.
    const auto check = [&](FrameCheck which, bool failed, OnMissing rule) {
        // Overwritten by each check, so after a passed one it is None again and the last check run
        // decides what the caller sees.
        region.endedBy = Passes(failed, rule, verdict) ? FrameCheck::None : which;
        if (endedBy)
            *endedBy = region.endedBy;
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
        // This search and the one for the first row both start at the anchor, independently, which
        // is why a row can turn up behind the region end.
        region.end = FindMarker(layout.regionEnd, page, anchor);
        if (!check(FrameCheck::RegionEnd, region.end == kNotFound, layout.regionEndMissing))
            return false;
    }
    region.first = FindMarker(layout.row, page, anchor);
    if (!check(FrameCheck::FirstRow, region.first == kNotFound, layout.firstRowMissing))
        return false;
    // A region end that was missing but NotTested is -1 here, so a first row at 500 counts as
    // beyond it.
    const bool beyond = region.first != kNotFound && region.end != kNoRegionEnd && region.first > region.end;
    return check(FrameCheck::FirstRowBeyondEnd, beyond, layout.firstRowBeyondEnd);
}

void ScanRows(std::string_view page, std::string_view rowMarker, Offset first, Offset end,
    const FieldRowReader& readRow, EntrySink& out)
{
    Offset row = first;
    bool firstRow = true;
    // A first row of kNotFound, let through by NotTested, fails this condition and no row is read.
    while (row > 0 && row < end) {
        if (out.full()) {
            out.LeaveOutTheRest();
            return;
        }
        RowCursor cursor(page, row, end);
        readRow(cursor, out);
        const Offset next = FindMarker(rowMarker, page, cursor.at());
        // Covers kNotFound as well as a step back: from row 900, a next row at 300 ends the loop.
        // A reader must also move past its own row marker, or the search finds the same row again
        // and the scan stops there.
        if (next <= row)
            return;
        if (firstRow) {
            const auto limit = static_cast<Offset>(std::min<size_t>(page.size(), static_cast<size_t>(end)));
            // Tells the sink the first row's length and the bytes left: rows at 1000 and 1200 in
            // an unbounded page of 10000 give 200 and 8800. The max keeps a next row beyond the
            // region end from turning into a huge unsigned number.
            out.ExpectRows(static_cast<size_t>(next - row), static_cast<size_t>(std::max(limit - next, 0)));
            firstRow = false;
        }
        row = next;
    }
}

void ScanRows(std::string_view page, std::string_view rowMarker, Offset first, Offset end, const RowReader& readRow,
    EntrySink& out)
{
    // The lambda takes two arguments, so it converts only to FieldRowReader and the call reaches
    // the other overload rather than this one again.
    ScanRows(
        page, rowMarker, first, end, [&readRow](RowCursor& row, EntrySink& sink) { sink.Add(readRow(row)); }, out);
}

void ScanFrame(std::string_view page, const FrameLayout& layout, const FieldRowReader& readRow, EntrySink& out,
    FrameCheck* endedBy)
{
    Region region;
    if (LocateRegion(page, layout, region, out, endedBy))
        ScanRows(page, layout.row, region.first, region.end, readRow, out);
}

void ScanFrame(
    std::string_view page, const FrameLayout& layout, const RowReader& readRow, EntrySink& out, FrameCheck* endedBy)
{
    ScanFrame(
        page, layout, [&readRow](RowCursor& row, EntrySink& sink) { sink.Add(readRow(row)); }, out, endedBy);
}

BookList ScanFrame(std::string_view page, const FrameLayout& layout, const RowReader& readRow, FrameCheck* endedBy)
{
    return CollectEntries([&](EntrySink& out) { ScanFrame(page, layout, readRow, out, endedBy); });
}

} // namespace shuhai
