// A site: its ranking lists, the address of each, how its pages arrive and the parser
// that turns a page into book entries. Every site comes from a site file.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "scan/entry.h"
#include "scan/entry_fields.h"
#include "scan/fetch.h"
#include "scan/fetch_scheduler.h"
#include "scan/frame.h"
#include "scan/hosts.h"

namespace shuhai {

class StepParser;
class DocumentParser;

// How the fetched bytes become the page text the parser scans.
enum class PageRoute {
    Gbk, // the body's bytes as they are
    Utf8, // decoded as UTF-8 into the stored text
    Gb18030,
    Big5, // Big5-HKSCS
    Auto, // the encoding the answer's Content-Type, the page's start or its bytes tell
    PageFile, // downloaded to the page file and read back as a text box would
};

// A page form kept as code, for rows that are not a fixed sequence of steps. A form that
// locates its rows with the frame sets `endedBy` (when given) to the check that ended it.
using PageForm = void (*)(std::string_view page, EntrySink& out, FrameCheck* endedBy);
// The same form reading a UTF-8 page as it is: false, with nothing added, for a page where
// that could cut other fields than the form does in the page's stored text.
using Utf8PageForm = bool (*)(std::string_view page, EntrySink& out, FrameCheck* endedBy);

// A page's parser: the steps of a site file, an html or json page's rules, or a built-in
// form.
struct PageParser {
    std::shared_ptr<const StepParser> steps;
    std::shared_ptr<const DocumentParser> document;
    PageForm form = nullptr;

    bool empty() const { return !steps && !document && form == nullptr; }
    // `address` is the page's own, against which the links an html page gives are
    // resolved (empty: they stay as the page gives them).
    void Parse(
        std::string_view page, EntrySink& out, FrameCheck* endedBy = nullptr, std::string_view address = {}) const;
    // Parse of a UTF-8 page read as it is, each field converted into the stored text, which
    // spares converting the page; false, with nothing added, where that could cut other
    // fields than Parse of its stored text (then the page is to be converted and parsed).
    bool ParseUtf8(std::string_view page, EntrySink& out, FrameCheck* endedBy = nullptr) const;
    // The names of the fields its entries carry.
    std::shared_ptr<const FieldNames> fieldNames() const;
};

// How a page is asked for, as a site or one of its lists says. What a list leaves unset
// is the site's, and what the site leaves unset a plain GET over HTTP.
struct RequestOptions {
    std::optional<bool> https;
    std::optional<HttpMethod> method;
    std::optional<std::string> body; // a POST's body, UTF-8 as the file gives it
    std::optional<std::string> contentType; // a POST's Content-Type
    std::optional<bool> compressed;
    RequestHeaders headers; // a list's header takes the place of the site's of the same name
};

// In a list's path or body, the number of the page fetched.
inline constexpr std::string_view kPagePlaceholder = "{page}";

// Where one list's page is and which parser reads it.
struct ListSource {
    std::string hostSetting; // empty: the site's host setting
    std::string hostPrefix; // before the host, e.g. "www."
    std::string path; // from the "/" after the host
    PageParser page; // empty: the site's page
    RequestOptions request;
    // A list over several pages: "{page}" in the path (or a POST's body) is the page's
    // number, from firstPage on, for at most maxPages pages.
    int firstPage = 1;
    int maxPages = 1;
};

inline constexpr std::string_view kBuiltInSource = "built-in";

struct Site {
    int page = 0; // tab index in the window: the position in the site table plus one
    std::string key; // CLI key and control-name suffix: "qidian", "BookSky", ...
    std::string caption; // tab caption, GBK
    std::string folder; // folder of the stored lists under DataRoot, GBK
    std::vector<std::string> lists; // ranking-list names in the order of the left list, GBK
    std::vector<ListSource> sources; // one a list, beside its name
    PageRoute route = PageRoute::Gbk;
    std::string hostSetting; // the site's host setting
    std::vector<std::pair<std::string, std::string>> hosts; // every host setting the site declares, with its default
    int leftWidth = 145; // the left list's width in the window
    HostPace pace; // how politely a batch fetches the site's lists
    std::string tabSheetName; // object names of the window page
    std::string splitterName;
    std::string source = std::string(kBuiltInSource); // "built-in" or the path of the site file
    PageParser pageParser; // the parser of every list that has none of its own
    RequestOptions request; // how every list is asked for, where the list does not say

    // The address of the list at `index` (0 <= index < lists.size()): of its first page,
    // or of page number `page`.
    std::string address(int index, const HostTable& hosts) const;
    std::string address(int index, const HostTable& hosts, int page) const;
    // The list's options over the site's.
    RequestOptions requestOptions(int index) const;
    // The parser of list `index`.
    const PageParser& parser(int index) const;
    // The entries of the page text of list `index`; never throws. `endedBy`, when given,
    // receives the frame check that ended the parse (FrameCheck::None if none).
    // `address` as PageParser::Parse takes it.
    BookList parse(
        std::string_view text, int index, FrameCheck* endedBy = nullptr, std::string_view address = {}) const;
    // The same, with the fields of every entry.
    BookList parse(std::string_view text, int index, EntryFields& fields, FrameCheck* endedBy = nullptr,
        std::string_view address = {}) const;
    // The same, each entry given to `out` as it is read.
    void parse(std::string_view text, int index, EntrySink& out, FrameCheck* endedBy = nullptr,
        std::string_view address = {}) const;
};

// "http://" + host + path: every address the program opens.
std::string HttpAddress(const HostTable& hosts, std::string_view hostSetting, std::string_view pathAndQuery);

} // namespace shuhai
