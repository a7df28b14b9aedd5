// The title the book actions read out of the detail memo, and the shop address.
#include <gtest/gtest.h>

#include "actions/book_actions.h"
#include "actions/browser.h"
#include "sites/site_table.h"
#include "support/built_in_sites.h"
#include "support/gbk.h"

namespace shuhai {
namespace {

using shuhai::testing::BuiltIns;
using shuhai::testing::BuiltInSite;

using testing::G;

struct TitleCase {
    const char* name;
    std::string memo;
    std::string title;
};

TEST(TitleFromMemoText, GivesTheTitleTheActionsUse)
{
    const TitleCase cases[] = {
        { "entry without a category field", G("『斗罗大陆』   作者:【唐家三少】 最新章节：【第一章】"), G("斗罗大陆") },
        { "entry with a category field", G("【玄幻】 『斗罗大陆』   作者:【唐家三少】"), G("斗罗大陆") },
        { "title one byte in", G(" 『书』尾"), G("书") },
        { "a second 『 further on gives the second title", G("『第一本』 又见『第二本』完"), G("第二本") },
        { "a second 『 without a 』 after it", G("『第一本』 又见『第二本"), "" },
        { "no markers at all", G("玄幻 斗罗大陆 唐家三少"), "" },
        { "『 after byte 0 but no 』", G("【玄幻】 『斗罗大陆"), "" },
        { "『 alone at byte 0", G("『"), "" },
        { "only 』, at byte 6: bytes 2 to 5", G("【玄幻』后"), G("玄幻") },
        { "only 』, at byte 2", G("ab』c"), "" },
        { "only 』, at byte 1", G("a』c"), "" },
        { "only 』, at byte 0 (the search starts at byte 1)", G("』abc"), "" },
        { "empty title between the markers", G("『』后"), "" },
        { "one byte of text", "a", "" },
    };
    for (const auto& c : cases) {
        const auto title = TitleFromMemoText(c.memo);
        ASSERT_TRUE(title.has_value()) << c.name;
        EXPECT_EQ(*title, c.title) << c.name;
    }
}

TEST(TitleFromMemoText, EmptyMemoIsTheMessageCase)
{
    EXPECT_FALSE(TitleFromMemoText("").has_value());
}

TEST(TakeTitleField, CursorEndsOnTheClosingMarker)
{
    const std::string text = G("『AB』x"); // 『 at 0, A at 2, B at 3, 』 at 4
    Offset cursor = 1;
    EXPECT_EQ(TakeTitleField(text, G("『"), G("』"), cursor), "AB");
    EXPECT_EQ(cursor, 4);

    const std::string noClose = G("x『AB");
    cursor = 1;
    EXPECT_EQ(TakeTitleField(noClose, G("『"), G("』"), cursor), "");
    EXPECT_EQ(cursor, kNotFound);

    // From cursor 0 a marker at byte 0 is found: the field starts right after it.
    cursor = 0;
    EXPECT_EQ(TakeTitleField(G("『AB』『CD』"), G("『"), G("』"), cursor), "AB");
    EXPECT_EQ(cursor, 4);
}

TEST(BookAddresses, ShopSearchKeepsTheTitleBytesAsTheyAre)
{
    HostTable hosts = BuiltIns().DefaultHosts();
    hosts.Override("HostJoyo=shop.test\nHostPromotedBook=promo.test:8080\nHostForum=forum.test\n", "test");
    const std::string title = G("书 a&b");
    const std::string address = ShopSearchAddress(hosts, title);
    EXPECT_EQ(address, "http://shop.test/search/search.asp?source=tavinek&searchWord=\xCA\xE9 a&b");
    // What the browser is given: "&" still splits the query, the space and GBK bytes are encoded.
    EXPECT_EQ(BrowserUrl(address), "http://shop.test/search/search.asp?source=tavinek&searchWord=%CA%E9%20a&b");

    EXPECT_EQ(PromotedBookAddress(hosts), "http://promo.test:8080/");
    EXPECT_EQ(ForumHomeAddress(hosts), "http://forum.test/");
}

TEST(ReaderArguments, TitleWordsSplitAtSpacesInUtf8)
{
    EXPECT_EQ(ReaderArguments(""), std::vector<std::string> {});
    EXPECT_EQ(ReaderArguments("   "), std::vector<std::string> {});
    EXPECT_EQ(ReaderArguments(G("斗罗大陆")), std::vector<std::string> { "斗罗大陆" });
    EXPECT_EQ(ReaderArguments(G(" 斗罗  大陆 第二部 ")), (std::vector<std::string> { "斗罗", "大陆", "第二部" }));
    // Only the space separates; a tab or shell metacharacters are part of a word.
    EXPECT_EQ(ReaderArguments("a\tb;c $(x)"), (std::vector<std::string> { "a\tb;c", "$(x)" }));
    // Characters outside GBK reach the reader whole: no byte of their GB18030 form is a space.
    EXPECT_EQ(ReaderArguments(G("𠀀 한🚀 ḿ")), (std::vector<std::string> { "𠀀", "한🚀", "ḿ" }));
    // A cut GBK character still gives valid UTF-8.
    EXPECT_EQ(ReaderArguments("ab\xCA"), std::vector<std::string> { "ab\xEF\xBF\xBD" });
}

TEST(ReaderLocationFile, IsPathTxtInTheDataRoot)
{
    EXPECT_EQ(ReaderLocationFile("/data/root/"), "/data/root/path.txt");
}

} // namespace
} // namespace shuhai
