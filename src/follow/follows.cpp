// The follows file and the matcher of entries against it.
#include "follow/follows.h"

#include <sstream>

#include <toml++/toml.h>

#include "follow/text.h"
#include "history/book.h"
#include "scan/encoding.h"
#include "scan/files.h"

namespace shuhai {
namespace {

// A follows file holds a few hundred short lines at most.
constexpr size_t kMaxFollowsFileBytes = 4 << 20;

std::string Where(const std::string& path, const toml::source_region& region)
{
    return path + ":" + std::to_string(region.begin.line) + ":" + std::to_string(region.begin.column) + ": ";
}

// Only an absent key gives nullopt; a key with a value of another type, such as title = 5, throws,
// so a mistake is not read as a missing value.
std::optional<std::string> StringOf(const toml::table& table, std::string_view key, const std::string& where)
{
    const toml::node* node = table.get(key);
    if (node == nullptr)
        return std::nullopt;
    const auto* text = node->as_string();
    if (text == nullptr)
        throw FollowError(where + std::string(key) + " must be a string");
    return text->get();
}

Follow ReadFollow(const toml::node& node, const std::string& path)
{
    const std::string where = Where(path, node.source());
    const toml::table* table = node.as_table();
    if (table == nullptr)
        throw FollowError(where + "each [[follow]] must be a table");
    // Checked before the values are read, so that a misspelt "autor" is reported at its own
    // position instead of silently widening the follow to any author.
    for (const auto& [key, value] : *table) {
        if (key != "title" && key != "author" && key != "keyword")
            throw FollowError(Where(path, value.source()) + "unknown key \"" + std::string(key.str()) + "\"");
    }
    std::optional<std::string> title = StringOf(*table, "title", where);
    std::optional<std::string> author = StringOf(*table, "author", where);
    std::optional<std::string> keyword = StringOf(*table, "keyword", where);
    try {
        // The two accepted shapes are a keyword alone, or a title with or without an author. An
        // author alone, a keyword beside either, or an empty table reaches the throw at the end.
        if (keyword && !title && !author)
            return KeywordFollow(std::move(*keyword));
        if (title && !keyword)
            return BookFollow(std::move(*title), std::move(author));
    } catch (const FollowError& e) {
        // BookFollow and KeywordFollow know nothing of the file, so their message gets its
        // position here.
        throw FollowError(where + e.what());
    }
    throw FollowError(where + "a follow has a title (and an author) or a keyword");
}

} // namespace

std::string FollowText(const Follow& follow)
{
    if (follow.isKeyword())
        return "关键词 " + follow.keyword;
    return follow.author ? follow.title + " (" + *follow.author + ")" : follow.title;
}

std::string FollowsFilePath(const std::string& dataRoot)
{
    // As with the feeds, dataRoot must end in a slash.
    return dataRoot + "follows.toml";
}

std::vector<Follow> LoadFollows(const std::string& path)
{
    // No file means that nothing is followed, which is no error.
    if (!FileExists(path))
        return {};
    std::string text;
    try {
        text = ReadRegularFile(path, kMaxFollowsFileBytes);
    } catch (const FileError& e) {
        // File and parse errors both leave as FollowError, the one type FollowUp catches around
        // this call.
        throw FollowError(e.what());
    }
    toml::table root;
    try {
        root = toml::parse(text, path);
    } catch (const toml::parse_error& e) {
        throw FollowError(Where(path, e.source()) + std::string(e.description()));
    }
    std::vector<Follow> follows;
    // TOML allows a key once in a table, so a valid file has at most the single top-level key
    // "follow", and one bad item rejects the whole file.
    for (const auto& [key, node] : root) {
        if (key != "follow" || !node.is_array_of_tables())
            throw FollowError(
                Where(path, node.source()) + "expected [[follow]] tables, not \"" + std::string(key.str()) + "\"");
        for (const toml::node& item : *node.as_array())
            follows.push_back(ReadFollow(item, path));
    }
    return follows;
}

void SaveFollows(const std::string& path, const std::vector<Follow>& follows)
{
    toml::array items;
    for (const Follow& follow : follows) {
        toml::table item;
        if (follow.isKeyword()) {
            item.insert("keyword", follow.keyword);
        } else {
            item.insert("title", follow.title);
            if (follow.author)
                item.insert("author", *follow.author);
        }
        items.push_back(std::move(item));
    }
    std::ostringstream text;
    text << "# The books and keywords followed by 书海观潮台, one [[follow]] each.\n";
    // With nothing to follow the key is left out, as LoadFollows would reject an empty array: it
    // is no array of tables.
    if (!items.empty())
        text << toml::table { { "follow", std::move(items) } } << '\n';
    // The whole text is built first and replaces the file in one step, so a failure midway cannot
    // leave half a list.
    WriteFileAtomic(path, text.str());
}

Follow BookFollow(std::string title, std::optional<std::string> author)
{
    if (title.empty())
        throw FollowError("the title is empty");
    // An empty author and none both mean any author; they are brought to one form, so that
    // SaveFollows writes no empty author.
    if (author && author->empty())
        author.reset();
    return Follow { .title = std::move(title), .author = std::move(author), .keyword = {} };
}

Follow KeywordFollow(std::string keyword)
{
    if (keyword.empty())
        throw FollowError("the keyword is empty");
    // Compiled only as a check, with the result dropped, so that a bad pattern shows up when the
    // follow is made; FollowMatcher compiles it again for use.
    if (IsPatternKeyword(keyword))
        CompileKeywordPattern(keyword);
    return Follow { .title = {}, .author = std::nullopt, .keyword = std::move(keyword) };
}

// Sorts the follows by how they are looked up: titles become GBK keys of a map, so entries can be
// found without conversion, while keywords stay UTF-8 and are tried one after another.
FollowMatcher::FollowMatcher(const std::vector<Follow>& follows)
{
    for (const Follow& follow : follows) {
        if (follow.isKeyword()) {
            Keyword keyword;
            if (IsPatternKeyword(follow.keyword))
                keyword.pattern = CompileKeywordPattern(follow.keyword);
            else
                keyword.word = follow.keyword;
            keywords_.push_back(std::move(keyword));
        } else {
            // A title may be followed for several authors, hence a list; an empty string in it
            // stands for any author.
            books_[Utf8ToGbk(follow.title)].push_back(follow.author ? Utf8ToGbk(*follow.author) : std::string());
        }
    }
}

// Built once, on the first call, and kept until the program ends, so callers may hold the
// reference.
const FollowMatcher& FollowMatcher::Everything()
{
    static const FollowMatcher everything = [] {
        FollowMatcher matcher({});
        matcher.everything_ = true;
        return matcher;
    }();
    return everything;
}

FollowMatcher::~FollowMatcher() = default;
FollowMatcher::FollowMatcher(FollowMatcher&&) noexcept = default;
FollowMatcher& FollowMatcher::operator=(FollowMatcher&&) noexcept = default;

bool FollowMatcher::MatchesBook(const BookFields& book) const
{
    // The view points into book, which outlives the call.
    return Matches(book.title, book.author ? std::optional<std::string_view>(*book.author) : std::nullopt);
}

bool FollowMatcher::Matches(std::string_view gbkTitle, std::optional<std::string_view> gbkAuthor) const
{
    // Comes before the everything_ test, so an entry without a title matches no matcher at all.
    if (gbkTitle.empty())
        return false;
    if (everything_)
        return true;
    if (const auto it = books_.find(std::string(gbkTitle)); it != books_.end()) {
        // A follow that names an author does not match a book whose author is unknown. When no
        // author fits, the search goes on, as a keyword may still match.
        for (const std::string& author : it->second)
            if (author.empty() || (gbkAuthor && *gbkAuthor == author))
                return true;
    }
    if (keywords_.empty())
        return false;
    // Keywords are matched on characters, never on GBK bytes, which could match across
    // the boundary of two characters.
    const std::string title = GbkToUtf8(gbkTitle);
    // Empty when the author is unknown. A plain word, never empty by KeywordFollow, cannot be
    // found in it, but a pattern may match empty text, so the pattern branch tests gbkAuthor
    // itself.
    const std::string author = gbkAuthor ? GbkToUtf8(*gbkAuthor) : std::string();
    for (const Keyword& keyword : keywords_) {
        if (keyword.pattern) {
            // Searched for anywhere in the text, not matched against the whole of it; as wide
            // text, a dot stands for a character and not for one byte of it.
            if (std::regex_search(WideText(title), *keyword.pattern)
                || (gbkAuthor && std::regex_search(WideText(author), *keyword.pattern)))
                return true;
        } else if (title.find(keyword.word) != std::string::npos || author.find(keyword.word) != std::string::npos) {
            return true;
        }
    }
    return false;
}

} // namespace shuhai
