// The books and keywords a reader follows, kept in <DataRoot>/follows.toml so that the
// window and shuhai-cli share them, and the test of an entry against them.
#pragma once

#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "history/book.h"

namespace shuhai {

// A follows file that cannot be read, or a keyword that is no valid pattern; what() says
// why (UTF-8).
class FollowError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One followed book (a title, and an author when given) or keyword (a plain word, or a
// pattern written "/regex/"). Texts are UTF-8.
struct Follow {
    std::string title; // empty for a keyword
    std::optional<std::string> author;
    std::string keyword; // empty for a book

    bool isKeyword() const { return !keyword.empty(); }
    bool operator==(const Follow&) const = default;
};

// "斗破苍穹 (天蚕土豆)", "关键词 斗破" (UTF-8): how a follow is named to the user.
std::string FollowText(const Follow& follow);

std::string FollowsFilePath(const std::string& dataRoot);

// The follows of the file; none when there is no file. Throws FollowError for a file
// that cannot be read or is no follows file, naming it and the place.
std::vector<Follow> LoadFollows(const std::string& path);
// Replaces the file atomically. Throws FileError.
void SaveFollows(const std::string& path, const std::vector<Follow>& follows);

// A follow as given: a title with an optional author, or a keyword whose pattern is
// checked. Throws FollowError for an empty title or keyword, or a pattern that does not
// compile.
Follow BookFollow(std::string title, std::optional<std::string> author);
Follow KeywordFollow(std::string keyword);

// The test of an entry's title and author (GBK, as the entries hold them) against every
// follow, built once for a refresh. Books are looked up by title, so that a thousand of
// them cost one look-up an entry; keywords are tried one after another.
class FollowMatcher {
public:
    explicit FollowMatcher(const std::vector<Follow>& follows);
    // The matcher that follows every titled book: the changes a feed shows.
    static const FollowMatcher& Everything();
    ~FollowMatcher();
    FollowMatcher(FollowMatcher&&) noexcept;
    FollowMatcher& operator=(FollowMatcher&&) noexcept;

    bool empty() const { return !everything_ && books_.empty() && keywords_.empty(); }
    bool hasKeywords() const { return !keywords_.empty(); }
    // True when a follow names the book: a followed title (with its author, when the
    // follow gives one), or a keyword found in the title or the author.
    bool Matches(std::string_view gbkTitle, std::optional<std::string_view> gbkAuthor) const;
    // The same for a book by its fields.
    bool MatchesBook(const BookFields& book) const;

private:
    // A plain word (UTF-8) or a pattern over the characters of the text.
    struct Keyword {
        std::string word;
        std::optional<std::wregex> pattern;
    };

    // GBK title to the authors followed with it; an empty author stands for any.
    std::unordered_map<std::string, std::vector<std::string>> books_;
    std::vector<Keyword> keywords_;
    bool everything_ = false;
};

} // namespace shuhai
