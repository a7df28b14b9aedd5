// Fuzz target: the strict UTF-8 route of the two UTF-8 sites and the GBK conversions,
// checked against a plain statement of the decoder's rule and, byte for byte, against
// the same conversions by glibc iconv one call at a time.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "scan/encoding.h"
#include "scan/files.h"
#include "tests/support/iconv_reference.h"

namespace {

// The code points of `s` when it is made of one-, two- and three-byte sequences only,
// none overlong and none a UTF-16 surrogate; nullopt otherwise.
std::optional<std::vector<char32_t>> StrictDecode(std::string_view s)
{
    std::vector<char32_t> out;
    for (size_t i = 0; i < s.size();) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        size_t n = b0 < 0x80 ? 1 : (b0 & 0xE0) == 0xC0 ? 2 : (b0 & 0xF0) == 0xE0 ? 3 : 0;
        if (n == 0 || i + n > s.size())
            return std::nullopt;
        char32_t cp = n == 1 ? b0 : n == 2 ? (b0 & 0x1F) : (b0 & 0x0F);
        for (size_t k = 1; k < n; ++k) {
            const auto b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0) != 0x80)
                return std::nullopt;
            cp = cp << 6 | (b & 0x3F);
        }
        const char32_t least = n == 1 ? 0 : n == 2 ? 0x80 : 0x800;
        if (cp < least || (cp >= 0xD800 && cp <= 0xDFFF))
            return std::nullopt;
        out.push_back(cp);
        i += n;
    }
    return out;
}

// Walks the GBK text `gbk` as the conversion of `cps`: ASCII stays itself, every
// other character is "?", the euro byte 0x80, or one two-byte GBK character.
bool IsGbkFormOf(std::string_view gbk, const std::vector<char32_t>& cps)
{
    size_t i = 0;
    for (char32_t cp : cps) {
        if (i >= gbk.size())
            return false;
        const auto b = static_cast<unsigned char>(gbk[i]);
        if (cp < 0x80) {
            if (b != cp)
                return false;
            ++i;
        } else if (b == '?' || (b == 0x80 && cp == 0x20AC)) {
            ++i;
        } else {
            if (b < 0x81 || b > 0xFE || i + 1 >= gbk.size())
                return false;
            const auto t = static_cast<unsigned char>(gbk[i + 1]);
            if (t < 0x40 || t > 0xFE || t == 0x7F)
                return false;
            i += 2;
        }
    }
    return i == gbk.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace shuhai;
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    // Any input that is not strict UTF-8 empties the whole text.
    const std::string page = StrictUtf8PageToGbk(input);
    const auto cps = StrictDecode(input);
    if (!cps)
        FUZZ_CHECK(page.empty());
    else
        FUZZ_CHECK(IsGbkFormOf(page, *cps));

    // GBK to UTF-8 never fails and gives strict UTF-8 (U+FFFD for broken bytes), so
    // the page route takes it whole.
    const std::string utf8 = GbkToUtf8(input);
    const auto back = StrictDecode(utf8);
    FUZZ_CHECK(back.has_value());
    FUZZ_CHECK(input.empty() == utf8.empty());
    FUZZ_CHECK(IsGbkFormOf(StrictUtf8PageToGbk(utf8), *back));

    const std::string gbk = Utf8ToGbk(input);
    FUZZ_CHECK(input.empty() == gbk.empty());

    FUZZ_CHECK(utf8 == reference::GbkToUtf8(input));
    FUZZ_CHECK(page == reference::Utf8ToGbk(input, true));
    FUZZ_CHECK(gbk == reference::Utf8ToGbk(input, false));
    const std::string bytes(input);
    FUZZ_CHECK(MemoText(bytes) == reference::MemoText(bytes));
    return 0;
}
