// The fields of a list's entries: kept as places in the text or in the list's own store,
// and recovered from a text that is all there is.
#include "scan/entry_fields.h"

#include <gtest/gtest.h>

#include "support/gbk.h"

namespace shuhai {
namespace {

using testing::G;

TEST(EntryFields, ShownFieldsArePlacesAndOthersAreKept)
{
    EntryFields fields(std::make_shared<const FieldNames>(FieldNames { "title", "url", "author" }));
    BookList texts;
    ListSink sink(texts, &fields);
    std::string entry = G("『遮天』 作者:【辰东】");
    const std::string url = "http://example.invalid/1"; // a field the text does not show
    const std::string_view text = entry;
    const std::string_view values[] = { text.substr(2, 4), url, text.substr(text.size() - 6, 4) };
    sink.Add(std::move(entry), values);
    sink.Add(std::string(kNoneEntry)); // an entry without fields has none
    // A short text is moved with its bytes (no heap buffer); its places still hold.
    std::string shortEntry = "ab";
    const std::string_view a[] = { std::string_view(shortEntry).substr(1, 1) };
    sink.Add(std::move(shortEntry), a);

    ASSERT_EQ(texts.size(), 3u);
    ASSERT_EQ(fields.entries(), 3u);
    EXPECT_EQ(fields.Get(0, texts[0], 0), G("遮天"));
    EXPECT_EQ(fields.Get(0, texts[0], 1), url);
    EXPECT_EQ(fields.Get(0, texts[0], fields.IndexOf("author")), G("辰东"));
    EXPECT_FALSE(fields.Find(1, texts[1], 0).has_value());
    EXPECT_EQ(fields.Get(2, texts[2], 0), "b");
    EXPECT_EQ(fields.Get(2, texts[2], 2), "");
    EXPECT_EQ(fields.IndexOf("chapter"), -1);
    EXPECT_FALSE(fields.Find(0, texts[0], -1).has_value());
}

// The bound cuts an entry: a field it showed ends where the text now does.
TEST(EntryFields, AFieldOfACutEntryEndsWithTheText)
{
    EntryFields fields(std::make_shared<const FieldNames>(FieldNames { "title", "chapter" }));
    BookList texts;
    ListSink sink(texts, &fields);
    std::string entry = "T" + std::string(kMaxEntryBytes, 'c');
    const std::string_view text = entry;
    const std::string_view values[] = { text.substr(0, 1), text.substr(1) };
    sink.Add(std::move(entry), values);
    ASSERT_EQ(texts[0].size(), kMaxEntryBytes);
    EXPECT_EQ(fields.Get(0, texts[0], 0), "T");
    EXPECT_EQ(fields.Get(0, texts[0], 1), std::string(kMaxEntryBytes - 1, 'c'));
}

struct RecoveryCase {
    const char* text;
    std::optional<std::string> category, title, author;
};

TEST(EntryFields, RecoveredFromTheText)
{
    const RecoveryCase cases[] = {
        { "【玄幻】『斗破苍穹』   作者:【天蚕土豆】 最新章节：【第一章】", "玄幻", "斗破苍穹", "天蚕土豆" },
        { "『遮天』 作者:【辰东】", std::nullopt, "遮天", "辰东" },
        { "【仙侠】『寸芒』   最新章节：【第九十七章】", "仙侠", "寸芒", std::nullopt },
        // A title holding "』" ends at the "』" followed by a blank, as entries write it.
        { "『天下』第一』   作者:【某人】", std::nullopt, "天下』第一", "某人" },
        { "『我的『系统』』   作者:【某人】", std::nullopt, "我的『系统』", "某人" },
        // Without a blank after any, the first "』" ends it; the author is sought after it.
        { "『甲』乙』作者:【丙】", std::nullopt, "甲", "丙" },
        { "『作者:【假】』   作者:【真】", std::nullopt, "作者:【假】", "真" },
        { "『没有结尾   作者:【某人", std::nullopt, std::nullopt, std::nullopt },
        { "没有", std::nullopt, std::nullopt, std::nullopt },
    };
    BookList texts;
    for (const auto& c : cases)
        texts.push_back(G(c.text));
    const EntryFields fields = RecoveredFields(texts);
    ASSERT_EQ(fields.entries(), texts.size());
    const auto gbk = [](const std::optional<std::string>& utf8) {
        return utf8 ? std::optional<std::string>(G(*utf8)) : std::nullopt;
    };
    const auto field = [&](size_t i, std::string_view name) {
        const auto value = fields.Find(i, texts[i], fields.IndexOf(name));
        return value ? std::optional<std::string>(*value) : std::nullopt;
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(field(i, field::kCategory), gbk(cases[i].category)) << cases[i].text;
        EXPECT_EQ(field(i, field::kTitle), gbk(cases[i].title)) << cases[i].text;
        EXPECT_EQ(field(i, field::kAuthor), gbk(cases[i].author)) << cases[i].text;
    }
}

TEST(EntryFields, FieldsOfAListThatHasNoneAreRecovered)
{
    const BookList texts { G("『遮天』 作者:【辰东】") };
    EXPECT_EQ(FieldsOf(texts, {}).names(), RecoveredFields(texts).names());
    EntryFields own(std::make_shared<const FieldNames>(FieldNames { "title" }));
    own.Add(texts[0], std::span<const std::string_view> {});
    EXPECT_EQ(FieldsOf(texts, own).names(), FieldNames { "title" });
}

} // namespace
} // namespace shuhai
