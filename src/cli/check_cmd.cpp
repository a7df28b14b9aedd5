// shuhai-cli check [SITE]: does each site still answer with a list? Stores nothing; the
// history file gets its full check.
#include <map>

#include "cli/command.h"
#include "cli/history_record.h"
#include "sites/batch_refresh.h"
#include "sites/site_table.h"

namespace shuhai::cli {

int RunCheck(Context& ctx)
{
    std::vector<BatchList> lists;
    if (ctx.args.empty()) {
        lists = FirstListsOf(ctx.Sites().sites);
    } else {
        lists.push_back(BatchList { &SiteArg(ctx, 0), 0 });
        ctx.ExpectArgs(1);
    }
    const HostTable hosts = ctx.Hosts();
    HttpClient client;
    HttpClient downloader(HttpOptions { .useSystemProxy = true });
    FetchEnv env { hosts, ctx.dataRoot, client, downloader };
    // One line a site, in the order of the sites, whatever order they answer in.
    std::map<const Site*, std::string> lines;
    bool allAnswered = true;
    BatchCallbacks callbacks;
    callbacks.onDone = [&](const BatchList& list, ListResult& result, size_t) {
        const std::string host = ListHost(*list.site, list.index, hosts);
        if (result.hasEntries()) {
            lines[list.site] = host + ": " + std::to_string(result.entries.size()) + " entries";
        } else {
            lines[list.site] = FailureEnglish(result.failure, host);
            allAnswered = false;
        }
    };
    CancelFlag cancel { false };
    SteadyBatchClock clock;
    RunListBatch(lists, env, callbacks, cancel, clock);
    for (const BatchList& list : lists)
        ctx.out << list.site->key << ' ' << lines[list.site] << '\n';
    const bool historySound = PrintHistoryCheck(ctx, false);
    return allAnswered && historySound ? 0 : 1;
}

} // namespace shuhai::cli
