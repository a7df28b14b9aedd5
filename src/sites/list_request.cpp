// Building a list's request from its site's description.
#include "sites/list_request.h"

#include "scan/cookie_file.h"
#include "scan/scan.h"
#include "sites/refresh.h"

namespace shuhai {

ListRequest MakeListRequest(const Site& site, int index, const HostTable& hosts, const std::string& dataRoot, int page)
{
    // These are the options for this one list; each one left unset takes the default given below,
    // such as GET for the method.
    const RequestOptions options = site.requestOptions(index);
    ListRequest made;
    FetchRequest& request = made.request;
    request.url = site.address(index, hosts, page);
    request.method = options.method.value_or(HttpMethod::Get);
    request.body = options.body.value_or("");
    // A list whose page number travels in the body is paged here; the address gets its number from
    // site.address above.
    ReplaceAll(request.body, kPagePlaceholder, std::to_string(page));
    request.contentType = options.contentType.value_or("");
    request.compressed = options.compressed.value_or(false);
    request.headers = options.headers;
    request.caFile = hosts.CaFile();
    const std::string host = ListHost(site, index, hosts);
    // The port is cut off before cookies are matched: "host:8080" becomes "host", and without a
    // colon find gives npos, which keeps the whole name.
    SiteCookies cookies = ReadCookieFile(CookieFilePath(dataRoot, site.key), host.substr(0, host.find(':')));
    request.cookies = std::move(cookies.lines);
    made.warning = std::move(cookies.warning);
    // The request is filled in even when the cookie file fails, so the caller must look at `error`
    // before sending it.
    made.error = std::move(cookies.error);
    return made;
}

} // namespace shuhai
