// The browser launcher: the URL form of an address, then BROWSER or the desktop.
#include "actions/browser.h"

#include <cstdlib>
#include <iterator>
#include <utility>

#include "actions/process.h"

namespace shuhai {

// Works on bytes, not characters, so text keeps its encoding: a space becomes %20 and byte 0xC4
// becomes %C4. "%" lies inside the range passed through, so escapes already in the address are not
// escaped twice.
std::string BrowserUrl(std::string_view address)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url;
    url.reserve(address.size());
    for (const char c : address) {
        // Where char is signed, bytes above 0x7F are negative; without the cast the shift would
        // index kHex out of bounds.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x21 && byte <= 0x7E) {
            url += c;
        } else {
            url += '%';
            url += kHex[byte >> 4];
            url += kHex[byte & 0x0F];
        }
    }
    return url;
}

namespace {

// Replaces "%s" by the URL and "%%" by "%"; every other "%" stays.
std::string Expand(std::string_view word, std::string_view url, bool& usedUrl)
{
    std::string out;
    for (size_t i = 0; i < word.size(); ++i) {
        if (word[i] == '%' && i + 1 < word.size() && (word[i + 1] == 's' || word[i + 1] == '%')) {
            if (word[i + 1] == 's') {
                out += url;
                // Set but never cleared here, so CommandLine can share one flag across all the
                // words of a command.
                usedUrl = true;
            } else {
                out += '%';
            }
            // Skips the second character of the pair, so "%%s" gives a literal "%s" and does not
            // take in the URL.
            ++i;
        } else {
            out += word[i];
        }
    }
    return out;
}

// The words of one item: blanks separate them, quotes keep blanks inside one.
std::vector<std::string> SplitWords(std::string_view item)
{
    std::vector<std::string> words;
    std::string word;
    // Kept apart from word.empty() so that a quoted empty string still counts as a word: a "" b
    // gives three. A quote left open runs to the end of the item, and its word is kept.
    bool inWord = false;
    char quote = 0;
    for (const char c : item) {
        if (quote != 0) {
            // Only the same kind of quote closes; the other kind is plain text inside it, and a
            // backslash has no special meaning.
            if (c == quote)
                quote = 0;
            else
                word += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
            inWord = true;
        } else if (c == ' ' || c == '\t') {
            if (inWord)
                words.push_back(std::exchange(word, {}));
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(word);
    return words;
}

} // namespace

std::optional<BrowserCommand> CommandLine(std::string_view line, std::string_view value)
{
    std::vector<std::string> words = SplitWords(line);
    if (words.empty())
        return std::nullopt;
    bool usedValue = false;
    // Expansion comes after splitting, so blanks or quotes in the value cannot break it into
    // several arguments.
    for (std::string& word : words)
        word = Expand(word, value, usedValue);
    // With no "%s" in any word, the value goes last: "prog -n" runs prog with -n and the value,
    // while "prog %s -n" keeps it in the middle.
    if (!usedValue)
        words.emplace_back(value);
    BrowserCommand command { std::move(words.front()), {} };
    command.args.assign(std::make_move_iterator(words.begin() + 1), std::make_move_iterator(words.end()));
    return command;
}

std::vector<BrowserCommand> BrowserCommands(std::string_view browser, std::string_view url)
{
    std::vector<BrowserCommand> commands;
    size_t begin = 0;
    // Items are cut at colons before quotes are looked at, so quoting does not keep a colon inside
    // an item. Empty or blank items give no command and are dropped.
    while (begin <= browser.size()) {
        size_t end = browser.find(':', begin);
        if (end == std::string_view::npos)
            end = browser.size();
        if (auto command = CommandLine(browser.substr(begin, end - begin), url))
            commands.push_back(std::move(*command));
        begin = end + 1;
    }
    return commands;
}

void OpenInBrowserWindow(std::string_view address, DesktopBrowser* desktop)
{
    const std::string url = BrowserUrl(address);
    const char* browser = std::getenv("BROWSER");
    if (browser != nullptr && browser[0] != '\0') {
        std::string reasons;
        for (const BrowserCommand& command : BrowserCommands(browser, url)) {
            try {
                // The first command that starts ends the search. Only SpawnError moves on to the
                // next one, and its reason is kept for the final message.
                StartDetached(command.program, command.args);
                return;
            } catch (const SpawnError& e) {
                reasons += "\n" + e.chinese();
            }
        }
        // No reason collected means no command was tried, as when BROWSER holds only colons or
        // blanks.
        if (reasons.empty())
            reasons = "\n(BROWSER 中没有程序)";
        throw BrowserError(std::string("无法启动浏览器（BROWSER=") + browser + "）：" + reasons);
    }
    // Reached only when BROWSER is unset or empty; a BROWSER whose commands all fail throws above
    // and does not fall back to the desktop.
    if (desktop == nullptr)
        throw BrowserError("没有可用的浏览器：请把环境变量 BROWSER 设为浏览器程序");
    desktop->OpenUrl(url);
}

} // namespace shuhai
