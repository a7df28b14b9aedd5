// shuhai-cli site check / site try: help for the person writing a site file.
#include "cli/command.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "scan/encoding.h"
#include "scan/files.h"
#include "sites/document.h"
#include "sites/refresh.h"
#include "sites/site_file.h"
#include "sites/site_table.h"
#include "sites/steps.h"

namespace shuhai::cli {
namespace {

// The rows whose steps `site try --trace` shows when it names no number.
constexpr int kTracedRows = 3;

// The file loaded as it would be in a site folder, by the same rules: a key of a built-in
// site mends it, and it may not take what the other sites of the run have.
Site LoadFileArg(const Context& ctx, size_t i)
{
    const std::string& path = ctx.Arg(i, "FILE");
    // The built-in sites alone, as the base that a file may mend. The lookup below hands out
    // pointers into this registry, so it has to live at least until LoadSiteFile returns.
    SiteRegistry builtIn = LoadSites({});
    SiteFileResult result;
    try {
        result = LoadSiteFile(ReadSiteFile(path), path, [&builtIn](std::string_view key) -> const Site* {
            for (const Site& site : builtIn.sites)
                if (SameSiteKey(site.key, key))
                    return &site;
            return nullptr;
        });
    } catch (const FileError& e) {
        result.errors.push_back(path + ":1:1: " + e.what());
    }
    // Clashes are looked for among the sites of this run, not only the built-in ones, and only
    // when the file gave a site at all. The clash joins the errors already found instead of
    // replacing them.
    if (result.site)
        if (std::string clash = ClashWithSites(ctx.Sites().sites, result); !clash.empty())
            result.errors.push_back(std::move(clash));
    // All errors are printed, one a line, before the throw, so that the writer of the file sees
    // them together.
    if (!result.errors.empty()) {
        for (const std::string& error : result.errors)
            ctx.err << error << '\n';
        throw CliError(path + " is not a usable site file");
    }
    // Relies on LoadSiteFile giving a site whenever it gives no error; the optional is not tested
    // again here.
    return std::move(*result.site);
}

// `--trace` (the first rows) or `--trace=N`; nullopt without either.
std::optional<int> TakeTraceOption(Context& ctx)
{
    // The first match is erased and the function returns at once, as the erase invalidates the
    // iterator. A second trace option stays in the arguments and is counted with them.
    for (auto it = ctx.args.begin(); it != ctx.args.end(); ++it) {
        if (*it == "--trace") {
            ctx.args.erase(it);
            return kTracedRows;
        }
        if (it->starts_with("--trace=")) {
            // 8 is the length of "--trace=".
            const std::string number = it->substr(8);
            int rows = -1;
            const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), rows);
            // The whole text must be a number: "5x" stops at the x, an empty text does not parse,
            // and "-2" parses but is below 0. "0" is accepted.
            if (error != std::errc() || end != number.data() + number.size() || rows < 0)
                throw CliError("--trace=N needs a number of rows, not \"" + number + "\"");
            ctx.args.erase(it);
            return rows;
        }
    }
    return std::nullopt;
}

// The program's hosts and the file's, so that every address of the file builds.
HostTable HostsWith(const Context& ctx, const Site& site)
{
    HostSettings settings = ctx.Sites().HostDefaults();
    // The program's setting wins over the file's for the same name. The check runs on the growing
    // list, so a name given twice in the file keeps its first value.
    for (const auto& host : site.hosts)
        if (std::none_of(settings.begin(), settings.end(), [&host](const auto& s) { return s.first == host.first; }))
            settings.push_back(host);
    return HostTable(std::move(settings));
}

// One step in words for the trace. The step's text is held in GBK and shown in UTF-8; for a Take,
// step.field must be a valid index into `fields`.
std::string Describe(const Step& step, const std::vector<std::string>& fields)
{
    switch (step.kind) {
    case StepKind::Take:
        return "take " + fields[static_cast<size_t>(step.field)] + " from \"" + GbkToUtf8(step.from) + "\"";
    case StepKind::Skip:
        return "skip to \"" + GbkToUtf8(step.from) + "\"";
    case StepKind::Advance:
        return "advance " + std::to_string(step.plus);
    case StepKind::Quoted:
        return "quoted " + std::to_string(step.arguments) + " from \"" + GbkToUtf8(step.from) + "\"";
    }
    // The switch has no default, so a compiler can warn when a new kind is not handled; a value
    // outside the four kinds ends here as empty text.
    return {};
}

int RunCheck(Context& ctx)
{
    const Site site = LoadFileArg(ctx, 1);
    ctx.ExpectArgs(2);
    // The file's own hosts are merged in, because its addresses may name hosts that the program's
    // settings lack.
    const HostTable hosts = HostsWith(ctx, site);
    ctx.out << "key\t" << site.key << "\ncaption\t" << GbkToUtf8(site.caption) << "\nfolder\t" << GbkToUtf8(site.folder)
            << "\nlists\t" << site.lists.size() << '\n';
    for (size_t i = 0; i < site.lists.size(); ++i)
        ctx.out << i << '\t' << GbkToUtf8(site.lists[i]) << '\t' << site.address(static_cast<int>(i), hosts) << '\n';
    return 0;
}

int RunTry(Context& ctx)
{
    // Both options are taken out first, so that FILE, list and page file stand at positions 1 to 3
    // wherever the options were written.
    const std::string contentType = TakeOption(ctx, "--content-type").value_or("");
    const std::optional<int> trace = TakeTraceOption(ctx);
    const Site site = LoadFileArg(ctx, 1);
    const int index = ListIndexArg(ctx, 2, site);
    const FileBytes page = PageFileArg(ctx, 3);
    // A view into `page`, which therefore has to stay alive until the parse below is done.
    const std::string_view body = page.view();
    ctx.ExpectArgs(4);
    const PageParser& parser = site.parser(index);
    const std::string address = site.address(index, HostsWith(ctx, site));
    // The trace is a pass of its own over the decoded text and goes to the error stream, so the
    // list on the output stream can still be piped with `--trace` on.
    if (trace && parser.document) {
        parser.document->Trace(PageText(site, body, contentType), address, *trace,
            [&](const std::string& line) { ctx.err << line << '\n'; });
    } else if (trace && parser.steps) {
        // The parser is kept by reference because the callback needs its steps and field names to
        // describe the step index that each StepTrace carries.
        const StepParser& steps = *parser.steps;
        steps.Trace(PageText(site, body, contentType), *trace, [&](const StepTrace& t) {
            ctx.err << "row " << t.row << ", step " << t.step << " ("
                    << Describe(steps.steps()[static_cast<size_t>(t.step)], steps.fieldNames()) << "): ";
            if (t.found == kNotFound)
                ctx.err << "not found";
            else
                ctx.err << "found at " << t.found;
            ctx.err << ", cursor " << t.cursor << '\n';
        });
    } else if (trace) {
        ctx.err << "shuhai-cli: list " << index << " is read by a built-in form, which has no steps to trace\n";
    }
    // The list as a refresh would store it, within the bounds of a stored list.
    BookList entries;
    ListSink sink(entries);
    // Parses the body as it was read, not the text decoded for the trace, and takes the content
    // type along for the decoding.
    const FrameCheck ended = ParseBody(site, index, body, sink, address, contentType);
    ctx.PrintLines(entries);
    ctx.PrintNotes(sink);
    // Comes after the entries and notes, so that whatever was read before a failure is still
    // shown.
    ctx.PrintFailure(FrameFailure(ended, ListHost(site, index, HostsWith(ctx, site))));
    return 0;
}

} // namespace

int RunSite(Context& ctx)
{
    const std::string& what = ctx.Arg(0, "check or try");
    if (what == "check")
        return RunCheck(ctx);
    if (what == "try")
        return RunTry(ctx);
    throw CliError("unknown site verb \"" + what + "\" (check or try)");
}

} // namespace shuhai::cli
