// The html page kind: libxml2's HTML parser reads the page as a browser's would, an
// items selector picks one node per entry, and each field's selector is relative to it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sites/css_selector.h"
#include "sites/document.h"

namespace shuhai {

// A selector compiled once, when the site file loads.
class CompiledSelector {
public:
    // The compiled form of `css`, or the fault that keeps it from compiling.
    static std::optional<CompiledSelector> Compile(std::string_view css, SelectorFault& fault);

    struct Compiled;
    const Compiled& compiled() const { return *compiled_; }
    const std::string& xpath() const;

private:
    std::shared_ptr<const Compiled> compiled_;
};

// One field's rule: a selector relative to the item (none: the item itself) and the
// attribute whose value the field is (empty: the node's text).
struct HtmlField {
    std::optional<CompiledSelector> selector;
    std::string attribute;
};

// "h4 > a @href" as its selector text and attribute ("href"); the attribute is empty
// when the rule has none, the selector when the rule is "@href" alone.
std::pair<std::string_view, std::string_view> SplitFieldRule(std::string_view rule);

class HtmlPageParser final : public DocumentParser {
public:
    HtmlPageParser(DocumentEntry entry, CompiledSelector items, std::vector<HtmlField> fields);

private:
    void Read(std::string_view text, std::string_view address, EntrySink& out, FrameCheck* endedBy, int tracedItems,
        const DocumentTracer* tracer) const override;

    CompiledSelector items_;
    std::vector<HtmlField> fields_;
};

} // namespace shuhai
