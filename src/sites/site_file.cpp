// The site-file loader: TOML in, a checked Site out, every fault named with its place.
#include "sites/site_file.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <initializer_list>
#include <span>
#include <unordered_set>

#include <toml++/toml.h>

#include "scan/data_root.h"
#include "scan/encoding.h"
#include "sites/builtin_sites.h"
#include "sites/forms.h"
#include "sites/html_page.h"
#include "sites/json_page.h"
#include "sites/site_table.h"
#include "sites/steps.h"

namespace shuhai {
namespace {

// Turns the TOML text of a site file into a checked Site. LoadSiteFile parses the text, and
// LoadSiteTree walks the tree, starting from an empty Site or from a copy of the base site found
// for the key. One Loader passes through the readers and gathers errors with line and column; many
// readers go on after a fault, so one run can report several. The order matters: the site table is
// read before the hosts, the named pages before the lists that pick them, and list hosts are
// checked last. A Site comes out only when no error was recorded.
constexpr size_t kMaxKeyLength = 32;
// Counts distinct names on a marker page, since FieldIndex gives a repeated name its old position.
constexpr size_t kMaxFields = 32;
constexpr size_t kMaxQuotedArguments = 64; // the arguments of one quoted run
// A site's lists, each a file and a line in the window: far more than any site has.
constexpr size_t kMaxLists = 10000;
// The longest file or folder name the common file systems take, in bytes.
constexpr size_t kMaxNameBytes = 255;
// AddList counts this suffix into the length of a list's file name: its 4 bytes leave 251 of the
// 255 for the name.
constexpr std::string_view kStoredListSuffix = ".txt";
// Kept as UTF-8 bytes, because ReadEntry looks for it in the template before any conversion to
// GBK.
constexpr std::string_view kTitlePlaceholder = "\xE3\x80\x8E{title}\xE3\x80\x8F"; // 『{title}』

bool IsAsciiWord(std::string_view s, std::string_view extra)
{
    // Empty text fails, so a caller may read front() after a true result. The cast is needed
    // because isalnum is undefined for negative values, which a byte above 127 can be as a plain
    // char.
    return !s.empty() && std::all_of(s.begin(), s.end(), [extra](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || extra.find(c) != std::string_view::npos;
    });
}

// The length of the UTF-8 character that starts with `lead` (the text is valid UTF-8).
size_t Utf8Length(unsigned char lead)
{
    // In valid text a character never starts with a continuation byte (0x80 to 0xBF), so a lead
    // from 0x80 up to 0xDF means two bytes. The lead 0xE6 fails the first two tests, passes the
    // one against 0xF0 and gives 3.
    return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// Collects the errors of one file, each with its place.
class Loader {
public:
    explicit Loader(const std::string& origin)
        : origin_(origin)
    {
    }

    // One entry here is enough to keep LoadSiteTree from handing out a Site. Readers rely on that
    // when they report a bad value and still store it.
    std::vector<std::string> errors;
    // Pairs of a name and its "line:column", with one pair a name; SiteFileResult::PlaceOf
    // searches them.
    std::vector<std::pair<std::string, std::string>> places;

    // Remembers where `what` stands, for the checks against the other sites.
    void Place(std::string what, const toml::source_region& where)
    {
        // Dropping the earlier pair makes the last place win. A host setting named by "host" in
        // [site] and again in [hosts] ends up at its [hosts] line, because that table is read
        // later.
        std::erase_if(places, [&what](const auto& p) { return p.first == what; });
        places.emplace_back(
            std::move(what), std::to_string(where.begin.line) + ":" + std::to_string(where.begin.column));
    }

    void Error(const toml::source_region& where, const std::string& reason)
    {
        errors.push_back(origin_ + ":" + std::to_string(where.begin.line) + ":" + std::to_string(where.begin.column)
            + ": " + reason);
    }

    // Every key of `table` is one of `known` or of `alsoKnown`.
    void CheckKeys(const toml::table& table, std::initializer_list<std::string_view> known, std::string_view where,
        std::span<const std::string_view> alsoKnown = {})
    {
        // Each unknown key gets an error at its own place, so a misspelt optional key is reported
        // instead of passing for an absent one. The request keys come through `alsoKnown`, as the
        // site and list tables share them.
        for (const auto& [key, value] : table)
            if (std::find(known.begin(), known.end(), key.str()) == known.end()
                && std::find(alsoKnown.begin(), alsoKnown.end(), key.str()) == alsoKnown.end())
                Error(key.source(), "unknown key \"" + std::string(key.str()) + "\" in " + std::string(where));
    }

    const toml::table* Table(const toml::table& parent, std::string_view key)
    {
        // Null covers two cases: an absent key, without an error, and a value of another type,
        // with one. A caller that needs the table has to report its absence itself.
        const toml::node* node = parent.get(key);
        if (node == nullptr)
            return nullptr;
        if (!node->is_table()) {
            Error(node->source(), "\"" + std::string(key) + "\" must be a table");
            return nullptr;
        }
        return node->as_table();
    }

    // A string value; nullopt when absent (an error when `required`) or of another type.
    std::optional<std::string> String(const toml::table& table, std::string_view key, bool required = false)
    {
        const toml::node* node = table.get(key);
        if (node == nullptr) {
            // An absent key has no place of its own, so the error points to the table that should
            // hold it.
            if (required)
                Error(table.source(), "missing \"" + std::string(key) + "\"");
            return std::nullopt;
        }
        if (!node->is_string()) {
            Error(node->source(), "\"" + std::string(key) + "\" must be a string");
            return std::nullopt;
        }
        return node->as_string()->get();
    }

    std::optional<int64_t> Integer(const toml::table& table, std::string_view key, int64_t low, int64_t high)
    {
        // Both bounds are allowed values. The test is made on the 64-bit number, so a caller may
        // narrow the result as long as its bounds fit the smaller type.
        const toml::node* node = table.get(key);
        if (node == nullptr)
            return std::nullopt;
        if (!node->is_integer()) {
            Error(node->source(), "\"" + std::string(key) + "\" must be an integer");
            return std::nullopt;
        }
        const int64_t value = node->as_integer()->get();
        if (value < low || value > high) {
            Error(node->source(),
                "\"" + std::string(key) + "\" must lie from " + std::to_string(low) + " to " + std::to_string(high));
            return std::nullopt;
        }
        return value;
    }

    std::optional<bool> Boolean(const toml::table& table, std::string_view key)
    {
        // Nullopt is not the same as false: callers use value_or on it to keep an inherited or
        // default setting when the key is absent.
        const toml::node* node = table.get(key);
        if (node == nullptr)
            return std::nullopt;
        if (!node->is_boolean()) {
            Error(node->source(), "\"" + std::string(key) + "\" must be true or false");
            return std::nullopt;
        }
        return node->as_boolean()->get();
    }

    // The stored form of UTF-8 text; an error naming the first character without one (a
    // few private-use characters).
    std::optional<std::string> Gbk(const toml::source_region& where, std::string_view utf8, std::string_view what)
    {
        std::string gbk = Utf8ToGbk(utf8);
        // The conversion puts "?" for a character it cannot map, so equal counts mean nothing was
        // lost. The byte of "?" never occurs inside a GBK or GB18030 character, which makes the
        // count exact. For "a?" plus one unmappable character the counts are 2 and 1, and the
        // search below runs.
        if (std::count(gbk.begin(), gbk.end(), '?') == std::count(utf8.begin(), utf8.end(), '?'))
            return gbk;
        // Converts one character at a time to find the first that turns into "?". A real question
        // mark is passed over, since it maps to itself.
        for (size_t i = 0; i < utf8.size();) {
            const size_t n = Utf8Length(static_cast<unsigned char>(utf8[i]));
            const std::string_view character = utf8.substr(i, n);
            if (character != "?" && Utf8ToGbk(character) == "?") {
                Error(where,
                    std::string(what) + " holds \"" + std::string(character) + "\", which has no GBK or GB18030 form");
                return std::nullopt;
            }
            i += n;
        }
        return gbk;
    }

    // A string value in GBK.
    std::optional<std::string> GbkString(const toml::table& table, std::string_view key, bool required = false)
    {
        const std::optional<std::string> utf8 = String(table, key, required);
        if (!utf8)
            return std::nullopt;
        // The lookup cannot give null here: String returned a value, so the key exists.
        return Gbk(table.get(key)->source(), *utf8, "\"" + std::string(key) + "\"");
    }

    // A marker: a non-empty string in GBK.
    std::optional<std::string> Marker(const toml::table& table, std::string_view key, bool required)
    {
        std::optional<std::string> marker = GbkString(table, key, required);
        // An empty search text is found wherever a search begins, so it could mark no place in a
        // page. A missing optional marker gives nullopt without an error; an empty one is a fault
        // even when optional.
        if (marker && marker->empty()) {
            Error(table.get(key)->source(), "\"" + std::string(key) + "\" must not be empty");
            return std::nullopt;
        }
        return marker;
    }

private:
    // A reference, not a copy: the origin string must live as long as the Loader. LoadSiteFile and
    // LoadSiteTree pass their own parameter, which does.
    const std::string& origin_;
};

// Names must match exactly, case included. An unknown one gives nullopt and no default, so that
// ReadSiteTable can report it with the list of valid names.
std::optional<PageRoute> RouteNamed(std::string_view name)
{
    if (name == "gbk")
        return PageRoute::Gbk;
    if (name == "utf8")
        return PageRoute::Utf8;
    if (name == "gb18030")
        return PageRoute::Gb18030;
    if (name == "big5")
        return PageRoute::Big5;
    if (name == "auto")
        return PageRoute::Auto;
    if (name == "page-file")
        return PageRoute::PageFile;
    return std::nullopt;
}

std::optional<OnMissing> RuleNamed(std::string_view name)
{
    // Compared as UTF-8 bytes, because Loader::String hands out the text before any GBK
    // conversion.
    if (name == "\xE6\xB2\xA1\xE6\x9C\x89") // 没有
        return OnMissing::NoneEntry;
    if (name == "empty")
        return OnMissing::EmptyList;
    if (name == "go-on")
        return OnMissing::NotTested;
    return std::nullopt;
}

// A host setting's name: "Host" and letters or digits.
bool IsHostSettingName(std::string_view name)
{
    // Takes 5 to 40 characters, so "Host" alone fails and "HostA" passes. The length is tested
    // first, which keeps the prefix comparison on names long enough to hold it.
    return name.size() > 4 && name.size() <= 40 && name.substr(0, 4) == "Host" && IsAsciiWord(name, "");
}

// The bytes of an address after the host: "/" and printable ASCII without blanks.
bool IsHttpPath(std::string_view path)
{
    // Passes the bytes 33 to 126, so a blank or a Chinese character has to be percent-encoded in
    // the file. Braces lie in that range, which lets "{page}" through. A byte above 127 fails
    // whether char is signed or not: it is either negative or too large.
    return !path.empty() && path.front() == '/'
        && std::all_of(path.begin(), path.end(), [](char c) { return c > 32 && c < 127; });
}

// "www." and the like: labels, each ending with ".".
bool IsHostPrefix(std::string_view prefix)
{
    if (prefix.empty() || prefix.back() != '.' || prefix.front() == '.' || prefix.front() == '-')
        return false;
    // Two dots in a row would mean an empty label, as in "a..b.", which no host name has.
    return IsAsciiWord(prefix, ".-") && prefix.find("..") == std::string_view::npos;
}

// The request keys a site and each list may carry.
constexpr std::string_view kRequestKeys[] = { "scheme", "method", "body", "content_type", "compressed", "headers" };
// The pages of one list: enough for any ranking, few enough to stay polite.
constexpr int64_t kMaxPages = 100;

// A header name: the characters HTTP allows in one.
bool IsHeaderName(std::string_view name)
{
    return IsAsciiWord(name, "!#$%&'*+-.^_`|~");
}

bool IsHeaderValue(std::string_view value)
{
    // The length 3 is given because a view made from the bare literal would stop at its NUL. CR or
    // LF in a value would end the header line and let the rest be read as a header of its own.
    return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool SameName(std::string_view a, std::string_view b)
{
    // Header names are compared without case, as HTTP treats them. The sizes are compared first,
    // since std::equal with three iterators reads as many characters from `b` as `a` has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// Why a header may not be named in a site file; empty when it may.
std::string RefusedHeader(std::string_view name)
{
    // The result is the second half of an error message and at the same time the verdict:
    // ReadHeaders takes an empty string as leave to use the header.
    for (const std::string_view owned : { "Host", "Content-Length", "Transfer-Encoding", "Connection" })
        if (SameName(name, owned))
            return "the transfer sets " + std::string(owned) + " itself";
    if (SameName(name, "Cookie"))
        return "cookies go into the data folder's cookies/KEY.txt, never into a site file";
    if (SameName(name, "Accept-Encoding"))
        return "ask for a compressed answer with \"compressed = true\"";
    if (SameName(name, "Content-Type"))
        return "a POST's Content-Type is \"content_type\"";
    return {};
}

void ReadHeaders(Loader& load, const toml::table& parent, RequestHeaders& headers)
{
    const toml::table* table = load.Table(parent, "headers");
    if (table == nullptr)
        return;
    // A faulty header is reported and skipped, and the loop goes on, so several bad headers show
    // up in one run.
    for (const auto& [key, value] : *table) {
        const std::string name(key.str());
        if (!IsHeaderName(name)) {
            load.Error(key.source(), "\"" + name + "\" is not a header name");
            continue;
        }
        if (const std::string why = RefusedHeader(name); !why.empty()) {
            load.Error(key.source(), "no header " + name + " in \"headers\": " + why);
            continue;
        }
        if (!value.is_string() || !IsHeaderValue(value.as_string()->get())) {
            load.Error(value.source(), "the header " + name + " must be a string without CR, LF or NUL");
            continue;
        }
        // TOML keys differ by case, so "Accept" and "accept" can stand side by side in one table.
        // HTTP sees one header there, which is why the names are compared again here.
        if (std::any_of(headers.begin(), headers.end(), [&name](const auto& h) { return SameName(h.first, name); })) {
            load.Error(key.source(), "the header " + name + " is named twice");
            continue;
        }
        headers.emplace_back(name, value.as_string()->get());
    }
}

// The request keys of a site's table or, with `site`, of a list's.
void ReadRequestOptions(Loader& load, const toml::table& table, RequestOptions& options, const RequestOptions* site)
{
    // Each option is set only when its key is present. What stays unset is meaningful:
    // Site::requestOptions takes the site's value for it, so writing a default here would hide the
    // site's choice from its lists.
    if (auto scheme = load.String(table, "scheme")) {
        if (*scheme != "http" && *scheme != "https")
            load.Error(table.get("scheme")->source(), "\"scheme\" must be \"http\" or \"https\"");
        // Any text but "https" counts as false here. A wrong word has been reported just above,
        // and that error alone keeps the Site from being returned.
        options.https = *scheme == "https";
    }
    if (auto method = load.String(table, "method")) {
        if (*method != "GET" && *method != "POST")
            load.Error(table.get("method")->source(), "\"method\" must be \"GET\" or \"POST\"");
        options.method = *method == "POST" ? HttpMethod::Post : HttpMethod::Get;
    }
    if (auto body = load.String(table, "body"))
        options.body = *body;
    if (auto contentType = load.String(table, "content_type")) {
        if (!IsHeaderValue(*contentType))
            load.Error(table.get("content_type")->source(), "\"content_type\" must not hold CR, LF or NUL");
        options.contentType = *contentType;
    }
    if (auto compressed = load.Boolean(table, "compressed"))
        options.compressed = *compressed;
    ReadHeaders(load, table, options.headers);
    // A list without a method takes the site's, and a site without one takes GET. Under a site
    // with POST, a list may thus give only a "body"; with its own method = "GET" the same body is
    // an error.
    const HttpMethod inherited = site != nullptr ? site->method.value_or(HttpMethod::Get) : HttpMethod::Get;
    const bool post = options.method.value_or(inherited) == HttpMethod::Post;
    // Needs the method, so it comes after the keys above. It looks at the keys of this table only,
    // so a body the site gives is not held against a list that switches to GET.
    for (const auto key : { "body", "content_type" })
        if (table.contains(key) && !post)
            load.Error(table.get(key)->source(), "\"" + std::string(key) + "\" needs method = \"POST\"");
}

// The folder of a site's stored lists is one name in the data folder, not one the
// program keeps there, and short enough for every file system.
void CheckFolder(Loader& load, const toml::node* where, const Site& site)
{
    const toml::source_region& place = where->source();
    // Converted back to UTF-8 for the messages and for the length, since the limit counts UTF-8
    // bytes. A name of 100 common Chinese characters takes 200 bytes in GBK but 300 in UTF-8, and
    // is too long.
    const std::string name = GbkToUtf8(site.folder);
    if (!IsSafeFileName(site.folder))
        load.Error(place, "the folder \"" + name + "\" is not a safe single file name");
    else if (IsReservedDataName(site.folder))
        load.Error(place, "the folder \"" + name + "\" is a name the program keeps in the data folder");
    else if (name.size() > kMaxNameBytes)
        load.Error(place,
            "the folder name is " + std::to_string(name.size()) + " bytes as UTF-8, more than "
                + std::to_string(kMaxNameBytes));
}

// Where the site's folder and window names stand, for the checks against other sites.
void PlaceSiteValues(Loader& load, const toml::table& table, bool isNew)
{
    // Follows the way ReadSiteTable chooses the folder: the "folder" key if there is one, else the
    // caption, but the caption only for a new site. The two must change together, or a clash would
    // be reported at the wrong line.
    if (const toml::node* folder = table.get("folder"))
        load.Place("folder", folder->source());
    else if (const toml::node* caption = table.get("caption"); caption && isNew)
        load.Place("folder", caption->source());
    for (const char* key : { "tab_sheet", "splitter" })
        if (const toml::node* node = table.get(key))
            load.Place(key, node->source());
    // A value that is absent or not a string is passed over without an error, because
    // ReadSiteTable reads the same key through Loader::String, which reports it.
    if (const std::optional<std::string> name = table["host"].value<std::string>())
        load.Place(*name, table.get("host")->source());
}

// `isNew` is false when `site` already holds a copy of a base site. Caption and host are then
// optional, and a key left out keeps the base's value.
void ReadSiteTable(Loader& load, const toml::table& table, Site& site, bool isNew)
{
    load.CheckKeys(table,
        { "key", "caption", "folder", "host", "default_host", "encoding", "left_width", "tab_sheet", "splitter",
            "max_per_host", "min_interval_ms" },
        "[site]", kRequestKeys);
    ReadRequestOptions(load, table, site.request, nullptr);
    // A new site's folder follows its caption. When a base site is changed, a new caption leaves
    // the folder alone, so lists stored under the old folder name are still found.
    if (auto caption = load.GbkString(table, "caption", isNew)) {
        site.caption = *caption;
        if (isNew)
            site.folder = *caption;
    }
    // Read after the caption, so that an explicit folder replaces the one taken from it.
    if (auto folder = load.GbkString(table, "folder"))
        site.folder = *folder;
    // A new site whose caption could not be read has its error already. The fault is placed at
    // "folder", else at "caption", else at the table itself, because a changed base site may have
    // neither key in the file.
    if (!site.caption.empty())
        CheckFolder(load,
            table.get("folder")        ? table.get("folder")
                : table.get("caption") ? table.get("caption")
                                       : &table,
            site);
    PlaceSiteValues(load, table, isNew);
    // Must come before "default_host", which is filed under the host setting's name as it stands
    // by then.
    if (auto host = load.String(table, "host", isNew)) {
        if (!IsHostSettingName(*host))
            load.Error(table.get("host")->source(), "\"" + *host + "\" is not a host setting name (Host and letters)");
        site.hostSetting = *host;
    }
    if (auto defaultHost = load.String(table, "default_host")) {
        if (!IsHostValue(*defaultHost))
            load.Error(table.get("default_host")->source(), "\"" + *defaultHost + "\" is not a host or host:port");
        // Removing the old pair first keeps one default a setting. That matters for a base site,
        // whose copied hosts may already hold this name; the new pair goes to the front.
        std::erase_if(site.hosts, [&site](const auto& h) { return h.first == site.hostSetting; });
        site.hosts.insert(site.hosts.begin(), { site.hostSetting, *defaultHost });
    }
    if (auto encoding = load.String(table, "encoding")) {
        if (auto route = RouteNamed(*encoding))
            site.route = *route;
        else
            load.Error(table.get("encoding")->source(),
                "\"encoding\" must be \"gbk\", \"gb18030\", \"big5\", \"utf8\", \"auto\" or \"page-file\"");
    }
    if (auto width = load.Integer(table, "left_width", 40, 1000))
        site.leftWidth = static_cast<int>(*width);
    // The same bounds as the hosts file's MaxPerHost= and MinIntervalMs=, which win.
    if (auto count = load.Integer(table, "max_per_host", 1, 16))
        site.pace.maxPerHost = static_cast<int>(*count);
    // Zero means no least interval; the upper bound of 600000 ms is ten minutes.
    if (auto interval = load.Integer(table, "min_interval_ms", 0, 600000))
        site.pace.minInterval = std::chrono::milliseconds(*interval);
    // Pairs each key with the member it fills, so both names go through one check. The pointers
    // lead into `site`, so the assignment in the loop changes the caller's object.
    for (const auto& [key, name] :
        { std::pair { "tab_sheet", &site.tabSheetName }, { "splitter", &site.splitterName } })
        if (auto value = load.String(table, key)) {
            if (!IsAsciiWord(*value, "_"))
                load.Error(table.get(key)->source(), "\"" + std::string(key) + "\" must be letters, digits and _");
            *name = *value;
        }
}

void ReadHostsTable(Loader& load, const toml::table& table, Site& site)
{
    // Runs after ReadSiteTable, so an entry here for the site's own host setting replaces the one
    // from "default_host". Faulty entries are skipped and the others still read.
    for (const auto& [key, value] : table) {
        const std::string name(key.str());
        if (!IsHostSettingName(name)) {
            load.Error(key.source(), "\"" + name + "\" is not a host setting name (Host and letters)");
            continue;
        }
        if (!value.is_string() || !IsHostValue(value.as_string()->get())) {
            load.Error(value.source(), "the default of " + name + " must be a host or host:port");
            continue;
        }
        // As for "default_host", the old pair is dropped so that a setting has one default, here
        // with the new pair at the end.
        std::erase_if(site.hosts, [&name](const auto& h) { return h.first == name; });
        site.hosts.emplace_back(name, value.as_string()->get());
        // Moves the setting's place to this line, away from the "host" key that may have recorded
        // it earlier.
        load.Place(name, key.source());
    }
}

// The named pages of a file ([pages.NAME]) that a list can choose.
using NamedPages = std::vector<std::pair<std::string, PageParser>>;

// The options every list may carry: its host setting, host prefix, how it is asked for,
// and a page of its own (a named page or a built-in form).
// A list read page by page names the page's number in its path or its body.
void ReadPaging(Loader& load, const toml::table& table, const Site& site, ListSource& source)
{
    // Zero is allowed, as some sites count their pages from 0. Without the key, the ListSource
    // keeps 1.
    if (auto first = load.Integer(table, "first_page", 0, 1000000))
        source.firstPage = static_cast<int>(*first);
    // When the key is absent or wrong, maxPages stays 1 and the placeholder test is skipped, for a
    // single page needs no number.
    const auto count = load.Integer(table, "max_pages", 1, kMaxPages);
    if (!count)
        return;
    source.maxPages = static_cast<int>(*count);
    // Read from the table, since both callers fill source.path only after this call. A missing
    // path or one of another type counts as empty here; the callers report it.
    const std::string path = table["path"].value_or(std::string());
    // Falls back to the site's body just as Site::requestOptions does, so a list may page through
    // a body that only the site gives.
    const std::string body = source.request.body.value_or(site.request.body.value_or(""));
    // Without the placeholder all pages would have the same request: max_pages = 5 with the path
    // "/top.html" and no {page} in the body would ask for one page five times.
    if (source.maxPages > 1 && path.find(kPagePlaceholder) == std::string::npos
        && body.find(kPagePlaceholder) == std::string::npos)
        load.Error(table.get("max_pages")->source(), "\"max_pages\" needs {page} in the list's \"path\" or \"body\"");
}

void ReadListOptions(
    Loader& load, const toml::table& table, const NamedPages& pages, const Site& site, ListSource& source)
{
    // Must precede ReadPaging, which looks at the list's body in source.request.
    ReadRequestOptions(load, table, source.request, &site.request);
    ReadPaging(load, table, site, source);
    if (auto host = load.String(table, "host")) {
        if (!IsHostSettingName(*host))
            load.Error(table.get("host")->source(), "\"" + *host + "\" is not a host setting name (Host and letters)");
        source.hostSetting = *host;
    }
    if (auto prefix = load.String(table, "host_prefix")) {
        if (!IsHostPrefix(*prefix))
            load.Error(table.get("host_prefix")->source(), "\"host_prefix\" must be labels ending with \".\"");
        source.hostPrefix = *prefix;
    }
    // A list with neither "form" nor "page" leaves its parser empty, and Site::parser then falls
    // back to the site's.
    if (auto form = load.String(table, "form")) {
        source.page.form = FindForm(*form);
        if (source.page.form == nullptr)
            load.Error(table.get("form")->source(), "no built-in form \"" + *form + "\"");
    }
    if (auto name = load.String(table, "page")) {
        // The names are exact and come from ReadNamedPages, which therefore has to run before the
        // lists are read.
        const auto it = std::find_if(pages.begin(), pages.end(), [&name](const auto& p) { return p.first == *name; });
        if (it == pages.end())
            load.Error(table.get("page")->source(), "no [pages." + *name + "] in the file");
        else if (table.contains("form"))
            load.Error(table.get("page")->source(), "a list has a \"page\" or a \"form\", not both");
        else
            source.page = it->second;
    }
}

void CheckPath(Loader& load, const toml::node& where, std::string_view path)
{
    // Site::address appends the path directly to the host, so without the leading "/" the two
    // would run together into another host name.
    if (!IsHttpPath(path))
        load.Error(where.source(), "\"path\" must start with \"/\" and hold printable ASCII without blanks");
}

// The lists a file gives so far: the site's, and their names for the check of twins.
struct ListsRead {
    // A reference: lists are added straight to the caller's Site, and its present size gives the
    // next list's position.
    Site& site;
    // Holds the GBK names accepted so far. A set keeps the twin check quick even for thousands of
    // lists, where a search of the vector would grow with each one.
    std::unordered_set<std::string> names;
};

// Adds a list; false once the site holds as many lists as it may, when the rest are not read.
bool AddList(Loader& load, const toml::source_region& where, ListsRead& read, std::string name, ListSource source)
{
    Site& site = read.site;
    // The one case that gives false. Both callers then stop, so an oversized file gets this error
    // once and not again for each further list.
    if (site.lists.size() == kMaxLists) {
        load.Error(where, "a site has at most " + std::to_string(kMaxLists) + " lists");
        return false;
    }
    const std::string utf8 = GbkToUtf8(name);
    // The tests form a chain, so a name gets at most one error, and only one that passed the first
    // two enters the set. With the suffix, 83 three-byte characters make 253 bytes and fit, while
    // 84 make 256 and do not.
    if (!IsSafeFileName(name))
        load.Error(where, "the list name \"" + utf8 + "\" is not a safe single file name");
    else if (utf8.size() + kStoredListSuffix.size() > kMaxNameBytes)
        load.Error(where,
            "the list's file name is " + std::to_string(utf8.size() + kStoredListSuffix.size())
                + " bytes as UTF-8, more than " + std::to_string(kMaxNameBytes));
    else if (!read.names.insert(name).second)
        load.Error(where, "two lists are named \"" + utf8 + "\"");
    // A faulty name is added all the same. That keeps the positions that the path placeholders use
    // and lets the remaining lists be checked. Names and sources grow together, as Site finds a
    // list's source by the index of its name.
    site.lists.push_back(std::move(name));
    site.sources.push_back(std::move(source));
    return true;
}

void ReadListArray(Loader& load, const toml::node& node, const NamedPages& pages, ListsRead& read)
{
    const toml::array* array = node.as_array();
    // After this test each item is known to be a table, so as_table() below cannot give null.
    if (array == nullptr || !array->is_array_of_tables()) {
        load.Error(node.source(), "\"list\" must be tables [[list]]");
        return;
    }
    for (const toml::node& item : *array) {
        const toml::table& table = *item.as_table();
        load.CheckKeys(table, { "name", "path", "host", "host_prefix", "form", "page", "first_page", "max_pages" },
            "[[list]]", kRequestKeys);
        const std::optional<std::string> name = load.GbkString(table, "name", true);
        const std::optional<std::string> path = load.String(table, "path", true);
        // The path is checked even when the name is missing, so that both faults appear in one
        // run.
        if (path)
            CheckPath(load, *table.get("path"), *path);
        ListSource source;
        // Reads the options before the list is added, so their faults are reported even for a list
        // that has no usable name or path.
        ReadListOptions(load, table, pages, read.site, source);
        if (name && path) {
            source.path = *path;
            if (!AddList(load, table.source(), read, *name, std::move(source)))
                return;
        }
    }
}

// The placeholders of a [lists] path, each with what it becomes for the list at `index`.
struct PathPlaceholder {
    // The whole placeholder with its braces, as ReplaceAll and CheckPlaceholders compare it.
    std::string_view name;
    // A plain function pointer is enough, because the lambdas in the table capture nothing; this
    // also lets the table be constexpr.
    size_t (*value)(size_t index);
};
// {page} is not among these. CheckPlaceholders lets it pass, ExpandPath leaves it in place, and
// Site::address fills it in for each page.
constexpr PathPlaceholder kPathPlaceholders[] = {
    { "{index}", [](size_t index) { return index; } }, // the 0-based position
    { "{number}", [](size_t index) { return index + 1; } }, // the position plus one
};

std::string ExpandPath(std::string_view pattern, size_t index)
{
    // With "/top{number}_{page}.html" and index 2 the result is "/top3_{page}.html".
    std::string path(pattern);
    for (const PathPlaceholder& placeholder : kPathPlaceholders)
        ReplaceAll(path, placeholder.name, std::to_string(placeholder.value(index)));
    return path;
}

// Every "{" of a path template opens a placeholder the program knows; an error at the
// column of the first that does not.
bool CheckPlaceholders(Loader& load, const toml::node& where, std::string_view path)
{
    for (size_t open = path.find('{'); open != std::string_view::npos; open = path.find('{', open + 1)) {
        // Without a closing brace the name runs to the end of the path, so it matches no
        // placeholder and the message shows all that follows the "{".
        const size_t close = path.find('}', open);
        const std::string_view name
            = path.substr(open, close == std::string_view::npos ? std::string_view::npos : close - open + 1);
        const auto known = [name](const PathPlaceholder& p) { return p.name == name; };
        if (name == kPagePlaceholder || std::any_of(std::begin(kPathPlaceholders), std::end(kPathPlaceholders), known))
            continue;
        std::string names;
        for (const PathPlaceholder& placeholder : kPathPlaceholders)
            names += std::string(placeholder.name) + ", ";
        names += kPagePlaceholder;
        // Points into the string. For "/a/{x}" with its quote at column 8, the brace is at offset
        // 3, and 8 + 3 + 1 gives column 12, where it stands in the file.
        toml::source_region place = where.source();
        place.begin.column += static_cast<toml::source_index>(open + 1); // past the opening quote
        load.Error(place, "\"path\" holds \"" + std::string(name) + "\", which is none of " + names);
        return false;
    }
    return true;
}

void ReadListsTable(Loader& load, const toml::table& table, const NamedPages& pages, ListsRead& read)
{
    load.CheckKeys(table, { "names", "path", "host", "host_prefix", "form", "page", "first_page", "max_pages" },
        "[lists]", kRequestKeys);
    const toml::node* names = table.get("names");
    const std::optional<std::string> path = load.String(table, "path", true);
    // One expansion is enough to test the rest of the path, as those for other lists differ only
    // in digits. The placeholder check goes first, so an unknown name is not followed by a second
    // error about the same path.
    if (path && CheckPlaceholders(load, *table.get("path"), *path))
        CheckPath(load, *table.get("path"), ExpandPath(*path, 0));
    // Read once and copied for each name below, so all lists of the table share host, request,
    // paging and parser and differ only in name and path.
    ListSource options;
    ReadListOptions(load, table, pages, read.site, options);
    if (names == nullptr) {
        load.Error(table.source(), "missing \"names\"");
        return;
    }
    const toml::array* array = names->as_array();
    // toml++ does not call an empty array homogeneous, so it is let through here. ReadLists then
    // reports that a site needs a list, which tells the reader more than a type error.
    if (array == nullptr || (!array->empty() && !array->is_homogeneous(toml::node_type::string))) {
        load.Error(names->source(), "\"names\" must be an array of strings");
        return;
    }
    for (const toml::node& item : *array) {
        const std::optional<std::string> name = load.Gbk(item.source(), item.as_string()->get(), "a list name");
        if (name && path) {
            ListSource source = options;
            // The number of lists read so far is the position of this one. It starts at 0 because
            // ReadLists has cleared the site's lists.
            source.path = ExpandPath(*path, read.site.lists.size());
            if (!AddList(load, item.source(), read, *name, std::move(source)))
                return;
        }
    }
}

void ReadLists(Loader& load, const toml::table& root, const NamedPages& pages, Site& site)
{
    const toml::node* array = root.get("list");
    const toml::table* table = load.Table(root, "lists");
    // Checked before anything is cleared or read, so a file with both forms gets this one error
    // for its lists.
    if (array && table) {
        load.Error(table->source(), "a file gives its lists as [[list]] or as [lists], not both");
        return;
    }
    // Lists copied from a base site are replaced as a whole, not added to. Names and sources are
    // cleared together to keep their indexes in step.
    site.lists.clear();
    site.sources.clear();
    ListsRead read { site, {} };
    if (array)
        ReadListArray(load, *array, pages, read);
    else if (table)
        ReadListsTable(load, *table, pages, read);
    // Only a form that was really given is blamed. When "lists" has the wrong type, `table` is
    // null and Loader::Table has already reported it.
    if (site.lists.empty() && (array || table))
        load.Error((table ? table->source() : array->source()), "a site needs at least one list");
}

bool IsFieldName(std::string_view name)
{
    // IsAsciiWord refuses empty text, so front() is read only where there is a first character.
    // That character must be a lower-case letter, which shuts out names like "_a" and "1st".
    return IsAsciiWord(name, "_") && std::islower(static_cast<unsigned char>(name.front()));
}

// Steps and entry pieces refer to fields by position, and names are only appended, so a position
// once given stays valid. With title and author known, "author" gives 1 and "date" is added as 2.
int FieldIndex(std::vector<std::string>& fields, const std::string& name)
{
    const auto it = std::find(fields.begin(), fields.end(), name);
    if (it != fields.end())
        return static_cast<int>(it - fields.begin());
    fields.push_back(name);
    return static_cast<int>(fields.size()) - 1;
}

// What a take does to its field unless it says otherwise: the [page] keys of the same
// names, or a take step's own.
struct TakeOptions {
    // False stands for the scope "cursor", so a page that says nothing takes at the cursor.
    bool rowScope = false;
    bool decodeEntities = false;
    bool stripTags = false;
    bool trim = false;
};

// `options` comes in with the values to inherit, and a key changes only its own. ReadPage fills it
// from the page; each step then starts from a copy. So decode = "none" in a step can switch off
// what the page switched on.
void ReadTakeOptions(Loader& load, const toml::table& table, TakeOptions& options)
{
    if (auto scope = load.String(table, "scope")) {
        if (*scope == "row" || *scope == "cursor")
            options.rowScope = *scope == "row";
        else
            load.Error(table.get("scope")->source(), "\"scope\" must be \"row\" or \"cursor\"");
    }
    if (auto decode = load.String(table, "decode")) {
        if (*decode == "entities" || *decode == "none")
            options.decodeEntities = *decode == "entities";
        else
            load.Error(table.get("decode")->source(), "\"decode\" must be \"entities\" or \"none\"");
    }
    options.stripTags = load.Boolean(table, "strip_tags").value_or(options.stripTags);
    options.trim = load.Boolean(table, "trim").value_or(options.trim);
}

// A quoted step: "quoted" lists the run's arguments, each a field name or "" for one
// passed over; the run opens with the quote that ends "from".
std::optional<Step> ReadQuotedStep(Loader& load, const toml::table& table, std::vector<std::string>& fields)
{
    load.CheckKeys(table, { "quoted", "from" }, "a quoted step");
    const toml::node& quoted = *table.get("quoted");
    const toml::array* names = quoted.as_array();
    // Besides the type, the count is limited to 1 to 64. Passed-over arguments count as well,
    // since they stand in the array as "".
    if (names == nullptr || names->empty() || !names->is_homogeneous(toml::node_type::string)
        || names->size() > kMaxQuotedArguments) {
        load.Error(quoted.source(),
            "\"quoted\" must be an array of 1 to " + std::to_string(kMaxQuotedArguments) + " field names or \"\"");
        return std::nullopt;
    }
    const auto from = load.Marker(table, "from", true);
    // The marker is GBK by now, but the byte of the quote never ends a multi-byte character there,
    // so back() can be trusted to be the quote itself.
    if (from && from->back() != '\'') {
        load.Error(
            table.get("from")->source(), "\"from\" of a quoted step must end with the quote ' that opens the run");
        return std::nullopt;
    }
    Step step;
    step.kind = StepKind::Quoted;
    // All arguments of the run, named or not, so the parser knows its full length.
    step.arguments = names->size();
    for (size_t k = 0; k < names->size(); ++k) {
        const std::string& name = names->at(k).as_string()->get();
        if (name.empty())
            continue;
        if (!IsFieldName(name)) {
            load.Error(names->at(k).source(), "a field name is lower-case letters, digits and _");
            return std::nullopt;
        }
        // Keeps the position in the run beside the field's index. For quoted = ["", "title",
        // "author"] the run has 3 arguments, and the pairs hold positions 1 and 2, with 0 passed
        // over.
        step.quotedFields.push_back({ static_cast<int>(k), FieldIndex(fields, name) });
    }
    if (step.quotedFields.empty()) {
        load.Error(quoted.source(), "\"quoted\" must name at least one field");
        return std::nullopt;
    }
    // A missing "from" was reported above, but the return waits until here so that faults in the
    // names are reported too.
    if (!from)
        return std::nullopt;
    step.from = *from;
    return step;
}

// Returns nullopt only after recording an error. `options` is a copy, so what one step overrides
// does not reach the next, while `fields` is shared and grows from step to step.
std::optional<Step> ReadStep(
    Loader& load, const toml::table& table, TakeOptions options, std::vector<std::string>& fields)
{
    Step step;
    // Counts the keys that name a kind, since a step with two of them would be ambiguous and one
    // with none would do nothing.
    const int kinds = (table.contains("take") ? 1 : 0) + (table.contains("skip") ? 1 : 0)
        + (table.contains("advance") ? 1 : 0) + (table.contains("quoted") ? 1 : 0);
    if (kinds != 1) {
        load.Error(table.source(), "a step holds one of \"take\", \"skip\", \"advance\" or \"quoted\"");
        return std::nullopt;
    }
    if (table.contains("quoted"))
        return ReadQuotedStep(load, table, fields);
    if (table.contains("advance")) {
        load.CheckKeys(table, { "advance" }, "an advance step");
        step.kind = StepKind::Advance;
        // Up to 1048576 bytes. The value 0 is allowed, so the result is tested for presence and
        // not for being non-zero.
        const auto plus = load.Integer(table, "advance", 0, 1 << 20);
        step.plus = static_cast<Offset>(plus.value_or(0));
        return plus ? std::optional(step) : std::nullopt;
    }
    if (table.contains("skip")) {
        load.CheckKeys(table, { "skip", "plus" }, "a skip step");
        step.kind = StepKind::Skip;
        // A skip without a marker is dropped, but "plus" is read first, so its fault is reported
        // as well. Left out, "plus" is 0.
        const auto marker = load.Marker(table, "skip", true);
        step.from = marker.value_or("");
        step.plus = static_cast<Offset>(load.Integer(table, "plus", 0, 1 << 20).value_or(0));
        return marker ? std::optional(step) : std::nullopt;
    }
    load.CheckKeys(table,
        { "take", "from", "to", "before", "else_from", "else_to", "cut_at", "replace", "strip_blanks", "scope",
            "decode", "strip_tags", "trim" },
        "a take step");
    const auto field = load.String(table, "take", true);
    // Returns before FieldIndex, so a refused name does not enter the page's fields.
    if (field && !IsFieldName(*field)) {
        load.Error(table.get("take")->source(), "a field name is lower-case letters, digits and _");
        return std::nullopt;
    }
    const auto from = load.Marker(table, "from", true);
    const auto to = load.Marker(table, "to", true);
    // All three are read before this test, so a step that lacks both "from" and "to" gets both
    // errors at once.
    if (!field || !from || !to)
        return std::nullopt;
    step.field = FieldIndex(fields, *field);
    step.from = *from;
    step.to = *to;
    // With "before" the step needs a second pair of markers, so both else keys are required.
    // Without it they would have no effect, and giving them is an error.
    if (auto before = load.Marker(table, "before", false)) {
        step.before = *before;
        step.elseFrom = load.Marker(table, "else_from", true).value_or("");
        step.elseTo = load.Marker(table, "else_to", true).value_or("");
    } else if (table.contains("else_from") || table.contains("else_to")) {
        load.Error(table.source(), "\"else_from\" and \"else_to\" need \"before\"");
    }
    step.cutAt = load.Marker(table, "cut_at", false).value_or("");
    step.stripBlanks = load.Boolean(table, "strip_blanks").value_or(false);
    ReadTakeOptions(load, table, options);
    // Taken over only now, after the step's own keys have been laid over the page's defaults.
    step.rowScope = options.rowScope;
    step.decodeEntities = options.decodeEntities;
    step.stripTags = options.stripTags;
    step.trim = options.trim;
    if (const toml::node* replace = table.get("replace")) {
        const toml::array* pairs = replace->as_array();
        const auto isPair = [](const toml::node& n) {
            // Exactly two strings. An empty "replace" array passes the test below and simply
            // replaces nothing.
            return n.is_array() && n.as_array()->size() == 2 && n.as_array()->is_homogeneous(toml::node_type::string);
        };
        if (pairs == nullptr || !std::all_of(pairs->begin(), pairs->end(), isPair)) {
            load.Error(replace->source(), "\"replace\" must be an array of [\"old\", \"new\"] pairs");
            return std::nullopt;
        }
        for (const toml::node& pair : *pairs) {
            // Both texts are converted first, so the lengths are compared in the bytes the
            // replacement will work on. A Chinese character has 2 bytes there: one letter may
            // replace it, another Chinese character may not.
            const auto old = load.Gbk(pair.source(), pair.as_array()->at(0).as_string()->get(), "a replacement");
            const auto with = load.Gbk(pair.source(), pair.as_array()->at(1).as_string()->get(), "a replacement");
            // A replacement shorter than what it replaces always ends: the text shrinks.
            if (old && with && (old->empty() || with->size() >= old->size()))
                load.Error(pair.source(), "a replacement must be shorter than the text it replaces");
            else if (old && with)
                step.replace.emplace_back(*old, *with);
        }
    }
    return step;
}

// The entry template: "{field}" pieces between literal text; "{{" and "}}" are braces.
std::optional<std::vector<EntryPiece>> ReadEntry(
    Loader& load, const toml::node& where, std::string_view text, const std::vector<std::string>& fields)
{
    // Required because other code finds the title between these brackets; a field named title
    // elsewhere in the template is not enough.
    if (text.find(kTitlePlaceholder) == std::string_view::npos) {
        load.Error(where.source(),
            "\"entry\" must hold \xE3\x80\x8E{title}\xE3\x80\x8F (the book actions read the title there)");
        return std::nullopt;
    }
    // A piece is either text with field -1 or empty text with a field's index. A template of
    // 『{title}』{author} gives four: the opening bracket, title, the closing bracket, author.
    std::vector<EntryPiece> pieces;
    std::string literal;
    // Turns the literal gathered so far into a piece. Nothing gathered means no piece and success;
    // false means a character had no GBK form and the error is recorded.
    const auto flush = [&]() -> bool {
        if (literal.empty())
            return true;
        const auto gbk = load.Gbk(where.source(), literal, "\"entry\"");
        if (!gbk)
            return false;
        pieces.push_back(EntryPiece { *gbk, -1 });
        literal.clear();
        return true;
    };
    // Works on the UTF-8 bytes, where "{" and "}" occur only as themselves. In GBK either can be
    // the second byte of a Chinese character, so the text is converted only after it has been
    // split.
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Tested before single braces, so pairs are taken from the left. In "{{{title}}}" the
        // first two give a literal "{", then comes the field, and the last two give a literal "}".
        if ((c == '{' || c == '}') && i + 1 < text.size() && text[i + 1] == c) {
            literal += c;
            ++i;
            continue;
        }
        if (c == '}') {
            load.Error(where.source(), "\"entry\" has a \"}\" without its \"{\" (write \"}}\" for the brace)");
            return std::nullopt;
        }
        if (c != '{') {
            literal += c;
            continue;
        }
        const size_t close = text.find('}', i);
        if (close == std::string_view::npos) {
            load.Error(where.source(), "\"entry\" has a \"{\" without its \"}\" (write \"{{\" for the brace)");
            return std::nullopt;
        }
        const std::string name(text.substr(i + 1, close - i - 1));
        // Looks in the names the steps or rules have given, so those must be read before the
        // template.
        const auto it = std::find(fields.begin(), fields.end(), name);
        if (it == fields.end()) {
            load.Error(where.source(), "\"entry\" names the field \"" + name + "\", which no step takes");
            return std::nullopt;
        }
        // The text before the field has to be stored first, or the pieces would come out in the
        // wrong order.
        if (!flush())
            return std::nullopt;
        pieces.push_back(EntryPiece { {}, static_cast<int>(it - fields.begin()) });
        // Stops on the closing brace; the loop's own step then moves past it.
        i = close;
    }
    // Text after the last field, such as the closing bracket, is still waiting here.
    if (!flush())
        return std::nullopt;
    return pieces;
}

void ReadMissingRule(Loader& load, const toml::table& table, std::string_view key, OnMissing& rule)
{
    // An absent or unknown word leaves `rule` as it was, which in ReadPage is the default of
    // FrameLayout.
    if (auto name = load.String(table, key)) {
        if (auto named = RuleNamed(*name))
            rule = *named;
        else
            load.Error(table.get(key)->source(),
                "\"" + std::string(key) + "\" must be \"\xE6\xB2\xA1\xE6\x9C\x89\", \"empty\" or \"go-on\"");
    }
}

// The keys of the frame that a page of sections has no use for: each section ends at
// its own block end, and a block without rows gives its header lines only.
constexpr std::string_view kFrameKeysBesideSections[]
    = { "region_end", "region_end_missing", "first_row_missing", "first_row_beyond_end" };

// A page's `sections`: several lists in blocks of one page, each table a block marker,
// its end, and the lines written before its rows.
std::vector<Section> ReadSections(Loader& load, const toml::table& page)
{
    std::vector<Section> sections;
    // Called only when the page has the key, so `node` is not null.
    const toml::node* node = page.get("sections");
    const toml::array* array = node->as_array();
    if (array == nullptr || array->empty() || !array->is_homogeneous(toml::node_type::table)) {
        load.Error(node->source(), "\"sections\" must be an array of tables, one a section");
        return sections;
    }
    for (const toml::node& item : *array) {
        const toml::table& table = *item.as_table();
        load.CheckKeys(table, { "header", "from", "to" }, "a section");
        Section section;
        // The empty text only fills the place of a missing marker. Its error makes ReadPage return
        // before any parser is built from it.
        section.from = load.Marker(table, "from", true).value_or("");
        section.to = load.Marker(table, "to", true).value_or("");
        // The header is optional: without it a section has only its rows.
        if (const toml::node* header = table.get("header")) {
            const toml::array* lines = header->as_array();
            if (lines == nullptr || !lines->is_homogeneous(toml::node_type::string)) {
                load.Error(header->source(), "\"header\" must be an array of lines");
                continue;
            }
            for (const toml::node& line : *lines) {
                const std::string& utf8 = line.as_string()->get();
                // Each line is one entry, and a stored list holds one entry a line.
                if (utf8.empty() || utf8.find_first_of("\r\n") != std::string::npos)
                    load.Error(line.source(), "a header line is neither empty nor holds a line break");
                else if (auto text = load.Gbk(line.source(), utf8, "a header line"))
                    section.header.push_back(std::move(*text));
            }
        }
        sections.push_back(std::move(section));
    }
    // These keys are refused instead of ignored, so the author of a site file learns that they
    // have no effect here.
    for (const std::string_view key : kFrameKeysBesideSections)
        if (const toml::node* beside = page.get(key))
            load.Error(beside->source(), "a page with \"sections\" has no \"" + std::string(key) + "\"");
    return sections;
}

// The place of byte `at` of a one-line string value: its column plus the characters
// before it (exact for a string without escapes).
toml::source_region PlaceInside(const toml::node& value, std::string_view text, size_t at)
{
    toml::source_region where = value.source();
    // Cut to the length of the text, since a fault may lie just past its end.
    const std::string_view before = text.substr(0, std::min(at, text.size()));
    // Counts the bytes that are not continuation bytes, which gives characters. For a rule of two
    // Chinese characters, a blank and ".a", the dot is byte 7. The 7 bytes before it are 3
    // characters, so the column moves by 4, the opening quote included.
    const auto characters = std::count_if(
        before.begin(), before.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
    where.begin.column += static_cast<toml::source_index>(1 + characters);
    return where;
}

void RuleFault(Loader& load, const toml::node& where, std::string_view what, std::string_view rule,
    std::string_view ruleText, const SelectorFault& fault)
{
    // `rule` is the whole value, used to find the column, while `ruleText` is the part shown, such
    // as only the selector of a field's rule. The offset counts from 0 and is shown counting from
    // 1.
    load.Error(PlaceInside(where, rule, fault.at),
        std::string(what) + " \"" + std::string(ruleText) + "\" goes wrong at character " + std::to_string(fault.at + 1)
            + ": " + fault.reason);
}

// The fields of an html or json page: `fields = { title = "RULE", ... }`, each rule
// read by `readRule`; the names and rules go to `entry`.
template <typename ReadRule>
bool ReadDocumentFields(Loader& load, const toml::table& table, DocumentEntry& entry, ReadRule&& readRule)
{
    const toml::table* fields = load.Table(table, "fields");
    // Loader::Table is silent about an absent key but reports a wrong type, so only the absent one
    // needs an error here.
    if (fields == nullptr) {
        if (!table.contains("fields"))
            load.Error(table.source(), "missing \"fields\"");
        return false;
    }
    bool ok = true;
    for (const auto& [key, value] : *fields) {
        const std::string name(key.str());
        if (!IsFieldName(name)) {
            load.Error(key.source(), "a field name is lower-case letters, digits and _");
            ok = false;
        } else if (!value.is_string()) {
            load.Error(value.source(), "the rule of \"" + name + "\" must be a string");
            ok = false;
        } else {
            // The call stands to the left of "&&" on purpose: it runs even after an earlier field
            // has failed, so each bad rule gets its own error.
            ok = readRule(name, value, value.as_string()->get()) && ok;
            // Name and rule share a position, and `readRule` adds its compiled form in the same
            // order. After a failed rule the positions no longer agree, which is why the callers
            // build no parser when `ok` is false.
            entry.fieldNames.push_back(name);
            entry.fieldRules.push_back(value.as_string()->get());
        }
    }
    if (entry.fieldNames.size() > kMaxFields) {
        load.Error(fields->source(), "a page takes at most " + std::to_string(kMaxFields) + " fields");
        ok = false;
    }
    return ok;
}

std::optional<std::vector<EntryPiece>> ReadEntry(
    Loader& load, const toml::node& where, std::string_view text, const std::vector<std::string>& fields);

// The entry template and the required fields of an html or json page.
bool ReadDocumentEntry(Loader& load, const toml::table& table, DocumentEntry& entry)
{
    std::optional<std::vector<EntryPiece>> pieces;
    // When the key is missing or no string, `pieces` stays empty and the function goes on to check
    // "required" before it returns false.
    if (auto text = load.String(table, "entry", true))
        pieces = ReadEntry(load, *table.get("entry"), *text, entry.fieldNames);
    if (pieces)
        entry.entry = std::move(*pieces);
    if (const toml::node* required = table.get("required")) {
        const toml::array* names = required->as_array();
        // An empty array is allowed and means that no field is required.
        if (names == nullptr || (!names->empty() && !names->is_homogeneous(toml::node_type::string))) {
            load.Error(required->source(), "\"required\" must be an array of field names");
            return false;
        }
        for (const toml::node& name : *names) {
            const auto it = std::find(entry.fieldNames.begin(), entry.fieldNames.end(), name.as_string()->get());
            if (it == entry.fieldNames.end()) {
                load.Error(name.source(),
                    "\"required\" names the field \"" + name.as_string()->get() + "\", which \"fields\" does not give");
                return false;
            }
            // Stored as an index into fieldNames, the same numbering that the entry pieces use.
            entry.required.push_back(static_cast<int>(it - entry.fieldNames.begin()));
        }
    }
    return pieces.has_value();
}

PageParser ReadHtmlPage(Loader& load, const toml::table& table, std::string_view where)
{
    // Html pages have their own key set, so a marker key such as "row" is reported as unknown
    // here.
    load.CheckKeys(table, { "kind", "items", "fields", "required", "entry" }, std::string(where) + " of kind html");
    PageParser parser;
    std::optional<CompiledSelector> items;
    if (auto text = load.String(table, "items", true)) {
        SelectorFault fault;
        // A fault leaves `items` empty and does not end the reading, so the fields below are still
        // checked.
        items = CompiledSelector::Compile(*text, fault);
        if (!items)
            RuleFault(load, *table.get("items"), "the selector", *text, *text, fault);
    }
    DocumentEntry entry;
    std::vector<HtmlField> fields;
    const bool fieldsOk = ReadDocumentFields(
        load, table, entry, [&](const std::string& name, const toml::node& value, const std::string& rule) {
            const auto [selector, attribute] = SplitFieldRule(rule);
            HtmlField field;
            field.attribute = std::string(attribute);
            const auto isAttributeName = [](std::string_view a) { return IsAsciiWord(a, "-_:"); };
            // Only a rule with an "@" is checked for its attribute name, which may hold letters,
            // digits, "-", "_" and ":".
            if (rule.find('@') != std::string::npos && !attribute.empty() && !isAttributeName(attribute)) {
                load.Error(value.source(), "\"" + name + "\": \"" + std::string(attribute) + "\" is no attribute name");
                return false;
            }
            if (!attribute.empty() && selector.empty()) {
                fields.push_back(std::move(field)); // the item's own attribute
                return true;
            }
            SelectorFault fault;
            field.selector = CompiledSelector::Compile(selector, fault);
            if (!field.selector) {
                RuleFault(load, value, "the selector of \"" + name + "\"", rule, selector, fault);
                return false;
            }
            for (char& c : field.attribute)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            fields.push_back(std::move(field));
            return true;
        });
    // The entry is read only when all fields are good. Otherwise the template would draw further
    // errors about names that a failed rule had left out.
    const bool entryOk = fieldsOk && ReadDocumentEntry(load, table, entry);
    // With any fault the parser is returned empty. Its error is recorded, so the empty parser
    // reaches no finished Site.
    if (items && fieldsOk && entryOk)
        parser.document
            = std::make_shared<const HtmlPageParser>(std::move(entry), std::move(*items), std::move(fields));
    return parser;
}

PageParser ReadJsonPage(Loader& load, const toml::table& table, std::string_view where)
{
    // Same course as ReadHtmlPage, with paths in place of selectors and the extra key "jsonp".
    load.CheckKeys(
        table, { "kind", "items", "fields", "required", "entry", "jsonp" }, std::string(where) + " of kind json");
    PageParser parser;
    std::optional<JsonPath> items;
    if (auto text = load.String(table, "items", true)) {
        SelectorFault fault;
        items = JsonPath::Parse(*text, fault);
        if (!items)
            RuleFault(load, *table.get("items"), "the path", *text, *text, fault);
    }
    // Read before the fields, so a wrong type is reported even if they fail. It is handed on to
    // the page parser; without the key it is false.
    const bool jsonp = load.Boolean(table, "jsonp").value_or(false);
    DocumentEntry entry;
    std::vector<JsonPath> fields;
    const bool fieldsOk = ReadDocumentFields(
        load, table, entry, [&](const std::string& name, const toml::node& value, const std::string& rule) {
            SelectorFault fault;
            std::optional<JsonPath> path = JsonPath::Parse(rule, fault);
            if (!path) {
                RuleFault(load, value, "the path of \"" + name + "\"", rule, rule, fault);
                return false;
            }
            // Added only on success, so as long as no field fails, a path and its name keep the
            // same position.
            fields.push_back(std::move(*path));
            return true;
        });
    const bool entryOk = fieldsOk && ReadDocumentEntry(load, table, entry);
    // As for html pages, all parts must be good before they are moved into the shared parser.
    if (items && fieldsOk && entryOk)
        parser.document
            = std::make_shared<const JsonPageParser>(std::move(entry), std::move(*items), std::move(fields), jsonp);
    return parser;
}

PageParser ReadPage(Loader& load, const toml::table& table, std::string_view where)
{
    // Html and json pages leave here, before the key check below, because they allow other keys. A
    // page without "kind" is read as "markers".
    if (auto kind = load.String(table, "kind")) {
        if (*kind == "html")
            return ReadHtmlPage(load, table, where);
        if (*kind == "json")
            return ReadJsonPage(load, table, where);
        if (*kind != "markers") {
            load.Error(table.get("kind")->source(), "\"kind\" must be \"markers\", \"html\" or \"json\"");
            return {};
        }
    }
    load.CheckKeys(table,
        { "form", "start", "anchor", "region_end", "row", "anchor_missing", "region_end_missing", "first_row_missing",
            "first_row_beyond_end", "steps", "entry", "scope", "decode", "strip_tags", "trim", "kind", "sections" },
        where);
    PageParser parser;
    if (auto form = load.String(table, "form")) {
        parser.form = FindForm(*form);
        if (parser.form == nullptr)
            load.Error(table.get("form")->source(), "no built-in form \"" + *form + "\"");
        // A form does the whole reading in code, so keys that describe rows or entries would have
        // no effect and are refused.
        for (const auto key : { "anchor", "region_end", "row", "steps", "entry", "sections" })
            if (table.contains(key))
                load.Error(table.get(key)->source(), "a page with a \"form\" has no \"" + std::string(key) + "\"");
        return parser;
    }
    FrameLayout layout;
    // The bound 1 << 30 is 1073741824, which still fits a signed 32-bit number.
    layout.start = static_cast<Offset>(load.Integer(table, "start", 0, 1 << 30).value_or(0));
    // The frame markers are kept as strings of their own and given to StepParser beside `layout`,
    // which carries only the start and the four rules for missing parts.
    const std::string anchor = load.Marker(table, "anchor", false).value_or("");
    const std::string regionEnd = load.Marker(table, "region_end", false).value_or("");
    const std::optional<std::string> row = load.Marker(table, "row", true);
    ReadMissingRule(load, table, "anchor_missing", layout.anchorMissing);
    ReadMissingRule(load, table, "region_end_missing", layout.regionEndMissing);
    ReadMissingRule(load, table, "first_row_missing", layout.firstRowMissing);
    ReadMissingRule(load, table, "first_row_beyond_end", layout.firstRowBeyondEnd);
    // Filled before the steps are read, as each step takes these values as its defaults.
    TakeOptions options;
    ReadTakeOptions(load, table, options);
    std::vector<Step> steps;
    std::vector<std::string> fields;
    const toml::node* stepsNode = table.get("steps");
    if (stepsNode == nullptr) {
        load.Error(table.source(), "missing \"steps\"");
    } else if (!stepsNode->is_array() || !stepsNode->as_array()->is_homogeneous(toml::node_type::table)) {
        load.Error(stepsNode->source(), "\"steps\" must be an array of tables");
    } else {
        // A step with a fault is left out and the next one still read. Its error stops the parser
        // from being built, so the shortened list is never run.
        for (const toml::node& item : *stepsNode->as_array())
            if (auto step = ReadStep(load, *item.as_table(), options, fields))
                steps.push_back(std::move(*step));
    }
    // `stepsNode` is not null when this fails, because only steps add names to `fields`.
    if (fields.size() > kMaxFields)
        load.Error(stepsNode->source(), "a page takes at most " + std::to_string(kMaxFields) + " fields");
    std::optional<std::vector<EntryPiece>> entry;
    // Has to follow the steps, since they make the list of names the template may use.
    if (auto text = load.String(table, "entry", true))
        entry = ReadEntry(load, *table.get("entry"), *text, fields);
    std::vector<Section> sections;
    if (table.contains("sections"))
        sections = ReadSections(load, table);
    // `load.errors` holds the faults of the whole file so far, so an earlier one in [site] also
    // leaves this parser empty. That costs nothing, as no Site is returned then.
    if (!row || !entry || !load.errors.empty())
        return parser;
    parser.steps = std::make_shared<const StepParser>(
        layout, anchor, regionEnd, *row, std::move(steps), std::move(*entry), std::move(fields), std::move(sections));
    return parser;
}

// The pages a list can name: [pages.NAME], each a [page] of its own.
NamedPages ReadNamedPages(Loader& load, const toml::table& root)
{
    NamedPages pages;
    const toml::table* table = load.Table(root, "pages");
    // A file without named pages is normal and gives an empty list; a "pages" of the wrong type
    // has been reported by Loader::Table.
    if (table == nullptr)
        return pages;
    // Each page is read even if no list picks it, so faults in an unused page count too. The text
    // made for `where` appears in messages about unknown keys.
    for (const auto& [key, value] : *table) {
        const std::string name(key.str());
        if (!value.is_table())
            load.Error(value.source(), "[pages." + name + "] must be a table");
        else
            pages.emplace_back(name, ReadPage(load, *value.as_table(), "[pages." + name + "]"));
    }
    return pages;
}

// Every list's host setting is one the site declares.
void CheckListHosts(Loader& load, const toml::table& root, const Site& site)
{
    // Looks in site.hosts, which by now holds the base site's pairs, the one from "default_host"
    // and those of [hosts]. Run any earlier, it would miss some of them.
    const auto declared = [&site](const std::string& name) {
        return std::any_of(site.hosts.begin(), site.hosts.end(), [&name](const auto& h) { return h.first == name; });
    };
    if (!site.hostSetting.empty() && !declared(site.hostSetting))
        load.Error(root.source(), "the host setting " + site.hostSetting + " has no default (\"default_host\")");
    // A list without a host setting of its own uses the site's, which the test above covers. Both
    // errors point to the start of the file, as a ListSource does not keep its place.
    for (const ListSource& list : site.sources)
        if (!list.hostSetting.empty() && !declared(list.hostSetting))
            load.Error(
                root.source(), "a list uses the host setting " + list.hostSetting + ", which [hosts] does not declare");
}

// A key names the site on the command line, where a number names a site by its page.
void CheckKey(Loader& load, const toml::source_region& where, std::string_view key)
{
    // An empty key is caught here, so the digits test below, which would be true for empty text,
    // is not reached. "520" is refused as a number, while "520b" passes.
    if (key.size() > kMaxKeyLength || !IsAsciiWord(key, "_-") || SameSiteKey(key, "all"))
        load.Error(where, "\"key\" must be 1 to 32 of A-Z a-z 0-9 _ - and not \"all\"");
    else if (std::all_of(key.begin(), key.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        load.Error(where, "\"key\" must not be digits only: a number names a site by its page");
}

} // namespace

bool IsSafeFileName(std::string_view name)
{
    // These names stand for no entry or for a directory itself, so they could not name a stored
    // file or folder of their own.
    if (name.empty() || name == "." || name == "..")
        return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        // The cast is needed for GBK names: their bytes above 127 may be negative as plain chars
        // and would then pass for control characters below 32.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 32 || byte == 127 || c == '/' || c == '\\';
    });
}

SiteFileResult LoadSiteFile(std::string_view text, const std::string& origin, const BaseSiteLookup& findBase)
{
    toml::table root;
    // toml++ reports a syntax fault by exception and gives no tree, so this is the single error of
    // such a file, in the same form as the others. The result then has neither key nor places.
    try {
        root = toml::parse(text, origin);
    } catch (const toml::parse_error& e) {
        Loader load(origin);
        load.Error(e.source(), std::string(e.description()));
        SiteFileResult result;
        result.errors = std::move(load.errors);
        return result;
    }
    return LoadSiteTree(root, origin, findBase);
}

// The base site is looked up by key: with one found, the file only changes a copy of it; without
// one, the file must give the page and the lists itself.
SiteFileResult LoadSiteTree(const toml::table& root, const std::string& origin, const BaseSiteLookup& findBase)
{
    Loader load(origin);
    SiteFileResult result;
    load.CheckKeys(root, { "site", "hosts", "list", "lists", "page", "pages" }, "the file");
    const toml::table* siteTable = load.Table(root, "site");
    // Without this table there is no key and nothing to check the rest against, so this is the one
    // fault that ends the walk early.
    if (siteTable == nullptr) {
        load.Error(root.source(), "missing [site]");
        result.errors = std::move(load.errors);
        return result;
    }
    Site site;
    const std::optional<std::string> key = load.String(*siteTable, "key", true);
    if (key) {
        CheckKey(load, siteTable->get("key")->source(), *key);
        load.Place("key", siteTable->get("key")->source());
    }
    // Set even when the file turns out faulty, so the caller can still tell which site it was
    // meant for.
    result.key = key.value_or("");
    // An empty `findBase` is allowed and means that no base sites are known.
    const Site* base = key && findBase ? findBase(*key) : nullptr;
    if (base != nullptr)
        site = *base; // a mend keeps the key as the site spells it
    else
        site.key = key.value_or("");
    site.source = origin;
    // The last argument makes caption and host required for a new site only.
    ReadSiteTable(load, *siteTable, site, base == nullptr);
    if (const toml::table* hosts = load.Table(root, "hosts"))
        ReadHostsTable(load, *hosts, site);
    // A [page] replaces the base site's parser as a whole; its keys are not merged with the old
    // ones.
    if (const toml::table* page = load.Table(root, "page"))
        site.pageParser = ReadPage(load, *page, "[page]");
    else if (base == nullptr)
        load.Error(root.source(), "missing [page]");
    // Has to come before ReadLists, where a list copies the parser it names.
    const NamedPages pages = ReadNamedPages(load, root);
    // A file for a known site may leave the lists out and keeps the copied ones, names and sources
    // alike.
    const bool hasLists = root.contains("list") || root.contains("lists");
    if (hasLists)
        ReadLists(load, root, pages, site);
    else if (base == nullptr)
        load.Error(root.source(), "missing the lists ([[list]] or [lists])");
    CheckListHosts(load, root, site);
    // Tested before the errors are moved out below; after the move this test would say nothing.
    if (load.errors.empty())
        result.site = std::move(site);
    result.errors = std::move(load.errors);
    result.places = std::move(load.places);
    return result;
}

std::string SiteFileResult::PlaceOf(std::string_view what) const
{
    // Tries the name asked for, then "key", and last the start of the file. If "splitter" was not
    // given in the file, a clash over it is thus placed at the key's line.
    for (const std::string_view name : { what, std::string_view("key") })
        for (const auto& [placed, where] : places)
            if (placed == name)
                return where;
    return "1:1";
}

} // namespace shuhai
