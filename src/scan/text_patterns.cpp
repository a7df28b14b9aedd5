// Matching a text against patterns as regular expressions whose groups are the values.
#include "scan/text_patterns.h"

namespace shuhai {
namespace {

std::string EscapedForRegex(std::string_view text)
{
    static constexpr std::string_view kSpecial = R"(\^$.|?*+()[]{})";
    std::string escaped;
    for (const char c : text) {
        if (kSpecial.find(c) != std::string_view::npos)
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// A pattern's text as a regular expression whose groups are its {} values.
std::regex Compiled(std::string_view text)
{
    std::string expression;
    for (size_t begin = 0;;) {
        const size_t hole = text.find("{}", begin);
        // Without a further hole the count is npos - begin, which substr cuts to the rest of the
        // text.
        expression += EscapedForRegex(text.substr(begin, hole - begin));
        if (hole == std::string_view::npos)
            break;
        // Lazy, so an earlier value ends as soon as the rest can match: "{} by {}" on "a by b by
        // c" gives "a" and "b by c".
        expression += R"(([\s\S]*?))"; // values may run over several lines
        begin = hole + 2;
    }
    return std::regex(expression);
}

} // namespace

// Keeps only a view of the patterns, so their array must outlive this object; compiled_[i] belongs
// to patterns_[i].
TextPatterns::TextPatterns(std::span<const TextPattern> patterns)
    : patterns_(patterns)
{
    for (const TextPattern& pattern : patterns)
        compiled_.push_back(Compiled(pattern.text));
}

std::optional<std::string> TextPatterns::Translate(std::string_view text) const
{
    // The match results point into this string, so it must live as long as they are read.
    const std::string whole(text);
    for (size_t i = 0; i < compiled_.size(); ++i) {
        std::smatch values;
        if (!std::regex_match(whole, values, compiled_[i]))
            continue;
        const std::string_view translation = patterns_[i].translation;
        std::string translated;
        for (size_t at = 0; at < translation.size(); ++at) {
            const bool hole = at + 2 < translation.size() && translation[at] == '{' && translation[at + 2] == '}'
                && translation[at + 1] >= '0' && translation[at + 1] <= '9';
            // Group 0 is the whole match, so {0} takes group 1; a number without a group is copied
            // as it stands.
            const size_t n = hole ? static_cast<size_t>(translation[at + 1] - '0') + 1 : 0;
            if (n == 0 || n >= values.size()) {
                translated += translation[at];
                continue;
            }
            const std::string value = values[n].str();
            // The recursion ends because a pattern's literal text makes each value shorter than
            // the text it came from.
            translated += Translate(value).value_or(value);
            at += 2;
        }
        return translated;
    }
    return std::nullopt;
}

} // namespace shuhai
