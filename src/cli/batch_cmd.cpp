// shuhai-cli refresh all / refresh SITE all: every list stored without printing, and a
// summary of what came out.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <iomanip>
#include <iostream>
#include <set>

#include "cli/command.h"
#include "cli/history_record.h"
#include "scan/encoding.h"
#include "scan/files.h"
#include "sites/batch_refresh.h"
#include "sites/site_table.h"

namespace shuhai::cli {
namespace {

constexpr int kExitSomeNone = 1;

// What a signal handler may touch: lock-free atomics only.
std::atomic<int> caughtSignal { 0 };
std::atomic<CancelFlag*> cancelOnSignal { nullptr };
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<CancelFlag*>::is_always_lock_free
    && CancelFlag::is_always_lock_free);

void CancelBatch(int signal)
{
    caughtSignal.store(signal);
    if (CancelFlag* cancel = cancelOnSignal.load())
        cancel->store(true);
}

// While it lives, SIGINT and SIGTERM cancel the batch as the window's 取消 does, rather
// than ending the process in the middle of a save: the lists saved stay, the rest stop,
// the summary is printed. A signal the caller ignores (a job started with nohup) stays
// ignored.
class CancelledBySignals {
public:
    explicit CancelledBySignals(CancelFlag& cancel)
    {
        caughtSignal.store(0);
        cancelOnSignal.store(&cancel);
        struct sigaction action { };
        action.sa_handler = CancelBatch;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (size_t i = 0; i < std::size(kSignals); ++i) {
            sigaction(kSignals[i], nullptr, &previous_[i]);
            if (previous_[i].sa_handler != SIG_IGN)
                sigaction(kSignals[i], &action, nullptr);
        }
    }
    ~CancelledBySignals()
    {
        for (size_t i = 0; i < std::size(kSignals); ++i)
            sigaction(kSignals[i], &previous_[i], nullptr);
        cancelOnSignal.store(nullptr);
    }
    CancelledBySignals(const CancelledBySignals&) = delete;
    CancelledBySignals& operator=(const CancelledBySignals&) = delete;

    // 128 + the signal that cancelled the batch, as a shell reports a program the signal
    // ended; 0 when none came.
    static int ExitStatus()
    {
        const int signal = caughtSignal.load();
        return signal == 0 ? 0 : 128 + signal;
    }

private:
    static constexpr int kSignals[] = { SIGINT, SIGTERM };
    struct sigaction previous_[std::size(kSignals)] {};
};

// "小说520 · 周点击榜", UTF-8.
std::string ListName(const BatchList& list)
{
    return GbkToUtf8(list.site->caption) + " · " + GbkToUtf8(list.site->lists[static_cast<size_t>(list.index)]);
}

void PrintSummary(const Context& ctx, const BatchReport& report, const HostTable& hosts)
{
    const double seconds = static_cast<double>(report.elapsed.count()) / 1000.0;
    ctx.out << report.stored << " of " << report.total << " lists refreshed in " << std::fixed << std::setprecision(1)
            << seconds << " s: " << report.stored - report.failed.size() << " with entries, " << report.failed.size()
            << " gave 没有" << (report.cancelled ? " (cancelled)" : "") << '\n';
    for (const FailedList& failed : report.failed) {
        const BatchList& list = failed.list;
        ctx.out << "没有 " << list.site->key << ' ' << list.index << ' ' << ListName(list) << ": "
                << FailureEnglish(failed.failure, ListHost(*list.site, list.index, hosts))
                << (failed.kept ? " (the stored list was kept)" : "") << '\n';
    }
}

// The lists whose snapshots the history did not take, on one line; why was said as it
// happened.
void PrintSkipped(const Context& ctx, const BatchReport& report)
{
    if (report.skipped.empty())
        return;
    for (const SkippedSnapshot& skipped : report.skipped)
        ctx.history->Tell(skipped.why);
    ctx.err << "shuhai-cli: history: " << report.skipped.size() << " snapshots not recorded (";
    for (size_t i = 0; i < report.skipped.size(); ++i)
        ctx.err << (i == 0 ? "" : ", ") << report.skipped[i].list.site->key << ' ' << report.skipped[i].list.index;
    ctx.err << "); the next refresh of those lists records them\n";
}

int RefreshBatch(Context& ctx, const std::vector<BatchList>& lists)
{
    const HostTable hosts = ctx.Hosts();
    HttpClient client;
    HttpClient downloader(HttpOptions { .useSystemProxy = true });
    FetchEnv env { hosts, ctx.dataRoot, client, downloader };
    // A progress line that rewrites itself, for a person watching.
    const bool terminal = &ctx.err == &std::cerr && ::isatty(STDERR_FILENO) == 1;
    size_t started = 0;
    RefreshCallbacks callbacks;
    std::set<std::string> warnings; // each said once, after the summary
    callbacks.onDone = [&](const BatchList&, ListResult& result, const SaveOutcome&, size_t) {
        if (!result.warning.empty())
            warnings.insert(result.warning);
    };
    if (terminal) {
        callbacks.onStart = [&](const BatchList& list) {
            ctx.err << "\r\033[K" << ++started << " / " << lists.size() << "  " << ListName(list) << std::flush;
        };
    }
    CancelFlag cancel { false };
    const CancelledBySignals signals(cancel);
    SteadyBatchClock clock;
    BatchReport report;
    try {
        report = RefreshLists(lists, env, ctx.history ? &ctx.history->recorder() : nullptr, callbacks, cancel, clock);
    } catch (const FileError& e) {
        if (terminal)
            ctx.err << '\n';
        throw CliError(e.what());
    }
    if (terminal)
        ctx.err << "\r\033[K" << std::flush;
    PrintSummary(ctx, report, hosts);
    PrintSkipped(ctx, report);
    for (const std::string& warning : warnings)
        ctx.err << "shuhai-cli: warning: " << warning << '\n';
    FollowUpRefresh(ctx, hosts);
    if (const int status = signals.ExitStatus())
        return status;
    return report.failed.empty() && report.stored == report.total ? 0 : kExitSomeNone;
}

} // namespace

int RunRefreshAll(Context& ctx)
{
    ctx.ExpectArgs(1);
    return RefreshBatch(ctx, ListsOf(ctx.Sites().sites));
}

int RunRefreshSite(Context& ctx)
{
    const Site& site = SiteArg(ctx, 0);
    ctx.ExpectArgs(2);
    return RefreshBatch(ctx, ListsOf(site));
}

} // namespace shuhai::cli
