// The html page kind over libxml2: the HTML parser, compiled XPath, and every libxml2
// object owned by a unique_ptr with its deleter.
#include "sites/html_page.h"

#include <mutex>

#include <libxml/HTMLparser.h>
#include <libxml/uri.h>
#include <libxml/xpath.h>

namespace shuhai {
namespace {

// Turns an HTML page into entries in two stages. Compile translates a CSS selector to XPath and
// compiles it, so a bad selector is reported before a page is read. Read then builds a document
// tree, evaluates the item selector from its root and the field selectors relative to each item,
// and hands the values to the base class's Give, which drops an item lacking a required field. One
// XPath context serves all evaluations of a page, with its node set anew before each. The owning
// pointers release results, context and document in the reverse of the order Read creates them.
struct FreeDoc {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct FreeContext {
    void operator()(xmlXPathContext* context) const { xmlXPathFreeContext(context); }
};
struct FreeObject {
    void operator()(xmlXPathObject* object) const { xmlXPathFreeObject(object); }
};
struct FreeCompiled {
    void operator()(xmlXPathCompExpr* expression) const { xmlXPathFreeCompExpr(expression); }
};
struct FreeText {
    void operator()(xmlChar* text) const { xmlFree(text); }
};
using Doc = std::unique_ptr<xmlDoc, FreeDoc>;
using Context = std::unique_ptr<xmlXPathContext, FreeContext>;
using Object = std::unique_ptr<xmlXPathObject, FreeObject>;
using Text = std::unique_ptr<xmlChar, FreeText>;

// Broken markup still yields a tree, libxml2's own messages stay quiet and parsing fetches nothing
// over the network.
constexpr int kHtmlOptions
    = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET | HTML_PARSE_COMPACT;

// libxml2 sets up its tables once, before any thread parses.
void InitLibxml()
{
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

const char* Chars(const xmlChar* text)
{
    return reinterpret_cast<const char*>(text);
}

// The text with every run of blanks (ASCII white space, U+00A0, U+3000) made one space,
// and none at either end.
std::string CollapseBlanks(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    bool blank = false;
    // Both multi-byte blanks begin with a UTF-8 lead byte, so they cannot match in the middle of
    // another character, and copying the rest byte by byte keeps characters whole.
    for (size_t i = 0; i < utf8.size();) {
        const char c = utf8[i];
        size_t n = 0;
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v')
            n = 1;
        else if (utf8.substr(i, 2) == "\xC2\xA0")
            n = 2;
        else if (utf8.substr(i, 3) == "\xE3\x80\x80")
            n = 3;
        if (n > 0) {
            blank = true;
            i += n;
            continue;
        }
        // A blank is written only once a later character follows, so "\t a  b " gives "a b": the
        // leading run meets an empty result and the trailing run is never written.
        if (blank && !out.empty())
            out += ' ';
        blank = false;
        out += c;
        ++i;
    }
    return out;
}

std::string NodeText(xmlNode* node)
{
    const Text text(xmlNodeGetContent(node));
    return text ? CollapseBlanks(Chars(text.get())) : std::string();
}

// A link resolved against the page's address, as a browser follows it.
std::string Resolved(std::string_view value, std::string_view address)
{
    // With a page at /a/1.htm the link 2.htm becomes /a/2.htm; without an address there is nothing
    // to resolve against. A link libxml2 cannot resolve is returned as the page gives it.
    if (address.empty())
        return std::string(value);
    const std::string link(value);
    const std::string base(address);
    const Text resolved(
        xmlBuildURI(reinterpret_cast<const xmlChar*>(link.c_str()), reinterpret_cast<const xmlChar*>(base.c_str())));
    return resolved ? std::string(Chars(resolved.get())) : link;
}

} // namespace

struct CompiledSelector::Compiled {
    std::string xpath;
    std::unique_ptr<xmlXPathCompExpr, FreeCompiled> expression;
};

std::optional<CompiledSelector> CompiledSelector::Compile(std::string_view css, SelectorFault& fault)
{
    InitLibxml();
    XPathOrFault translated = CssToXPath(css);
    if (translated.fault) {
        fault = *translated.fault;
        return std::nullopt;
    }
    auto compiled = std::make_shared<Compiled>();
    compiled->xpath = std::move(translated.xpath);
    compiled->expression.reset(xmlXPathCompile(reinterpret_cast<const xmlChar*>(compiled->xpath.c_str())));
    if (!compiled->expression) {
        // The failure lies in the translated XPath, which has no known place in the CSS, so the
        // fault points at byte 0.
        fault = SelectorFault { 0, "the selector does not compile" };
        return std::nullopt;
    }
    CompiledSelector selector;
    selector.compiled_ = std::move(compiled);
    return selector;
}

const std::string& CompiledSelector::xpath() const
{
    return compiled_->xpath;
}

namespace {

// The nodes `selector` picks below `node`, in page order; null when it picks none.
Object Select(xmlXPathContext& context, xmlNode* node, const CompiledSelector& selector)
{
    // A relative XPath starts at this node, and the context still holds the node of the previous
    // evaluation.
    context.node = node;
    Object found(xmlXPathCompiledEval(selector.compiled().expression.get(), &context));
    // An empty set becomes null, so a caller holding a result can read its first node without
    // checking the count.
    if (!found || found->type != XPATH_NODESET || xmlXPathNodeSetIsEmpty(found->nodesetval))
        return nullptr;
    return found;
}

} // namespace

// "a.title @href" parts into "a.title" and "href", and "@href" into an empty selector and "href".
// An empty second part means there is no attribute.
std::pair<std::string_view, std::string_view> SplitFieldRule(std::string_view rule)
{
    const size_t at = rule.rfind('@');
    // A bracket or quote after the last @ shows that it belongs to an attribute value, as in
    // a[title="x@y"], so the whole rule is the selector.
    if (at == std::string_view::npos || rule.find_first_of("]\"'", at) != std::string_view::npos)
        return { rule, {} };
    std::string_view selector = rule.substr(0, at);
    while (!selector.empty() && selector.back() == ' ')
        selector.remove_suffix(1);
    return { selector, rule.substr(at + 1) };
}

HtmlPageParser::HtmlPageParser(DocumentEntry entry, CompiledSelector items, std::vector<HtmlField> fields)
    : DocumentParser(std::move(entry))
    , items_(std::move(items))
    , fields_(std::move(fields))
{
}

void HtmlPageParser::Read(std::string_view text, std::string_view address, EntrySink& out, FrameCheck* endedBy,
    int tracedItems, const DocumentTracer* tracer) const
{
    // The route's text goes to the parser as UTF-8, named so that no <meta> in the page
    // makes it read the bytes as another encoding.
    const std::string utf8 = DocumentUtf8(text);
    const Doc doc(htmlReadMemory(utf8.data(), static_cast<int>(utf8.size()), nullptr, "UTF-8", kHtmlOptions));
    const Context context(doc ? xmlXPathNewContext(doc.get()) : nullptr);
    // The search starts at the document node itself, which libxml2 lets stand in for an xmlNode. A
    // page that gave no tree takes the same path as one without items.
    const Object items = context ? Select(*context, reinterpret_cast<xmlNode*>(doc.get()), items_) : nullptr;
    if (tracer)
        (*tracer)(
            "items (" + items_.xpath() + "): " + std::to_string(items ? items->nodesetval->nodeNr : 0) + " found");
    if (!items)
        return GiveNone(out, endedBy, FrameCheck::FirstRow);
    // The sink may already hold entries, so only the difference tells whether this page gave one.
    const size_t before = out.added();
    Fields values(fields_.size());
    const xmlNodeSet& nodes = *items->nodesetval;
    for (int i = 0; i < nodes.nodeNr; ++i) {
        xmlNode* item = nodes.nodeTab[i];
        for (size_t f = 0; f < fields_.size(); ++f) {
            const HtmlField& field = fields_[f];
            std::string& value = values[f];
            // The strings are reused from item to item; without the clearing, a field not found
            // would keep the previous item's value.
            value.clear();
            Object found = field.selector ? Select(*context, item, *field.selector) : nullptr;
            // A field without a selector reads the item itself; otherwise the first match counts
            // and later ones are ignored.
            xmlNode* node = field.selector ? (found ? found->nodesetval->nodeTab[0] : nullptr) : item;
            if (node != nullptr && field.attribute.empty()) {
                value = NodeText(node);
            } else if (node != nullptr) {
                const Text attribute(xmlGetProp(node, reinterpret_cast<const xmlChar*>(field.attribute.c_str())));
                // A missing attribute leaves the field empty. Attribute values keep their blanks,
                // unlike node text, and only href and src are treated as links.
                if (attribute)
                    value = field.attribute == "href" || field.attribute == "src"
                        ? Resolved(Chars(attribute.get()), address)
                        : std::string(Chars(attribute.get()));
            }
            if (tracer && i < tracedItems)
                TraceField(*tracer, i, f, value);
        }
        Give(values, out);
    }
    // Items were found but each lacked a required field, which ends the page the same way as
    // finding no items.
    if (out.added() == before)
        GiveNone(out, endedBy, FrameCheck::FirstRow);
}

} // namespace shuhai
