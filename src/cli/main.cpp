// shuhai-cli: the ranking lists without the window.
#include <csignal>
#include <cstring>
#include <iostream>
#include <optional>
#include <set>
#include <span>

#include <unistd.h>

#include "cli/command.h"
#include "cli/history_record.h"
#include "cli/output.h"
#include "cli/site_outlines.h"
#include "demo/demo_session.h"
#include "scan/data_root.h"
#include "sites/site_table.h"

namespace {

// `sites` are the built-in ones: the help comes before any site folder is read.
void PrintHelp(std::ostream& out, std::span<const shuhai::cli::SiteOutline> sites)
{
    out << "Usage: shuhai-cli [--data-dir DIR] [--hosts FILE] [--sites DIR] [--demo] VERB [ARGS]\n\n"
           "Verbs:\n";
    for (const auto& c : shuhai::cli::Commands())
        out << "  " << c.name << (c.usage[0] ? " " : "") << c.usage << "\n      " << c.summary << '\n';
    out << "\nSITE is a site key (" << shuhai::cli::SiteKeys(sites) << "; any case) or a page index 1 to "
        << sites.size()
        << ".\nINDEX is the 0-based position of the list.\n"
           "Output is UTF-8, one entry a line; --raw writes GBK bytes with CR LF: for show exactly\n"
           "the stored list file, for parse and refresh what the page gave.\n"
           "Options anywhere: --data-dir DIR (default: the build folder when run from it, else\n"
           "$XDG_DATA_HOME/shuhai/), --hosts FILE (lines HostName=value, applied after DIR/hosts.ini),\n"
           "--sites DIR (site files *.toml, read after DIR/sites; a bad one is named on stderr and\n"
           "skipped), --demo (every site served with invented books by a server inside the program;\n"
           "lists stored under DIR/demo/).\n"
           "Exit status: 0 done, 1 nothing stored or a refresh that failed, 2 error, 3 empty text (title).\n";
}

const shuhai::cli::Command* FindCommand(const std::string& verb)
{
    for (const auto& command : shuhai::cli::Commands())
        if (verb == command.name)
            return &command;
    return nullptr;
}

// Loads as much of the sites as `need` asks into `sites` and the context. Where the verb
// names its site, every built-in site one of its arguments names is loaded: the site
// argument is among them wherever the verb's options stand.
void LoadNeededSites(shuhai::cli::SiteNeed need, const std::vector<std::string>& folders, bool demo,
    shuhai::cli::Context& ctx, shuhai::SiteRegistry& sites)
{
    using namespace shuhai::cli;
    const std::span<const SiteOutline> builtIn = BuiltInOutlines();
    switch (need) {
    case SiteNeed::Every:
        sites = shuhai::LoadSites(folders, demo);
        ctx.sites = &sites;
        for (const shuhai::Site& site : sites.sites)
            ctx.outlines.push_back(OutlineOf(site));
        return;
    case SiteNeed::Named: {
        std::set<size_t> named;
        for (const std::string& arg : ctx.args)
            if (const SiteOutline* site = FindOutline(builtIn, arg))
                named.insert(static_cast<size_t>(site - builtIn.data()));
        sites = shuhai::LoadBuiltInSites(named);
        ctx.sites = &sites;
        break;
    }
    case SiteNeed::Outlines:
        break;
    }
    ctx.outlines.assign(builtIn.begin(), builtIn.end());
}

} // namespace

int main(int argc, char** argv)
{
    using namespace shuhai::cli;
    // A closed pipe is a failed write like any other, not a silent end by signal.
    std::signal(SIGPIPE, SIG_IGN);
    BlockOutput output(STDOUT_FILENO);
    std::ostream out(&output);
    Context ctx { .out = out, .err = std::cerr };
    std::string verb;
    std::string dataDir;
    std::string sitesDir;
    bool demo = false;
    shuhai::SiteRegistry sites; // outlives the sample server, which serves its sites
    std::optional<shuhai::demo::DemoSession> session; // the sample server lives until the verb is done
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            if (arg == "--data-dir" || arg == "--hosts" || arg == "--sites") {
                // An empty value names no folder or file: it is not taken for the default.
                if (i + 1 >= argc || argv[i + 1][0] == '\0')
                    throw CliError(arg + " needs a value, not an empty one");
                (arg == "--data-dir" ? dataDir : arg == "--hosts" ? ctx.hostsFile : sitesDir) = argv[++i];
            } else if (arg == "--demo") {
                demo = true;
            } else if (arg == "--raw") {
                ctx.raw = true;
            } else if (arg == "--help" || arg == "-h") {
                PrintHelp(std::cout, BuiltInOutlines());
                return std::cout.flush() ? 0 : kExitError;
            } else if (verb.empty()) {
                verb = arg;
            } else {
                ctx.args.push_back(arg);
            }
        }
        if (verb.empty()) {
            PrintHelp(std::cerr, BuiltInOutlines());
            return kExitError;
        }
        ctx.dataRoot = shuhai::ResolveDataRoot(dataDir);
        ctx.ownDataRoot = ctx.dataRoot;
        ctx.demo = demo;
        if (!sitesDir.empty())
            if (const std::string problem = shuhai::SitesFolderProblem(sitesDir); !problem.empty())
                throw CliError("--sites: " + problem);
        // The sites come first: the sample server makes pages for every loaded site,
        // the example sites' among them. Added site files and the demo change the sites,
        // which only loading them all tells.
        const std::vector<std::string> folders = shuhai::SiteFolders(ctx.dataRoot, sitesDir);
        const Command* command = FindCommand(verb);
        const bool whole = command == nullptr || demo || shuhai::HoldSiteFiles(folders);
        LoadNeededSites(whole ? SiteNeed::Every : command->needs, folders, demo, ctx, sites);
        for (const std::string& line : sites.skipped)
            std::cerr << "shuhai-cli: skipped " << line << '\n';
        if (demo) {
            session.emplace(ctx.dataRoot, sites.sites, sites.DefaultHosts());
            ctx.dataRoot = session->dataRoot();
            ctx.demoHosts = session->hostLines();
        }
        CliHistory history(std::cerr);
        ctx.history = &history;
        if (command == nullptr)
            throw CliError("unknown verb \"" + verb + "\" (see shuhai-cli --help)");
        const int status = command->run(ctx);
        if (const int error = output.Finish())
            throw CliError(std::string("cannot write the output: ") + std::strerror(error));
        return status;
    } catch (const std::exception& e) {
        std::cerr << "shuhai-cli: " << e.what() << '\n';
        return kExitError;
    }
}
