// The two-section page form of 小说阅读网: two ranked lists, each in its own block under
// a header line the parser writes. A site file's page has one region, so this stays code.
#include "scan/frame.h"
#include "sites/form_parsers.h"

namespace shuhai {
namespace {

constexpr std::string_view kAnchor = "<!--\xD5\xBE\xC4\xDA\xB9\xAB\xB8\xE6-->"; // <!--站内公告-->
constexpr std::string_view kBlockStart = "ulclass";
constexpr std::string_view kBlockEnd = "/ul";
constexpr std::string_view kTopRow = "<li"; // no closing bracket here
constexpr std::string_view kTopTitleOpen = "_blank\">";
constexpr std::string_view kTopTitleClose = "</a>";
constexpr std::string_view kTopCellOpen = "\">";
constexpr std::string_view kTopCellClose = "</div>";
constexpr std::string_view kWeekHeader = "\xD6\xDC\xB5\xE3\xBB\xF7\xB0\xF1--------->"; // 周点击榜--------->
constexpr std::string_view kTotalHeader = "\xD7\xDC\xCD\xC6\xBC\xF6\xB0\xF1--------->"; // 总推荐榜--------->
constexpr std::string_view kBlankLine = " ";

constexpr int kFieldPieces[] = { 4, 7, 1, 10 }; // title, author, lead, clicks

void ReadTopRow(RowCursor& row, EntrySink& out)
{
    const std::string_view title = row.Take(kTopTitleOpen, kTopTitleClose);
    const std::string_view author = row.Take(kTopCellOpen, kTopCellClose);
    const std::string_view third = row.Take(kTopCellOpen, kTopCellClose);
    const std::string_view clicks = row.Take(kTopCellOpen, kTopCellClose);
    using namespace label;
    AddComposed(out,
        { kFieldOpen, third, kCloseTwoSpaces, kTitleOpen, title, kTitleClose, kAuthor, author, kCloseSpace, kClickCount,
            clicks, kClose },
        kFieldPieces);
}

} // namespace

// The two ranked lists of the top page, each under its header, sought from the anchor
// (from -1 without it). A missing block start or block end ends the whole parse; the
// entries of an earlier section stay.
void ParseXsydTwoSections(std::string_view page, EntrySink& entries, FrameCheck*)
{
    Offset previousEnd = FindMarker(kAnchor, page, kAnchorSearchStart);
    for (int section = 0; section < 2; ++section) {
        // The second block is sought from the first block's end, not from where the
        // first block's rows stopped.
        const Offset blockStart = FindMarker(kBlockStart, page, previousEnd);
        if (blockStart == kNotFound)
            break;
        const Offset blockEnd = FindMarker(kBlockEnd, page, blockStart);
        if (blockEnd == kNotFound)
            break;
        const Offset first = FindMarker(kTopRow, page, blockStart);
        if (section == 0) {
            entries.Add(kWeekHeader);
        } else {
            for (int i = 0; i < 3; ++i)
                entries.Add(kBlankLine);
            entries.Add(kTotalHeader);
        }
        ScanRows(page, kTopRow, first, blockEnd, ReadTopRow, entries);
        previousEnd = blockEnd;
    }
}

} // namespace shuhai
