// Reading a site's cookie file into the lines of the client's cookie store.
#include "scan/cookie_file.h"

#include <algorithm>
#include <vector>

#include <sys/stat.h>

#include "scan/files.h"

namespace shuhai {
namespace {

// A cookie file holds a few logins; anything far larger is not one.
constexpr size_t kMaxCookieFileBytes = 1 << 20;

// The result is a view into the same characters, so it lives only as long as the text it was cut
// from.
std::string_view Trim(std::string_view s)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// The cast keeps UTF-8 bytes, negative where char is signed, from counting as control bytes. Tab
// and LF do count, since either would break up a Netscape line.
bool HasControlByte(std::string_view s)
{
    return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// A Netscape line: domain, subdomains flag, path, secure flag, expiry, name, value.
bool IsNetscapeLine(std::string_view line)
{
    // Splits at each tab and keeps empty pieces, so six tabs make seven fields even when the value
    // after the last one is empty.
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (size_t tab = line.find('\t'); tab != std::string_view::npos; tab = line.find('\t', start)) {
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    fields.push_back(line.substr(start));
    const auto isFlag = [](std::string_view f) { return f == "TRUE" || f == "FALSE"; };
    // Domain and name must not be empty, and the flags must be in capitals; the value may be
    // empty, and path and expiry are not checked.
    return fields.size() == 7 && !fields[0].empty() && isFlag(fields[1]) && isFlag(fields[3]) && !fields[5].empty()
        && !HasControlByte(fields[5]) && !HasControlByte(fields[6]);
}

// The pairs of a "name=value; name=value" line as Netscape lines for `host` alone;
// false when one of them is not a cookie.
bool CookieLineToNetscape(std::string_view line, std::string_view host, std::string& lines)
{
    // Setting bit 0x20 makes ASCII capitals small and leaves ':' (0x3A) as it is, so "Cookie: a=1"
    // matches and leaves "a=1".
    if (line.size() >= 7
        && std::equal(line.begin(), line.begin() + 7, "cookie:", [](char a, char b) { return (a | 0x20) == b; }))
        line = Trim(line.substr(7)); // pasted with the header's name
    while (!line.empty()) {
        const size_t end = line.find(';');
        const std::string_view pair = Trim(line.substr(0, end));
        line = end == std::string_view::npos ? std::string_view() : line.substr(end + 1);
        if (pair.empty())
            continue;
        // Only the first '=' separates, so "a=b=c" has the name "a" and the value "b=c".
        const size_t eq = pair.find('=');
        const std::string_view name = Trim(pair.substr(0, eq));
        const std::string_view value = eq == std::string_view::npos ? std::string_view() : Trim(pair.substr(eq + 1));
        // Pairs before the bad one are already in `lines` by now, so the caller must drop them on
        // false.
        if (eq == std::string_view::npos || name.empty() || HasControlByte(name) || HasControlByte(value))
            return false;
        // FALSE keeps the cookie from subdomains, "/" covers every path, and expiry 0 marks a
        // session cookie. For a host "h", "sid=7; t=" adds one line ending in "sid", tab, "7" and
        // one ending in "t", tab and an empty value.
        lines += std::string(host) + "\tFALSE\t/\tFALSE\t0\t" + std::string(name) + "\t" + std::string(value) + "\n";
    }
    return true;
}

std::string LineError(const std::string& path, int number)
{
    return path + ":" + std::to_string(number)
        + ": not a cookie (write one line name=value; name=value, or a Netscape cookie file)";
}

} // namespace

std::string CookieFilePath(const std::string& dataRoot, std::string_view siteKey)
{
    // Nothing is put between the two, so dataRoot must end in a slash.
    return dataRoot + "cookies/" + std::string(siteKey) + ".txt";
}

// Reads line by line and collects into a local string that is handed over only at the end, so a
// result with an error holds no lines. A warning, in contrast, can stand beside either lines or an
// error.
SiteCookies ReadCookieFile(const std::string& path, std::string_view host)
{
    SiteCookies cookies;
    struct stat st { };
    if (::stat(path.c_str(), &st) != 0)
        return cookies;
    std::string text;
    try {
        text = ReadRegularFile(path, kMaxCookieFileBytes);
    } catch (const FileError& e) {
        cookies.error = e.what();
        return cookies;
    }
    // One permission bit for group or others is enough: 0640 & 0077 is 0040 and warns, 0600 gives
    // 0 and does not. The cookies are still used.
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        cookies.warning = path + " holds a login and others may read it: chmod 600 it";
    std::string_view rest = text;
    // A UTF-8 byte order mark would otherwise become part of the first cookie name or domain.
    if (rest.starts_with("\xEF\xBB\xBF"))
        rest.remove_prefix(3);
    int number = 0;
    int plainLines = 0;
    bool netscape = false;
    std::string lines;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        const std::string_view raw = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        // Counts blank and comment lines too, so an error names the line an editor shows.
        ++number;
        // Only the CR of a CR LF goes. Trimming a Netscape line would also take the tab before an
        // empty value and leave six fields.
        const std::string_view line = raw.ends_with('\r') ? raw.substr(0, raw.size() - 1) : raw;
        // "#HttpOnly_" begins a real cookie line in the Netscape format, so it must not be skipped
        // as a comment.
        if (Trim(line).empty() || (line.starts_with('#') && !line.starts_with("#HttpOnly_")))
            continue;
        // One tab anywhere settles the form: such a line must have seven proper fields and is not
        // tried as name=value pairs.
        if (line.find('\t') != std::string_view::npos) {
            netscape = true;
            if (!IsNetscapeLine(line)) {
                cookies.error = LineError(path, number);
                return cookies;
            }
            lines += std::string(line) + "\n";
        } else if (++plainLines > 1 || !CookieLineToNetscape(Trim(line), host, lines)) {
            cookies.error = LineError(path, number);
            return cookies;
        }
    }
    // Checked after the loop because the two forms may come in either order.
    if (netscape && plainLines > 0) {
        cookies.error = path + ": holds both a name=value line and Netscape cookie-file lines";
        return cookies;
    }
    cookies.lines = std::move(lines);
    return cookies;
}

} // namespace shuhai
