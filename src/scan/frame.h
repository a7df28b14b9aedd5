// The adapter frame every site parser shares: locate the list in the page, walk its
// rows with a cursor, and end on "没有" or an empty list as the site's checks say.
#pragma once

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

#include "scan/entry.h"
#include "scan/scan.h"

namespace shuhai {

// The first bytes of a page the compiled parsers never search for the anchor (or for
// the first row where a parser has no anchor).
inline constexpr Offset kAnchorSearchStart = 100;

// The region end of a parser that has none: the rows run to the end of the page.
inline constexpr Offset kNoRegionEnd = std::numeric_limits<Offset>::max();

// What a failed locating check makes of the list.
enum class OnMissing {
    NotTested, // the search is made, its result not tested
    EmptyList, // the parse ends with no entries
    NoneEntry, // the parse ends with the single entry "没有"
};

struct FrameLayout {
    Offset start = kAnchorSearchStart; // where the search for the anchor (or first row) begins
    std::string_view anchor {}; // empty: no anchor; the row marker is searched from `start`
    std::string_view regionEnd {}; // empty: no region end
    std::string_view row {};
    OnMissing anchorMissing = OnMissing::NoneEntry;
    OnMissing regionEndMissing = OnMissing::NoneEntry;
    OnMissing firstRowMissing = OnMissing::NoneEntry;
    // The first row lies after the region end; a missing region end counts as -1 here.
    OnMissing firstRowBeyondEnd = OnMissing::NoneEntry;
};

// The cursor of one row: the scanning primitives bound to one page.
class RowCursor {
public:
    RowCursor(std::string_view page, Offset at, Offset end = kNoRegionEnd)
        : page_(page)
        , at_(at)
        , end_(end)
    {
    }

    // One TakeBetween from the cursor; the field is a view into the page, which
    // outlives the row.
    std::string_view Take(std::string_view open, std::string_view close)
    {
        return TakeBetweenView(page_, open, close, at_);
    }
    // cursor = FindMarker(marker) from the cursor, plus `plus` (also when not found).
    void MoveTo(std::string_view marker, Offset plus = 0) { at_ = FindMarker(marker, page_, at_) + plus; }
    void Advance(Offset n) { at_ += n; }
    // The cursor moves forward to `at` when it lies before it.
    void AtLeast(Offset at) { at_ = std::max(at_, at); }
    Offset Find(std::string_view marker) const { return FindMarker(marker, page_, at_); }

    Offset at() const { return at_; }
    std::string_view page() const { return page_; }
    // The region's end, kNoRegionEnd when it has none.
    Offset end() const { return end_; }

private:
    std::string_view page_;
    Offset at_;
    Offset end_;
};

// Reads the fields of one row from its cursor and gives back the row's entry.
using RowReader = std::function<std::string(RowCursor&)>;
// Reads one row from its cursor and adds its entry, with its fields, to the sink.
using FieldRowReader = std::function<void(RowCursor&, EntrySink&)>;

// The locating check of a layout that ended a parse.
enum class FrameCheck { None, Anchor, RegionEnd, FirstRow, FirstRowBeyondEnd };

struct Region {
    Offset first = kNotFound; // the first row, the starting cursor
    Offset end = kNoRegionEnd;
    FrameCheck endedBy = FrameCheck::None; // set when LocateRegion gives false
};

// Locates anchor, region end and first row as `layout` says. When a check ends the
// parse it returns false, the list to give ("没有" or nothing) has gone to `verdict`
// (empty before) and `region.endedBy` names the check; so does `endedBy`, when given.
bool LocateRegion(std::string_view page, const FrameLayout& layout, Region& region, EntrySink& verdict,
    FrameCheck* endedBy = nullptr);

// Walks the rows from `first` while 0 < cursor < `end`: reads each row, adds its entry,
// and goes on from the next `rowMarker` after where the row left the cursor. The loop
// also ends when that next row does not lie beyond the row just read, since a row with
// missing markers can send the cursor back to rows already read.
void ScanRows(std::string_view page, std::string_view rowMarker, Offset first, Offset end, const RowReader& readRow,
    EntrySink& out);
void ScanRows(std::string_view page, std::string_view rowMarker, Offset first, Offset end,
    const FieldRowReader& readRow, EntrySink& out);

// LocateRegion, then ScanRows: the whole frame for a parser without deviations. When
// `endedBy` is given it receives the check that ended the parse (FrameCheck::None if none).
void ScanFrame(std::string_view page, const FrameLayout& layout, const RowReader& readRow, EntrySink& out,
    FrameCheck* endedBy = nullptr);
void ScanFrame(std::string_view page, const FrameLayout& layout, const FieldRowReader& readRow, EntrySink& out,
    FrameCheck* endedBy = nullptr);

// The same, the entries as a list.
BookList ScanFrame(
    std::string_view page, const FrameLayout& layout, const RowReader& readRow, FrameCheck* endedBy = nullptr);

} // namespace shuhai
