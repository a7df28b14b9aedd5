// Splits a fuzz input into small parameters and the text they apply to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace shuhai::fuzz {

class Input {
public:
    Input(const uint8_t* data, size_t size)
        : rest_(reinterpret_cast<const char*>(data), size)
    {
    }

    // One byte, 0 when the input is used up.
    uint8_t Byte()
    {
        if (rest_.empty())
            return 0;
        const auto b = static_cast<uint8_t>(rest_.front());
        rest_.remove_prefix(1);
        return b;
    }
    // The next up to `n` bytes.
    std::string_view Take(size_t n)
    {
        const std::string_view piece = rest_.substr(0, n);
        rest_.remove_prefix(piece.size());
        return piece;
    }
    std::string_view Rest() const { return rest_; }

private:
    std::string_view rest_;
};

} // namespace shuhai::fuzz
