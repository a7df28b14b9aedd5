// shuhai-cli parse / refresh / show: a ranking list from a file, from its site, or from store.
#include "cli/command.h"
#include "cli/history_record.h"
#include "scan/cache_file.h"
#include "scan/files.h"
#include "sites/refresh.h"

namespace shuhai::cli {

int RunParse(Context& ctx)
{
    const std::string contentType = TakeOption(ctx, "--content-type").value_or("");
    const Site& site = SiteArg(ctx, 0);
    const int index = ListIndexArg(ctx, 1, site);
    FileBytes page = PageFileArg(ctx, 2);
    ctx.ExpectArgs(3);
    const HostTable hosts = ctx.Hosts();
    LinePrinter printer = ctx.Printer();
    const FrameCheck ended
        = ParseOwnedBody(site, index, page.bytes(), printer, site.address(index, hosts), contentType);
    // Flushed before the notes and the failure are printed, so that the entries come out ahead of
    // them.
    printer.Flush();
    ctx.PrintNotes(printer);
    ctx.PrintFailure(FrameFailure(ended, ListHost(site, index, hosts)));
    return 0;
}

int RunRefreshAll(Context& ctx);
int RunRefreshSite(Context& ctx);

int RunRefresh(Context& ctx)
{
    // Taken out before any position is read; otherwise in `--changes all` the flag itself would be
    // argument 0.
    const bool changes = TakeFlag(ctx, "--changes");
    // "all" is neither a site key nor a list number, so both places are tested before SiteArg and
    // ListIndexArg see them.
    if (ctx.Arg(0, "SITE") == "all")
        return RunRefreshAll(ctx);
    if (ctx.args.size() > 1 && ctx.args[1] == "all")
        return RunRefreshSite(ctx);
    const Site& site = SiteArg(ctx, 0);
    const int index = ListIndexArg(ctx, 1, site);
    ctx.ExpectArgs(2);
    const HostTable hosts = ctx.Hosts();
    HttpClient client;
    HttpClient downloader(HttpOptions { .useSystemProxy = true });
    FetchEnv env { hosts, ctx.dataRoot, client, downloader };
    const RankingList list(site, index, ctx.dataRoot);
    // Recording happens inside this call through the recorder, which is why Last() has its answer
    // further down. Without a history a null recorder is passed.
    const RefreshOutcome refreshed = list.Refresh(env, ctx.history ? &ctx.history->recorder() : nullptr);
    const ListResult& result = refreshed.list;
    if (!result.warning.empty())
        ctx.err << "shuhai-cli: warning: " << result.warning << '\n';
    // A failed fetch or parse does not end the verb: the entries are still printed, the follow-up
    // still runs, and the status 1 comes from the last line. Only a save error throws, before any
    // entry is printed.
    if (!result.fetchError.empty())
        ctx.err << "shuhai-cli: fetch of " << site.address(index, hosts) << " failed: " << result.fetchError << '\n';
    else if (result.failure.failed())
        ctx.err << "shuhai-cli: " << EnglishText(result.failure) << '\n';
    if (!refreshed.saveError.empty())
        throw CliError(refreshed.saveError);
    // Tell holds the reason back if the recorder has already put the same text on stderr.
    if (ctx.history && refreshed.saved.snapshot.fate == SnapshotFate::Skipped)
        ctx.history->Tell(refreshed.saved.snapshot.why);
    if (refreshed.saved.kept) {
        // Dates the kept list by its last good snapshot when the history has one, otherwise by the
        // time the save reported.
        const int64_t listed = refreshed.saved.snapshot.lastGoodTime.value_or(refreshed.saved.keptSince);
        ctx.err << "shuhai-cli: the stored list of " << FormatTime(listed) << " was kept (" << list.path() << ")\n";
    }
    if (changes) {
        // This path stores a single list, so the newest status belongs to the list being printed.
        const std::optional<RecordStatus> recorded = ctx.history ? ctx.history->Last() : std::nullopt;
        PrintChanges(ctx, result.entries, recorded ? recorded->movement : std::nullopt);
    } else {
        ctx.PrintLines(result.entries);
    }
    FollowUpRefresh(ctx, hosts);
    return result.failedRefresh() ? 1 : 0;
}

int RunShow(Context& ctx)
{
    const Site& site = SiteArg(ctx, 0);
    const int index = ListIndexArg(ctx, 1, site);
    ctx.ExpectArgs(2);
    const RankingList list(site, index, ctx.dataRoot);
    std::optional<BookList> entries;
    try {
        // A list that was never stored and one that cannot be read are told apart: the first gives
        // nullopt and status 1, the second a FileError that becomes a CliError.
        entries = list.Load();
    } catch (const FileError& e) {
        throw CliError(e.what());
    }
    if (!entries) {
        ctx.err << "shuhai-cli: no stored list at " << list.path() << " (run shuhai-cli refresh first)\n";
        return 1;
    }
    ctx.PrintLines(*entries);
    return 0;
}

} // namespace shuhai::cli
