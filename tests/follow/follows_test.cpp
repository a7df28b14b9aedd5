// The follows file and the matching of entries against follows.
#include "follow/follows.h"

#include <gtest/gtest.h>

#include "scan/files.h"
#include "support/gbk.h"
#include "support/temp_dir.h"

namespace shuhai {
namespace {

using testing::G;

TEST(Follows, SavedAndLoadedAlikeWithBooksAndKeywords)
{
    const testing::TempDir dir;
    const std::string path = FollowsFilePath(dir.root());
    EXPECT_TRUE(LoadFollows(path).empty()) << "no file is no follows";
    const std::vector<Follow> follows = {
        BookFollow("斗破苍穹", "天蚕土豆"),
        BookFollow("凡人修仙传", std::nullopt),
        BookFollow("引号\"与\\反斜杠", std::string()),
        KeywordFollow("修仙"),
        KeywordFollow("/^斗.+/"),
    };
    SaveFollows(path, follows);
    const std::vector<Follow> loaded = LoadFollows(path);
    EXPECT_EQ(loaded, follows);
    EXPECT_FALSE(loaded[2].author) << "an empty author follows the title alone";

    SaveFollows(path, {});
    EXPECT_TRUE(LoadFollows(path).empty());
}

TEST(Follows, BadFilesAndKeywordsAreErrorsThatSayWhere)
{
    const testing::TempDir dir;
    const std::string path = FollowsFilePath(dir.root());
    struct Case {
        const char* text;
        const char* says;
    };
    const Case cases[] = {
        { "[[follow]]\ntitle = \"a\"\nkeyword = \"b\"\n", "follows.toml:1:1: a follow has" },
        { "[[follow]]\nauthor = \"a\"\n", "a follow has" },
        { "[[follow]]\ntitle = 3\n", "title must be a string" },
        { "[[follow]]\ntitel = \"a\"\n", "follows.toml:2:9: unknown key \"titel\"" },
        { "[[follow]]\nkeyword = \"/[/\"\n", "is not a valid regular expression" },
        { "[follows]\n", "expected [[follow]] tables" },
        { "[[follow]\n", "follows.toml:1:" },
    };
    for (const Case& c : cases) {
        WriteFileAtomic(path, c.text);
        try {
            LoadFollows(path);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const FollowError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(KeywordFollow("/(unclosed/"), FollowError);
    EXPECT_THROW(KeywordFollow(""), FollowError);
    EXPECT_THROW(BookFollow("", "某人"), FollowError);
    EXPECT_NO_THROW(KeywordFollow("/")) << "a lone slash is a plain word";
}

TEST(FollowMatcher, MatchesTitlesAuthorsWordsAndPatterns)
{
    const FollowMatcher matcher({
        BookFollow("斗破苍穹", "天蚕土豆"),
        BookFollow("凡人修仙传", std::nullopt),
        KeywordFollow("剑来"),
        KeywordFollow("/^[大小]主宰$/"),
    });
    struct Case {
        const char* title;
        std::optional<const char*> author;
        bool matches;
    };
    const Case cases[] = {
        { "斗破苍穹", "天蚕土豆", true },
        { "斗破苍穹", "别人", false }, // the follow names its author
        { "斗破苍穹", std::nullopt, false },
        { "凡人修仙传", "忘语", true }, // no author followed: any
        { "凡人修仙传", std::nullopt, true },
        { "凡人修仙", "忘语", false }, // a book follow is the whole title
        { "我的剑来了", std::nullopt, true }, // a word anywhere in the title
        { "无关", "剑来君", true }, // or in the author
        { "大主宰", "天蚕土豆", true },
        { "大主宰传", "天蚕土豆", false }, // the pattern is anchored
        { "", std::nullopt, false },
    };
    for (const Case& c : cases) {
        const std::string title = G(c.title);
        const std::optional<std::string> author = c.author ? std::optional(G(*c.author)) : std::nullopt;
        EXPECT_EQ(matcher.Matches(title, author ? std::optional<std::string_view>(*author) : std::nullopt), c.matches)
            << c.title;
    }
}

TEST(FollowMatcher, WordsMatchCharactersNotBytesAcrossTwoCharacters)
{
    // "奋芦" is B7 DC C2 AB in GBK; its middle bytes DC C2 are "苈", which it does not hold.
    const std::string title = G("奋芦");
    ASSERT_EQ(title.substr(1, 2), G("苈"));
    const FollowMatcher matcher({ KeywordFollow("苈") });
    EXPECT_FALSE(matcher.Matches(title, std::nullopt));
}

} // namespace
} // namespace shuhai
