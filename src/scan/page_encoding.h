// The encodings a fetched page may come in, and how a page of unknown encoding is told:
// by its Content-Type, a byte-order mark, a <meta> near its start, or its bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace shuhai {

enum class PageEncoding {
    Gbk, // the stored text already: taken as it is
    Gb18030,
    Big5, // Big5-HKSCS
    Utf8,
};

// The encoding a charset label names ("utf-8", "GB2312", "big5-hkscs", ...), ASCII case
// and surrounding blanks ignored; nullopt for a label of any other encoding.
std::optional<PageEncoding> EncodingOfLabel(std::string_view label);

// The value of the "charset" parameter in a Content-Type or a <meta> content, unquoted;
// empty when there is none.
std::string_view CharsetParameter(std::string_view text);

struct DetectedEncoding {
    PageEncoding encoding = PageEncoding::Gbk;
    size_t markSize = 0; // the byte-order mark at the page's start, 0 when none
};

// The encoding of a page: the charset of `contentType`, else a byte-order mark, else a
// <meta charset> or <meta http-equiv="Content-Type"> in the first 4 KB, else UTF-8 when
// the page is valid UTF-8, else GBK. A byte-order mark of the encoding found is given
// whichever step found it.
DetectedEncoding DetectPageEncoding(std::string_view page, std::string_view contentType);

// The stored text of a page in `encoding`: a view of the page itself for GBK, else the
// converted text, kept in `held`.
std::string_view PageTextIn(PageEncoding encoding, std::string_view page, std::string& held);

// PageTextIn the detected encoding, without the byte-order mark.
std::string_view DetectedPageText(std::string_view page, std::string_view contentType, std::string& held);

} // namespace shuhai
