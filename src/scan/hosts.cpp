// Host settings with their defaults and the override file.
#include "scan/hosts.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "scan/encoding.h"
#include "scan/files.h"

namespace shuhai {
namespace {

// The result is a view into the same text, so it lives no longer than that text.
std::string_view Trim(std::string_view s)
{
    // The cast matters for bytes above 0x7F, such as UTF-8 text: isspace is undefined for negative
    // values.
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// MaxPerHost= and MinIntervalMs=: whole numbers within their bounds. False for any
// other name.
bool ReadPaceSetting(std::string_view name, std::string_view value, PaceOverrides& pace, const std::string& where)
{
    struct Number {
        std::string_view name;
        // A pointer to member lets one loop check and store both settings.
        std::optional<int> PaceOverrides::*field;
        int min;
        int max;
    };
    static constexpr Number numbers[] = {
        { "MaxPerHost", &PaceOverrides::maxPerHost, 1, 16 },
        { "MinIntervalMs", &PaceOverrides::minIntervalMs, 0, 600000 },
    };
    for (const Number& number : numbers) {
        if (name != number.name)
            continue;
        int n = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
        // The whole value must be the number: "8x" stops before its end, an empty value or one too
        // big for int gives an error, and "-1" parses but falls below the minimum.
        if (error != std::errc() || end != value.data() + value.size() || n < number.min || n > number.max)
            throw HostsError(where + "\"" + std::string(value) + "\" is not a number from " + std::to_string(number.min)
                + " to " + std::to_string(number.max));
        pace.*number.field = n;
        return true;
    }
    return false;
}

// RiseAtLeast= and NotifyCommand=; false for any other name.
bool ReadNoticeSetting(std::string_view name, std::string_view value, NoticeSettings& notices, const std::string& where)
{
    if (name == "NotifyCommand") {
        // Taken as it stands, unchecked; an empty value clears a command set earlier.
        notices.notifyCommand = std::string(value);
        return true;
    }
    if (name != "RiseAtLeast")
        return false;
    int n = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (error != std::errc() || end != value.data() + value.size() || n < 1 || n > 1000)
        throw HostsError(where + "\"" + std::string(value) + "\" is not a number from 1 to 1000");
    notices.riseAtLeast = n;
    return true;
}

// A hosts file is a few dozen short lines; anything far larger is not one.
constexpr size_t kMaxHostsFileBytes = 1 << 20;
} // namespace

bool IsHostValue(std::string_view v)
{
    const size_t colon = v.find(':');
    // Without a colon, substr takes the whole value. With several, the rest after the first lands
    // in the port and fails the digit test, so a bare IPv6 address is refused.
    const std::string_view host = v.substr(0, colon);
    if (host.empty() || host.front() == '.' || host.front() == '-')
        return false;
    if (!std::all_of(host.begin(), host.end(),
            [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-'; }))
        return false;
    if (colon == std::string_view::npos)
        return true;
    const std::string_view port = v.substr(colon + 1);
    // The order counts: length and digits are tested first, so stoi can neither throw nor
    // overflow. "65536" passes those tests and fails the last; "0" fails the one before.
    return !port.empty() && port.size() <= 5
        && std::all_of(port.begin(), port.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })
        && std::stoi(std::string(port)) > 0 && std::stoi(std::string(port)) <= 65535;
}

const HostSettings& ProgramHosts()
{
    // The tool's own pages live under the reserved .invalid domain until a real host
    // is configured.
    static const HostSettings hosts = {
        { "HostForum", "forum.shuhai.invalid" },
        { "HostPromotedBook", "book.shuhai.invalid" },
        { "HostDwwxSearch", "so.book.duowan.com" },
        { "HostFeiku", "www.feiku.com" },
        { "HostJoyo", "www.joyo.com" },
        { "HostDangdang", "search.dangdang.com" },
    };
    return hosts;
}

HostTable::HostTable(HostSettings defaults)
    : settings_(std::move(defaults))
{
}

const std::string& HostTable::Get(std::string_view name) const
{
    // Bound by reference, since the returned value must be the table's own string and not a loop
    // copy.
    for (const auto& [n, v] : settings_)
        if (n == name)
            return v;
    throw HostsError("unknown host setting " + std::string(name));
}

// Lines take effect one by one: a later line for the same name wins, and when a bad line throws,
// the settings before it stay applied.
void HostTable::Override(std::string_view text, const std::string& origin)
{
    int lineNumber = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Counted before blank and comment lines are skipped, so messages give the line's true
        // place in the file.
        ++lineNumber;
        // A "#" cuts the line wherever it stands, inside a value too, so a NotifyCommand cannot
        // contain one.
        if (const size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        // Also drops the CR that a CR LF line break leaves at the end.
        line = Trim(line);
        if (line.empty())
            continue;
        const auto where = origin + ":" + std::to_string(lineNumber) + ": ";
        // Only the first "=" divides the line; later ones stay in the value, as a command line may
        // need.
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            throw HostsError(where + "expected HostName=value, got " + QuotedForMessage(line));
        const std::string_view name = Trim(line.substr(0, eq));
        const std::string_view value = Trim(line.substr(eq + 1));
        // These names are tried before the host settings, so a host setting of the same name could
        // not be overridden.
        if (ReadPaceSetting(name, value, pace_, where) || ReadNoticeSetting(name, value, notices_, where))
            continue;
        if (name == "CaFile") {
            // An empty value fails here too, so a later file cannot switch back to the system's
            // store.
            if (!value.starts_with('/') || !FileExists(std::string(value)))
                throw HostsError(
                    where + "CaFile= must name an existing file by its absolute path, not " + QuotedForMessage(value));
            caFile_ = std::string(value);
            continue;
        }
        auto it = std::find_if(settings_.begin(), settings_.end(), [&](const auto& s) { return s.first == name; });
        // The value of an unknown name is not checked, as the line has no effect beyond its
        // warning.
        if (it == settings_.end()) {
            warnings_.push_back(where + "unknown host setting " + QuotedForMessage(name) + ", passed over");
            continue;
        }
        // An empty value is refused as well, so an override can replace a host but not blank it.
        if (!IsHostValue(value))
            throw HostsError(where + QuotedForMessage(value) + " is not a host or host:port");
        it->second = std::string(value);
    }
}

void HostTable::OverrideFromFile(const std::string& path)
{
    std::string text;
    try {
        text = ReadRegularFile(path, kMaxHostsFileBytes);
    } catch (const FileError& e) {
        // Turned into a HostsError so that callers have one type to catch for unreadable files and
        // bad lines alike.
        throw HostsError(e.what());
    }
    // Some editors start a UTF-8 file with a byte order mark.
    std::string_view lines = text;
    // Left in place, the mark would become part of the first line: a setting's name would no
    // longer match, and a comment line would fail for want of "=".
    if (lines.starts_with("\xEF\xBB\xBF"))
        lines.remove_prefix(3);
    Override(lines, path);
}

HostTable LoadHosts(HostSettings defaults, const std::string& dataRoot, const std::string& extraFile)
{
    HostTable hosts(std::move(defaults));
    // The name is appended directly, so dataRoot must end in a separator. This file may be absent.
    if (const std::string ini = dataRoot + "hosts.ini"; FileExists(ini))
        hosts.OverrideFromFile(ini);
    // Applied last, so its lines win over hosts.ini. A file named here must exist: there is no
    // test first, and a failed read throws.
    if (!extraFile.empty())
        hosts.OverrideFromFile(extraFile);
    return hosts;
}

} // namespace shuhai
