// The json page kind: an answer of a site's API parsed with simdjson, an items path to
// the array of books and a path per field inside each item.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sites/css_selector.h"
#include "sites/document.h"

namespace shuhai {

// A path into a JSON value: "data.list", "result.books[0].items", "*" (every member of
// an object or array), "list[*].book".
struct JsonPath {
    struct Step {
        enum Kind { Key, Index, Every } kind = Key;
        std::string key;
        size_t index = 0;
    };
    std::vector<Step> steps;

    // The path `text` names, or the fault at its place.
    static std::optional<JsonPath> Parse(std::string_view text, SelectorFault& fault);
};

class JsonPageParser final : public DocumentParser {
public:
    JsonPageParser(DocumentEntry entry, JsonPath items, std::vector<JsonPath> fields, bool jsonp);

private:
    void Read(std::string_view text, std::string_view address, EntrySink& out, FrameCheck* endedBy, int tracedItems,
        const DocumentTracer* tracer) const override;

    JsonPath items_;
    std::vector<JsonPath> fields_;
    bool jsonp_;
};

// The JSON inside a "callback( ... );" wrapper; the text itself when it has none.
std::string_view StripJsonp(std::string_view text);

} // namespace shuhai
