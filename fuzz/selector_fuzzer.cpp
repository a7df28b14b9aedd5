// Fuzz target of the selector compiler: any text either compiles into an XPath that
// libxml2 accepts, or is a fault placed inside the text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "sites/html_page.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace shuhai;
    const std::string_view css(reinterpret_cast<const char*>(data), size);
    const XPathOrFault translated = CssToXPath(css);
    FUZZ_CHECK(translated.fault.has_value() == translated.xpath.empty());
    if (translated.fault) {
        FUZZ_CHECK(translated.fault->at <= css.size() && !translated.fault->reason.empty());
        return 0;
    }
    SelectorFault fault;
    // What the translation writes is always XPath that compiles.
    FUZZ_CHECK(CompiledSelector::Compile(css, fault).has_value());
    return 0;
}
