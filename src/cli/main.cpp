// shuhai-cli: the ranking lists without the window.
#include <cstring>
#include <iostream>
#include <sstream>

#include "cli/command.h"
#include "scan/data_root.h"
#include "sites/site_table.h"

namespace {

void PrintHelp(std::ostream& out)
{
    out << "Usage: shuhai-cli [--data-dir DIR] [--hosts FILE] [--sites DIR] VERB [ARGS]\n\n"
           "Verbs:\n";
    for (const auto& c : shuhai::cli::Commands())
        out << "  " << c.name << (c.usage[0] ? " " : "") << c.usage << "\n      " << c.summary << '\n';
    out << "\nSITE is a site key (" << shuhai::cli::SiteKeys() << "; any case) or a page index 1 to "
        << shuhai::SiteTab().size()
        << ".\nINDEX is the 0-based position of the list.\n"
           "Output is UTF-8, one entry a line; --raw writes GBK bytes with CR LF, for parse,\n"
           "refresh and show exactly the stored list file.\n"
           "Options anywhere: --data-dir DIR (default: the program's folder), --hosts FILE\n"
           "(lines HostName=value, applied after DIR/hosts.ini), --sites DIR (site files *.toml,\n"
           "read after DIR/sites; a bad one is named on stderr and skipped).\n"
           "Exit status: 0 done, 1 nothing stored, 2 error, 3 empty text (title).\n";
}

} // namespace

int main(int argc, char** argv)
{
    using namespace shuhai::cli;
    std::ostringstream out; // nothing is written when a verb fails
    Context ctx { .out = out, .err = std::cerr };
    std::string verb;
    std::string dataDir;
    std::string sitesDir;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            if (arg == "--data-dir" || arg == "--hosts" || arg == "--sites") {
                if (i + 1 >= argc)
                    throw CliError(arg + " needs a value");
                (arg == "--data-dir" ? dataDir : arg == "--hosts" ? ctx.hostsFile : sitesDir) = argv[++i];
            } else if (arg == "--raw") {
                ctx.raw = true;
            } else if (arg == "--help" || arg == "-h") {
                PrintHelp(std::cout);
                return 0;
            } else if (verb.empty()) {
                verb = arg;
            } else {
                ctx.args.push_back(arg);
            }
        }
        if (verb.empty()) {
            PrintHelp(std::cerr);
            return kExitError;
        }
        ctx.dataRoot = shuhai::ResolveDataRoot(dataDir);
        shuhai::UseSites(shuhai::LoadSites(shuhai::SiteFolders(ctx.dataRoot, sitesDir)));
        for (const std::string& line : shuhai::Sites().skipped)
            std::cerr << "shuhai-cli: skipped " << line << '\n';
        for (const auto& command : Commands()) {
            if (verb == command.name) {
                const int status = command.run(ctx);
                std::cout << out.str() << std::flush;
                return status;
            }
        }
        throw CliError("unknown verb \"" + verb + "\" (see shuhai-cli --help)");
    } catch (const std::exception& e) {
        std::cerr << "shuhai-cli: " << e.what() << '\n';
        return kExitError;
    }
}
