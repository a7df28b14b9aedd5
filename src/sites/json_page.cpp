// The json page kind over simdjson's DOM, one parser a thread kept for its buffers.
#include "sites/json_page.h"

#include <cctype>
#include <charconv>
#include <functional>

#include <simdjson.h>

#include "sites/json_library.h"

namespace shuhai {
namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

// Bytes from 0x80 up count, so a member name in UTF-8 passes whole. The cast comes first because
// std::isalnum is undefined for a negative char.
bool IsKeyByte(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return std::isalnum(byte) || c == '_' || c == '-' || c == '$' || byte >= 0x80;
}

// Calls `reached` with every value `steps` lead to from `value`, in document order,
// until it gives false; gives false when it was stopped.
bool Walk(
    element value, const std::vector<JsonPath::Step>& steps, size_t at, const std::function<bool(element)>& reached)
{
    // With no steps left the value itself is the match; the false that `reached` may give here
    // travels up through each caller and ends the whole walk.
    if (at == steps.size())
        return reached(value);
    const JsonPath::Step& step = steps[at];
    switch (step.kind) {
    case JsonPath::Step::Key: {
        element member;
        // A missing member, or a value that is no object, ends this branch only: the true below
        // lets an Every step further up go on to its next member.
        if (value.is_object() && !value.get_object().at_key(step.key).get(member))
            return Walk(member, steps, at + 1, reached);
        return true;
    }
    case JsonPath::Step::Index: {
        element member;
        // An index past the end makes at() give an error, which is treated like a missing member.
        if (value.is_array() && !value.get_array().at(step.index).get(member))
            return Walk(member, steps, at + 1, reached);
        return true;
    }
    case JsonPath::Step::Every:
        // A string, number, boolean or null has no members, so it falls through both branches and
        // the walk goes on.
        if (value.is_array()) {
            const simdjson::dom::array members = value.get_array().value_unsafe();
            for (element member : members)
                if (!Walk(member, steps, at + 1, reached))
                    return false;
        } else if (value.is_object()) {
            const simdjson::dom::object members = value.get_object().value_unsafe();
            for (auto [key, member] : members)
                if (!Walk(member, steps, at + 1, reached))
                    return false;
        }
        return true;
    }
    return true;
}

// A field's text: a string as its characters, null as nothing, anything else as its JSON.
std::string FieldText(element value)
{
    // simdjson gives UINT64 only for integers too large for int64_t, so both cases are needed.
    // Booleans, fractions, arrays and objects go to minify: true becomes "true", and a nested
    // object its JSON without blanks.
    switch (value.type()) {
    case element_type::STRING:
        // The characters are copied because the element points into the parser's buffers, which
        // the next parse on this thread reuses. value_unsafe skips the error check, which the
        // matched type makes needless.
        return std::string(value.get_string().value_unsafe());
    case element_type::NULL_VALUE:
        return {};
    case element_type::INT64:
        return std::to_string(value.get_int64().value_unsafe());
    case element_type::UINT64:
        return std::to_string(value.get_uint64().value_unsafe());
    default:
        return simdjson::minify(value);
    }
}

} // namespace

std::optional<JsonPath> JsonPath::Parse(std::string_view text, SelectorFault& fault)
{
    JsonPath path;
    size_t at = 0;
    // `at` is captured by reference, so the fault carries the position reached when the failure is
    // found, not the start of the text.
    const auto fail = [&](std::string reason) {
        fault = SelectorFault { at, std::move(reason) };
        return std::nullopt;
    };
    if (text.empty())
        return fail("a path was expected");
    // True at the start and after a ".", when a name or "*" must follow; false after a step, when
    // only ".", "[" or the end may. So "list[*].book" gives Key "list", Every, Key "book", while
    // "[0]" at the very start is refused.
    bool needKey = true;
    while (at < text.size()) {
        const char c = text[at];
        if (needKey && c == '*') {
            path.steps.push_back(Step { Step::Every, {}, 0 });
            ++at;
        } else if (needKey && IsKeyByte(c)) {
            const size_t from = at;
            while (at < text.size() && IsKeyByte(text[at]))
                ++at;
            path.steps.push_back(Step { Step::Key, std::string(text.substr(from, at - from)), 0 });
        } else if (needKey) {
            return fail("a member name or \"*\" was expected");
        } else if (c == '[') {
            // `at` stays on the "[" until the bracket has been read, so every fault in it points
            // there.
            const size_t close = text.find(']', at);
            if (close == std::string_view::npos)
                return fail("\"]\" was expected");
            const std::string_view inside = text.substr(at + 1, close - at - 1);
            size_t index = 0;
            // The number counts only if it fills the brackets: "1x" stops early, "-1" and an empty
            // text do not parse, and too large a value gives an error. For "*" the failed parse is
            // ignored.
            const auto [end, error] = std::from_chars(inside.data(), inside.data() + inside.size(), index);
            if (inside == "*")
                path.steps.push_back(Step { Step::Every, {}, 0 });
            else if (error == std::errc() && end == inside.data() + inside.size() && !inside.empty())
                path.steps.push_back(Step { Step::Index, {}, index });
            else
                return fail("an index or \"*\" was expected inside \"[]\"");
            at = close + 1;
            continue;
        } else if (c == '.') {
            ++at;
            needKey = true;
            // Without this check a path ending in "." would leave the loop and pass as complete.
            if (at == text.size())
                return fail("a member name was expected after \".\"");
            continue;
        } else {
            return fail("\".\", \"[\" or the end was expected");
        }
        needKey = false;
    }
    return path;
}

std::string_view StripJsonp(std::string_view text)
{
    // The result is a view into `text`, which must outlive it. For example, " cb([1]); " becomes
    // "[1]"; a text that turns out to be no wrapper comes back without its leading blanks.
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    const size_t open = text.find('(');
    if (open == std::string_view::npos || open == 0)
        return text;
    // Only a plain ASCII name, dots included, may stand before the "(". This keeps plain JSON
    // whole when a string in it holds a "(", since its opening brace or bracket fails the test.
    for (const char c : text.substr(0, open))
        if (!(IsKeyByte(c) || c == '.') || static_cast<unsigned char>(c) >= 0x80)
            return text;
    std::string_view inner = text.substr(open + 1);
    while (!inner.empty() && (isBlank(inner.back()) || inner.back() == ';'))
        inner.remove_suffix(1);
    if (inner.empty() || inner.back() != ')')
        return text;
    inner.remove_suffix(1);
    return inner;
}

JsonPageParser::JsonPageParser(DocumentEntry entry, JsonPath items, std::vector<JsonPath> fields, bool jsonp)
    : DocumentParser(std::move(entry))
    , items_(std::move(items))
    , fields_(std::move(fields))
    , jsonp_(jsonp)
{
}

void JsonPageParser::Read(std::string_view text, std::string_view /*address*/, EntrySink& out, FrameCheck* endedBy,
    int tracedItems, const DocumentTracer* tracer) const
{
    // This must come before the parser is made: the simdjson functions defined in json_library.cpp
    // use the loaded table without checking it for null.
    if (!JsonLibraryLoaded()) {
        if (tracer)
            (*tracer)("the JSON library cannot be loaded");
        return GiveNone(out, endedBy, FrameCheck::Anchor);
    }
    // One parser a thread: it keeps its buffers from page to page.
    thread_local simdjson::dom::parser parser;
    // `json` may be a view into this string, so it stays a named local. The elements read below
    // belong to `parser` and hold until its next parse on this thread.
    std::string utf8 = DocumentUtf8(text);
    const std::string_view json = jsonp_ ? StripJsonp(utf8) : std::string_view(utf8);
    element root;
    if (const auto error = parser.parse(json.data(), json.size()).get(root)) {
        if (tracer)
            (*tracer)(std::string("the page is no JSON: ") + JsonErrorMessage(error));
        return GiveNone(out, endedBy, FrameCheck::Anchor);
    }
    std::vector<element> items;
    bool reached = false;
    // An array the path reaches is opened into its members, so "list" over {"list":[{},{}]} gives
    // two items; any other value is one item. `reached` tells an empty array, which ends as
    // FirstRow, from a path that leads nowhere, which ends as Anchor.
    Walk(root, items_.steps, 0, [&](element value) {
        reached = true;
        if (value.is_array()) {
            const simdjson::dom::array members = value.get_array().value_unsafe();
            for (element member : members)
                items.push_back(member);
        } else {
            items.push_back(value);
        }
        return true;
    });
    if (tracer)
        (*tracer)(reached ? "items: " + std::to_string(items.size()) + " found" : "items: the path leads nowhere");
    if (!reached)
        return GiveNone(out, endedBy, FrameCheck::Anchor);
    const size_t before = out.added();
    Fields values(fields_.size());
    for (size_t i = 0; i < items.size(); ++i) {
        for (size_t f = 0; f < fields_.size(); ++f) {
            std::string& value = values[f];
            // `values` is reused for each item, so without this a field missing here would keep
            // the text of the item before.
            value.clear();
            // Giving false stops the walk at the first match: "tags[*]" over ["a","b"] gives "a".
            // A null found first also stops it and leaves the field empty.
            Walk(items[i], fields_[f].steps, 0, [&value](element found) {
                value = FieldText(found);
                return false;
            });
            if (tracer && static_cast<int>(i) < tracedItems)
                TraceField(*tracer, static_cast<int>(i), f, value);
        }
        Give(values, out);
    }
    // The count of entries added decides, not items.empty(), so items that added nothing end the
    // same way as an empty array.
    if (out.added() == before)
        GiveNone(out, endedBy, FrameCheck::FirstRow);
}

} // namespace shuhai
