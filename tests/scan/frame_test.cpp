// The shared frame: the order of its checks and the guard that ends every row loop.
#include <gtest/gtest.h>

#include "scan/frame.h"

namespace shuhai {
namespace {

const std::string kPad(100, '.');

// Each row's entry is its one field between "(" and ")".
std::string ReadParens(RowCursor& row)
{
    return std::string(row.Take("(", ")"));
}

BookList Scan(const std::string& page, const FrameLayout& layout)
{
    return ScanFrame(page, layout, ReadParens);
}

const BookList kNone = { std::string(kNoneEntry) };

TEST(Frame, ReadsTheRowsBetweenFirstRowAndRegionEnd)
{
    const FrameLayout layout { .anchor = "A", .regionEnd = "E", .row = "R" };
    EXPECT_EQ(Scan(kPad + "A R(1) R(2) E R(3)", layout), (BookList { "1", "2" }));
}

TEST(Frame, AppliesEachParsersChecks)
{
    FrameLayout strict { .anchor = "A", .regionEnd = "E", .row = "R" };
    EXPECT_EQ(Scan("A R(1) E" + kPad, strict), kNone); // anchor only in the first 100 bytes
    EXPECT_EQ(Scan(kPad + "A R(1)", strict), kNone); // no region end
    EXPECT_EQ(Scan(kPad + "A E", strict), kNone); // no first row
    EXPECT_EQ(Scan(kPad + "A E R(1)", strict), kNone); // first row beyond the end

    FrameLayout lenient = strict;
    lenient.anchorMissing = OnMissing::NotTested;
    lenient.regionEndMissing = OnMissing::NotTested;
    lenient.firstRowMissing = OnMissing::EmptyList;
    lenient.firstRowBeyondEnd = OnMissing::EmptyList;
    EXPECT_EQ(Scan(kPad + "A E", lenient), BookList {});
    EXPECT_EQ(Scan(kPad + "A E R(1)", lenient), BookList {});
    EXPECT_EQ(Scan(kPad + "A R(1)", lenient), BookList {}); // a missing end counts as -1
    // Without the anchor the searches start at the top of the page.
    EXPECT_EQ(Scan("xR(1) E" + kPad, lenient), (BookList { "1" }));
}

TEST(Frame, LocateRegionNamesTheCheckThatEndedTheParse)
{
    const FrameLayout strict { .anchor = "A", .regionEnd = "E", .row = "R" };
    FrameLayout lenient = strict;
    lenient.regionEndMissing = OnMissing::NotTested;
    lenient.firstRowBeyondEnd = OnMissing::EmptyList;
    struct Case {
        std::string page;
        const FrameLayout& layout;
        FrameCheck want;
    };
    const Case cases[] = {
        { kPad + "A R(1) E", strict, FrameCheck::None }, { "A R(1) E" + kPad, strict, FrameCheck::Anchor },
        { kPad + "A R(1)", strict, FrameCheck::RegionEnd }, { kPad + "A E", strict, FrameCheck::FirstRow },
        { kPad + "A E R(1)", strict, FrameCheck::FirstRowBeyondEnd },
        { kPad + "A R(1)", lenient, FrameCheck::FirstRowBeyondEnd }, // a missing end counts as -1
    };
    for (const Case& c : cases) {
        Region region;
        region.endedBy = FrameCheck::Anchor; // left over from an earlier page
        BookList verdict;
        ListSink sink(verdict);
        FrameCheck endedBy = FrameCheck::Anchor;
        EXPECT_EQ(LocateRegion(c.page, c.layout, region, sink, &endedBy), c.want == FrameCheck::None) << c.page;
        EXPECT_EQ(region.endedBy, c.want) << c.page;
        EXPECT_EQ(endedBy, c.want) << c.page;
    }
}

TEST(Frame, WithoutAnchorTheRowsAreSoughtFromOffset100ToTheEnd)
{
    const FrameLayout layout { .row = "R" };
    EXPECT_EQ(Scan("R(0)" + kPad + "R(1) R(2)", layout), (BookList { "1", "2" }));
}

TEST(Frame, EndsWhenARowSendsTheCursorBack)
{
    // The second row has no ")": the cursor becomes -1 and the next row search would
    // find the first row again, for ever.
    const FrameLayout layout { .anchor = "A", .regionEnd = "E", .row = "R" };
    EXPECT_EQ(Scan(kPad + "A R(1) R(2 E", layout), (BookList { "1", "" }));
    // The next row at the same offset as the row just read ends it too.
    const BookList stuck = ScanFrame(kPad + "A R(1) E", layout, [](RowCursor& row) {
        row.Advance(-1000);
        return std::string("x");
    });
    EXPECT_EQ(stuck, (BookList { "x" }));
}

} // namespace
} // namespace shuhai
