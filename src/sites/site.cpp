// A site's addresses and the choice of parser for each list.
#include "sites/site.h"

#include <algorithm>
#include <cctype>

#include "scan/scan.h"
#include "sites/document.h"
#include "sites/forms.h"
#include "sites/steps.h"

namespace shuhai {

// Builds the addresses of a site's lists, merges their request options and sends page text to the
// right parser. A list's own setting goes before the site's, for host, options and parser alike.
// The parse overloads that return a BookList end in the one that writes to a sink, which picks the
// list's parser and calls PageParser::Parse. The list index is not checked here, so callers must
// keep it within `sources`.
std::string HttpAddress(const HostTable& hosts, std::string_view hostSetting, std::string_view pathAndQuery)
{
    return "http://" + hosts.Get(hostSetting) + std::string(pathAndQuery);
}

std::string Site::address(int index, const HostTable& hosts) const
{
    return address(index, hosts, sources[static_cast<size_t>(index)].firstPage);
}

std::string Site::address(int index, const HostTable& hosts, int page) const
{
    const ListSource& list = sources[static_cast<size_t>(index)];
    const std::string& host = hosts.Get(list.hostSetting.empty() ? hostSetting : list.hostSetting);
    // The list's value decides, then the site's, then plain HTTP. A list that says false therefore
    // stays on HTTP under an https site.
    const bool https = list.request.https.value_or(request.https.value_or(false));
    std::string path = list.path;
    // Works on a copy, so the stored path keeps its placeholder for the next page:
    // "/top_{page}.html" with page 3 gives "/top_3.html".
    ReplaceAll(path, kPagePlaceholder, std::to_string(page));
    return (https ? "https://" : "http://") + list.hostPrefix + host + path;
}

namespace {

bool SameHeaderName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace

RequestOptions Site::requestOptions(int index) const
{
    const RequestOptions& own = sources[static_cast<size_t>(index)].request;
    RequestOptions merged = request;
    const auto take = [](auto& into, const auto& value) {
        if (value)
            into = value;
    };
    take(merged.https, own.https);
    take(merged.method, own.method);
    take(merged.body, own.body);
    take(merged.contentType, own.contentType);
    take(merged.compressed, own.compressed);
    for (const auto& header : own.headers) {
        // The site's header goes first, compared without case, so a list's "referer" replaces
        // "Referer" and is not sent beside it.
        std::erase_if(merged.headers,
            [&header](const auto& siteHeader) { return SameHeaderName(siteHeader.first, header.first); });
        merged.headers.push_back(header);
    }
    return merged;
}

void PageParser::Parse(std::string_view page, EntrySink& out, FrameCheck* endedBy, std::string_view address) const
{
    if (form != nullptr)
        form(page, out, endedBy);
    else if (document)
        document->Parse(page, address, out, endedBy);
    else
        steps->Parse(page, out, endedBy);
}

bool PageParser::ParseUtf8(std::string_view page, EntrySink& out, FrameCheck* endedBy) const
{
    if (form != nullptr) {
        const Utf8PageForm readingUtf8 = FormReadingUtf8(form);
        // A form without a UTF-8 twin gives false, which tells the caller to convert the page and
        // use Parse.
        return readingUtf8 != nullptr && readingUtf8(page, out, endedBy);
    }
    return steps && steps->ParseUtf8(page, out, endedBy);
}

std::shared_ptr<const FieldNames> PageParser::fieldNames() const
{
    if (form != nullptr)
        return FormFields(form);
    if (document)
        return document->fieldNames();
    return steps ? steps->sharedFieldNames() : nullptr;
}

const PageParser& Site::parser(int index) const
{
    const PageParser& own = sources[static_cast<size_t>(index)].page;
    return own.empty() ? pageParser : own;
}

BookList Site::parse(std::string_view text, int index, FrameCheck* endedBy, std::string_view address) const
{
    return CollectEntries([&](EntrySink& out) { parse(text, index, out, endedBy, address); });
}

BookList Site::parse(
    std::string_view text, int index, EntryFields& fields, FrameCheck* endedBy, std::string_view address) const
{
    // Must come before the sink, which is given the address of `fields` and needs this list's
    // field names in it.
    fields = EntryFields(parser(index).fieldNames());
    BookList list;
    ListSink sink(list, &fields);
    parse(text, index, sink, endedBy, address);
    return list;
}

void Site::parse(std::string_view text, int index, EntrySink& out, FrameCheck* endedBy, std::string_view address) const
{
    // Cleared first, because a parser that ends without a frame check may leave the caller's old
    // value standing.
    if (endedBy)
        *endedBy = FrameCheck::None;
    parser(index).Parse(text, out, endedBy, address);
}

} // namespace shuhai
