// CSS selectors of a site file translated into XPath 1.0, which libxml2 then compiles
// and matches: the selectors ranking pages need, and a fault named at its place.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace shuhai {

struct SelectorFault {
    size_t at = 0; // the byte of the selector where it goes wrong
    std::string reason;
};

struct XPathOrFault {
    std::string xpath; // set when `fault` is not
    std::optional<SelectorFault> fault;
};

// The XPath of `selector` relative to a context node: the elements below it (never the
// node itself) that match, in page order. Takes type, *, .class, #id, [attr],
// [attr=v], [attr^=v], [attr$=v], [attr*=v], the combinators " ", ">", "+", "~",
// :first-child, :last-child, :nth-child(an+b | odd | even), :not(simple) and ",".
// Type and attribute names match in any case, as HTML's do.
XPathOrFault CssToXPath(std::string_view selector);

} // namespace shuhai
