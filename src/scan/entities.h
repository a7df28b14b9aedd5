// Character references of HTML text (&amp;, &#20013;, &#x4e2d;) decoded in GBK text.
#pragma once

#include <string>
#include <string_view>

namespace shuhai {

// The UTF-8 form of code point `c` added to `out` (U+FFFD for one that is no character).
void AppendUtf8(std::string& out, char32_t c);

// Every named reference HTML 4 knows and every numeric one becomes its character in the
// encoder's form. A no-break space becomes a plain blank, since a stored list has none
// other, and a control character a blank, since an entry is one line. A reference that
// names nothing stays as it is.
void DecodeEntities(std::string& gbk);

} // namespace shuhai
