// shuhai-cli parse / refresh / show: a ranking list from a file, from its site, or from store.
#include "cli/command.h"
#include "scan/cache_file.h"
#include "scan/files.h"
#include "sites/refresh.h"

namespace shuhai::cli {

int RunParse(Context& ctx)
{
    const Site& site = SiteArg(ctx, 0);
    const int index = ListIndexArg(ctx, 1, site);
    std::string body = ReadFileArg(ctx, 2);
    ctx.ExpectArgs(3);
    try {
        ctx.PrintLines(ParseBody(site, index, std::move(body)));
    } catch (const NotAvailable& e) {
        throw CliError(e.what());
    }
    return 0;
}

int RunRefresh(Context& ctx)
{
    const Site& site = SiteArg(ctx, 0);
    const int index = ListIndexArg(ctx, 1, site);
    ctx.ExpectArgs(2);
    const HostTable hosts = ctx.Hosts();
    HttpClient client;
    HttpClient downloader(HttpOptions { .useSystemProxy = true });
    FetchEnv env { hosts, ctx.dataRoot, client, downloader };
    ListResult result;
    try {
        result = FetchBookList(site, index, env);
    } catch (const NotAvailable& e) {
        throw CliError(e.what());
    }
    if (!result.fetchError.empty())
        ctx.err << "shuhai-cli: fetch of " << site.address(index, hosts) << " failed: " << result.fetchError << '\n';
    MakeFolders(CacheFolderPath(ctx.dataRoot, site.folder));
    try {
        SaveCacheFile(CacheFilePath(ctx.dataRoot, site.folder, site.lists[index]), result.entries);
    } catch (const FileError& e) {
        throw CliError(e.what());
    }
    ctx.PrintLines(result.entries);
    return 0;
}

int RunShow(Context& ctx)
{
    const Site& site = SiteArg(ctx, 0);
    const int index = ListIndexArg(ctx, 1, site);
    ctx.ExpectArgs(2);
    const std::string path = CacheFilePath(ctx.dataRoot, site.folder, site.lists[index]);
    if (!FileExists(path)) {
        ctx.err << "shuhai-cli: no stored list at " << path << " (run shuhai-cli refresh first)\n";
        return 1;
    }
    try {
        ctx.PrintLines(LoadCacheFile(path));
    } catch (const FileError& e) {
        throw CliError(e.what());
    }
    return 0;
}

} // namespace shuhai::cli
