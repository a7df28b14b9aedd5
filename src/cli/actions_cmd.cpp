// shuhai-cli search-url / title: the search channel's addresses and the book actions'
// title, through the same functions as the window.
#include <charconv>

#include "actions/book_actions.h"
#include "actions/search.h"
#include "cli/command.h"

namespace shuhai::cli {
namespace {

// The exit status of `title` for an empty memo text, where the window shows its message.
constexpr int kExitEmptyMemo = 3;

int RowArg(const std::string& text)
{
    int row = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), row);
    if (error != std::errc() || end != text.data() + text.size() || row < 0 || row >= kSearchEngineCount)
        throw CliError("engine row \"" + text + "\" is out of range (0 to 5)");
    return row;
}

} // namespace

int RunSearchUrl(Context& ctx)
{
    // The mode flag may stand anywhere among the arguments.
    std::optional<SearchMode> mode;
    std::vector<std::string> positional;
    for (const auto& arg : ctx.args) {
        if (arg == "--title" || arg == "--author") {
            if (mode)
                throw CliError("give one of --title and --author");
            mode = arg == "--title" ? SearchMode::Title : SearchMode::Author;
        } else {
            positional.push_back(arg);
        }
    }
    ctx.args = positional;
    const int row = RowArg(ctx.Arg(0, "ROW"));
    const std::string keyword = ReadFileArg(ctx, 1);
    ctx.ExpectArgs(2);
    if (!mode)
        throw CliError("missing --title or --author");
    ctx.out << BuildSearchUrl(InitSearchEngines(ctx.Hosts()), row, *mode, keyword) << '\n';
    return 0;
}

int RunTitle(Context& ctx)
{
    const std::string memo = ReadFileArg(ctx, 0);
    ctx.ExpectArgs(1);
    const std::optional<std::string> title = TitleFromMemoText(memo);
    if (!title) {
        ctx.err << "shuhai-cli: 请先选择一本书\n"; // the window's message for an empty memo
        return kExitEmptyMemo;
    }
    ctx.out << *title;
    return 0;
}

} // namespace shuhai::cli
