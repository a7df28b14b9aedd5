// Texts put into another language by patterns: each pattern's text with {} where it
// quotes a name or a value, beside the translation, where {0}, {1}, ... take them.
#pragma once

#include <optional>
#include <regex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace shuhai {

struct TextPattern {
    std::string_view text;
    std::string_view translation;
};

class TextPatterns {
public:
    // Longer, more particular patterns first: the first that matches is taken.
    explicit TextPatterns(std::span<const TextPattern> patterns);

    // The translation of `text`, each value it quotes translated too where it is itself a
    // text of these patterns; nullopt when no pattern matches.
    std::optional<std::string> Translate(std::string_view text) const;

private:
    std::span<const TextPattern> patterns_;
    std::vector<std::regex> compiled_;
};

} // namespace shuhai
