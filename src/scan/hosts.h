// Host settings: every host the program talks to, with a default and optional
// overrides from a file of lines "HostName=value". The sites declare their own; the
// program's own table holds the hosts of no site.
#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace shuhai {

class HostsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A host name or address, optionally with ":port"; nothing that could change the rest
// of an address (no "/", "@", "?", blanks).
bool IsHostValue(std::string_view value);

// Host settings by name, in a fixed order.
using HostSettings = std::vector<std::pair<std::string, std::string>>;

// The hosts that belong to no site: the forum and promoted-book pages (the first
// kHostsBeforeSites, listed before the sites' hosts), the search engines and the shop.
const HostSettings& ProgramHosts();
inline constexpr size_t kHostsBeforeSites = 2;

// How politely every host is fetched, when the hosts file says so (MaxPerHost=,
// MinIntervalMs=); unset values leave each site's own.
struct PaceOverrides {
    std::optional<int> maxPerHost; // fetches at a time, 1 to 16
    std::optional<int> minIntervalMs; // between the starts of two fetches, 0 to 600000
};

// How followed books are told of, when the hosts file says so: RiseAtLeast= (places a
// book must climb, 1 to 1000) and NotifyCommand= (a command line handed each event).
struct NoticeSettings {
    std::optional<int> riseAtLeast;
    std::string notifyCommand;
};

class HostTable {
public:
    // Every setting at its default.
    explicit HostTable(HostSettings defaults);

    // The value of a setting; throws HostsError for a name that is not a setting.
    const std::string& Get(std::string_view name) const;

    // Applies "Name=value" lines (value = host or host:port, a number for MaxPerHost,
    // MinIntervalMs and RiseAtLeast, a command line for NotifyCommand, an absolute path
    // of a file for CaFile; "#" starts a comment).
    // `origin` names the source in errors. Throws HostsError naming the bad line. A
    // setting no site declares (its site file may have been skipped) is passed over
    // with a warning naming its line.
    void Override(std::string_view text, const std::string& origin);
    void OverrideFromFile(const std::string& path);

    // Name and value of every setting, in a fixed order.
    HostSettings All() const { return settings_; }

    const PaceOverrides& Pace() const { return pace_; }
    const NoticeSettings& Notices() const { return notices_; }

    // "origin:line: ..." for every line the overrides passed over.
    const std::vector<std::string>& Warnings() const { return warnings_; }

    // A PEM file of authorities that HTTPS trusts instead of the system's store (CaFile=),
    // for a private authority; empty: the system's store.
    const std::string& CaFile() const { return caFile_; }

private:
    HostSettings settings_;
    PaceOverrides pace_;
    NoticeSettings notices_;
    std::vector<std::string> warnings_;
    std::string caFile_;
};

// `defaults`, then DataRoot + "hosts.ini" when present, then `extraFile` when not
// empty. Throws HostsError.
HostTable LoadHosts(HostSettings defaults, const std::string& dataRoot, const std::string& extraFile);

} // namespace shuhai
