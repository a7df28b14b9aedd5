// Fuzz target of the html and json page kinds (SHUHAI_FUZZ_KIND): any page gives entries
// of one line each, or the single "没有", through the same entry as shuhai-cli parse.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "sites/refresh.h"
#include "sites/site_file.h"

namespace {

// Goes in front of either page table below. It declares a single list, so 0 is the only list index
// the target can pass to ParseBody.
constexpr std::string_view kHead = R"([site]
key = "fuzz"
caption = "模糊"
host = "HostFuzz"
default_host = "fuzz.invalid"
encoding = "utf8"

[lists]
names = ["list"]
path = "/rank/"
)";

// Only the title is required, so rows lacking an author, cover or id still reach the entry
// template. The selectors mix alternatives, child and sibling steps, :not, :nth-child and
// attribute tests.
constexpr std::string_view kHtml = R"toml(
[page]
kind = "html"
items = "ul > li:not(.ad), table tr:nth-child(n+2)"
fields = { title = "h4 > a, td:first-child", url = "a @href", author = "[class^=au] + span ~ i", cover = "img @src", id = "@data-id" }
required = ["title"]
entry = "『{title}』 作者:【{author}】 {url} {cover} {id}"
)toml";

constexpr std::string_view kJson = R"toml(
[page]
kind = "json"
jsonp = true
items = "data.*"
fields = { title = "bookName", author = "author.name", words = "stats[0]", all = "*" }
required = ["title"]
entry = "『{title}』 作者:【{author}】 {words} {all}"
)toml";

const shuhai::Site& FuzzSite()
{
    // Built on the first input and kept for the process, so later inputs spend their time on
    // parsing pages, not on loading the site.
    static const shuhai::Site site = [] {
        const std::string page(std::string_view(SHUHAI_FUZZ_KIND) == "html" ? kHtml : kJson);
        shuhai::SiteFileResult result = shuhai::LoadSiteFile(std::string(kHead) + page, "fuzz.toml");
        // Must come before the dereference below: a mistake in the constants then aborts with a
        // message instead of reading an empty optional.
        FUZZ_CHECK(result.site.has_value());
        return std::move(*result.site);
    }();
    return site;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace shuhai;
    const std::string page(reinterpret_cast<const char*>(data), size);
    const BookList entries = ParseBody(FuzzSite(), 0, page, "http://fuzz.invalid/rank/");
    FUZZ_CHECK(!entries.empty());
    for (const std::string& entry : entries) {
        // A stored list ends an entry at CR or LF, so an entry holding either would come back as
        // two.
        FUZZ_CHECK(entry.find_first_of("\r\n") == std::string::npos);
        if (entry == kNoneEntry)
            FUZZ_CHECK(entries.size() == 1);
    }
    return 0;
}
