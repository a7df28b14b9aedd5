// The verbs of shuhai-cli: one small source file a verb, all listed in one table.
#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cli/site_outlines.h"
#include "scan/entry.h"
#include "scan/files.h"
#include "scan/hosts.h"
#include "scan/list_failure.h"
#include "sites/site.h"

namespace shuhai {
struct SiteRegistry;
}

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

// Writes entries or names one a line as they come, UTF-8 or (raw) GBK with CR LF, in
// blocks that go out whole. Given to a parse as its sink, it writes each entry as it is
// read, so that the entries of a large page are never held together.
class LinePrinter final : public EntrySink {
public:
    LinePrinter(std::ostream& out, bool raw);
    void Write(std::string_view line);
    // Writes what the block holds; a failed write has ended the output already.
    void Flush();
    bool takesUtf8() const override { return !raw_; }

protected:
    void Take(std::string&& entry) override { Write(entry); }
    void TakeWithUtf8(std::string&& entry, std::span<const std::string_view> utf8) override;

private:
    // Where `bytes` more go in the block, which is written out first when they do not fit;
    // nullptr for a line longer than a block, which goes out on its own.
    char* RoomFor(size_t bytes);

    std::ostream& out_;
    bool raw_;
    // Left uninitialised: only the part written is ever touched, so a short output costs
    // a page or two rather than the whole block.
    std::unique_ptr<char[]> block_;
    size_t used_ = 0;
};

struct Context {
    std::string dataRoot {};
    std::string hostsFile {};
    std::string demoHosts {}; // "Name=value" lines of the sample server, applied last
    bool raw = false; // GBK with CR LF instead of UTF-8 lines
    std::vector<std::string> args {}; // the verb's own arguments
    std::ostream& out;
    std::ostream& err;
    CliHistory* history = nullptr; // records every list a verb stores
    bool demo = false; // the sample sites: dataRoot is the demo folder under ownDataRoot
    std::string ownDataRoot {}; // the data folder as given or found, demo or not
    // The sites of the run, loaded before a verb runs as far as the verb needs them
    // (Command::needs): every site, the one its first argument names, or none.
    const SiteRegistry* sites = nullptr;
    std::vector<SiteOutline> outlines {}; // of every site of the run, in page order

    // Throws std::logic_error for a verb that needs no site.
    const SiteRegistry& Sites() const;

    HostTable Hosts() const;
    // args[i] or a CliError naming what is missing.
    const std::string& Arg(size_t i, const char* what) const;
    void ExpectArgs(size_t count) const;
    // Writes entries or names, one a line, in the form `raw` selects.
    void PrintLines(const BookList& lines) const;
    // What a parse had to cut or leave out, one line each on stderr.
    void PrintNotes(const EntrySink& parsed) const;
    // Why a list came out as "没有" or empty, one line on stderr, as `check` gives it.
    void PrintFailure(const ListFailure& failure) const;
    LinePrinter Printer() const { return LinePrinter(out, raw); }
};

// How much of the sites a verb needs, when no site file is added and no demo runs
// (else it gets every site): every site, only the one its first argument names (by key
// or page), or only the outlines.
enum class SiteNeed { Every, Named, Outlines };

struct Command {
    const char* name;
    const char* usage; // arguments after the verb
    const char* summary;
    int (*run)(Context&);
    SiteNeed needs = SiteNeed::Every;
};

// Every verb, in the order of the help text.
const std::vector<Command>& Commands();

// Shared argument parsing of the verbs.
const Site& SiteArg(const Context& ctx, size_t i);
int ListIndexArg(const Context& ctx, size_t i, const Site& site);
// The bytes of the file named by args[i].
std::string ReadFileArg(const Context& ctx, size_t i);
// The same, mapped rather than copied where it can be: for a page, which may be large.
FileBytes PageFileArg(const Context& ctx, size_t i);
// Removes `flag` from the arguments; true when it was there.
bool TakeFlag(Context& ctx, std::string_view flag);
// Removes `option` and the value after it from the arguments.
std::optional<std::string> TakeOption(Context& ctx, std::string_view option);

// Removes "--format F" from the arguments: F when it is one of `formats`, the first of
// them when the option is not given, else a CliError.
std::string TakeFormat(Context& ctx, std::initializer_list<std::string_view> formats);

// The keys of the sites, lower case, separated by ", ".
std::string SiteKeys(std::span<const SiteOutline> sites);

} // namespace shuhai::cli
