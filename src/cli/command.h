// The verbs of shuhai-cli: one small source file a verb, all listed in one table.
#pragma once

#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "scan/entry.h"
#include "scan/hosts.h"
#include "sites/site.h"

namespace shuhai::cli {

// A usage or input error: one line on stderr, exit status 2. Output goes straight to
// stdout in large blocks, and every verb writes only after its last step that can fail,
// so an error leaves stdout empty; a failed write of the output is an error too.
class CliError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr int kExitError = 2;

class CliHistory;

struct Context {
    std::string dataRoot {};
    std::string hostsFile {};
    std::string demoHosts {}; // "Name=value" lines of the sample server, applied last
    bool raw = false; // GBK with CR LF instead of UTF-8 lines
    std::vector<std::string> args {}; // the verb's own arguments
    std::ostream& out;
    std::ostream& err;
    const CliHistory* history = nullptr; // records every list a verb stores

    HostTable Hosts() const;
    // args[i] or a CliError naming what is missing.
    const std::string& Arg(size_t i, const char* what) const;
    void ExpectArgs(size_t count) const;
    // Writes entries or names, one a line, in the form `raw` selects.
    void PrintLines(const BookList& lines) const;
};

struct Command {
    const char* name;
    const char* usage; // arguments after the verb
    const char* summary;
    int (*run)(Context&);
};

// Every verb, in the order of the help text.
const std::vector<Command>& Commands();

// Shared argument parsing of the verbs.
const Site& SiteArg(const Context& ctx, size_t i);
int ListIndexArg(const Context& ctx, size_t i, const Site& site);
std::string ReadFileArg(const Context& ctx, size_t i);
// Removes `flag` from the arguments; true when it was there.
bool TakeFlag(Context& ctx, std::string_view flag);
// Removes `option` and the value after it from the arguments.
std::optional<std::string> TakeOption(Context& ctx, std::string_view option);

// The keys of the site table, lower case, separated by ", ".
std::string SiteKeys();

} // namespace shuhai::cli
