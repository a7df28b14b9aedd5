// The cookies a user pastes for a site, kept in the data folder rather than in a site
// file: one "name=value; ..." line as a browser shows its Cookie header, or a cookie
// file in the common Netscape format.
#pragma once

#include <string>
#include <string_view>

namespace shuhai {

// DataRoot + "cookies/" + key + ".txt".
std::string CookieFilePath(const std::string& dataRoot, std::string_view siteKey);

struct SiteCookies {
    std::string lines; // Netscape cookie-file lines, for FetchRequest::cookies; empty: no cookies
    std::string warning; // set when others may read the file
    std::string error; // why the file cannot be used; it never quotes a cookie
};

// The cookies of the file at `path` (none when there is no file). The one-line form
// belongs to `host` alone; a Netscape file says for itself where each cookie goes.
SiteCookies ReadCookieFile(const std::string& path, std::string_view host);

} // namespace shuhai
