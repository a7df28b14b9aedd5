// Fuzz target: the conversions of the stored text, UTF-8, GB18030 and Big5 and the
// detection of a page's encoding, checked against their forms by glibc iconv one
// character at a time and against the round trip every character must survive.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "scan/encoding.h"
#include "scan/files.h"
#include "scan/page_encoding.h"
#include "tests/support/iconv_reference.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace shuhai;
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    // The stored text reads as iconv reads it, into valid UTF-8 that is written back and
    // read again to the same characters.
    const std::string utf8 = GbkToUtf8(input);
    FUZZ_CHECK(utf8 == reference::StoredToUtf8(input));
    FUZZ_CHECK(IsUtf8(utf8));
    FUZZ_CHECK(input.empty() == utf8.empty());
    FUZZ_CHECK(GbkToUtf8(Utf8ToGbk(utf8)) == utf8);

    // Each route gives what the one-character-at-a-time forms give.
    FUZZ_CHECK(Utf8ToGbk(input) == reference::Utf8ToStored(input));
    FUZZ_CHECK(Gb18030ToGbk(input) == reference::Utf8ToStored(reference::StoredToUtf8(input, "?")));
    FUZZ_CHECK(Big5ToGbk(input) == reference::Big5ToStored(input));

    // Detection never fails, whatever the Content-Type: the page's first line stands for one.
    const std::string_view contentType = input.substr(0, input.find('\n'));
    std::string held;
    const DetectedEncoding detected = DetectPageEncoding(input, contentType);
    FUZZ_CHECK(detected.markSize <= input.size());
    const std::string_view text = DetectedPageText(input, contentType, held);
    if (detected.encoding == PageEncoding::Utf8)
        FUZZ_CHECK(text == Utf8ToGbk(input.substr(detected.markSize)));

    const std::string bytes(input);
    FUZZ_CHECK(MemoText(bytes) == reference::MemoText(bytes));
    return 0;
}
