// shuhai-cli: the ranking lists without the window.
#include <csignal>
#include <cstring>
#include <iostream>

#include <unistd.h>

#include "cli/command.h"
#include "cli/output.h"
#include "scan/data_root.h"

namespace {

void PrintHelp(std::ostream& out)
{
    out << "Usage: shuhai-cli [--data-dir DIR] [--hosts FILE] VERB [ARGS]\n\n"
           "Verbs:\n";
    for (const auto& c : shuhai::cli::Commands())
        out << "  " << c.name << (c.usage[0] ? " " : "") << c.usage << "\n      " << c.summary << '\n';
    out << "\nSITE is a site key (qidian, sjwx, xsyd, xs8, xstx, xs520, cwj, xxzw, dwwx, 79wx, xhxs,\n"
           "booksky; any case) or a page index 1 to 12. INDEX is the 0-based position of the list.\n"
           "Output is UTF-8, one entry a line; --raw writes GBK bytes with CR LF, for parse,\n"
           "refresh and show exactly the stored list file.\n"
           "Options anywhere: --data-dir DIR (default: the program's folder), --hosts FILE\n"
           "(lines HostName=value, applied after DIR/hosts.ini).\n"
           "Exit status: 0 done, 1 nothing stored, 2 error, 3 empty text (title).\n";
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
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            if (arg == "--data-dir" || arg == "--hosts") {
                if (i + 1 >= argc)
                    throw CliError(arg + " needs a value");
                (arg == "--data-dir" ? dataDir : ctx.hostsFile) = argv[++i];
            } else if (arg == "--raw") {
                ctx.raw = true;
            } else if (arg == "--help" || arg == "-h") {
                PrintHelp(std::cout);
                return std::cout.flush() ? 0 : kExitError;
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
        for (const auto& command : Commands()) {
            if (verb == command.name) {
                const int status = command.run(ctx);
                if (const int error = output.Finish())
                    throw CliError(std::string("cannot write the output: ") + std::strerror(error));
                return status;
            }
        }
        throw CliError("unknown verb \"" + verb + "\" (see shuhai-cli --help)");
    } catch (const std::exception& e) {
        std::cerr << "shuhai-cli: " << e.what() << '\n';
        return kExitError;
    }
}
