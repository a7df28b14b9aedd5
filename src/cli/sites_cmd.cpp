// shuhai-cli sites / hosts / lists / url: what the site table and host settings hold.
#include "cli/command.h"
#include "scan/encoding.h"
#include "sites/site_table.h"

namespace shuhai::cli {

// Prints what the site table and host settings hold, as lines that other programs can split: tabs
// between a site's columns, name=value for a host. RunSites needs only the ready outlines, while
// RunLists and RunUrl find a full site by their first argument.
int RunSites(Context& ctx)
{
    ctx.ExpectArgs(0);
    for (const SiteOutline& site : ctx.outlines)
        ctx.out << site.page << '\t' << site.key << '\t' << GbkToUtf8(site.caption) << '\t' << GbkToUtf8(site.folder)
                << '\t' << site.lists << '\t' << site.source << '\n';
    return 0;
}

int RunHosts(Context& ctx)
{
    ctx.ExpectArgs(0);
    for (const auto& [name, value] : ctx.Hosts().All())
        ctx.out << name << '=' << value << '\n';
    return 0;
}

int RunLists(Context& ctx)
{
    const Site& site = SiteArg(ctx, 0);
    ctx.ExpectArgs(1);
    ctx.PrintLines(site.lists);
    return 0;
}

int RunUrl(Context& ctx)
{
    const Site& site = SiteArg(ctx, 0);
    // The list argument is read against the site just found, so the site has to come first.
    const int index = ListIndexArg(ctx, 1, site);
    ctx.ExpectArgs(2);
    ctx.out << site.address(index, ctx.Hosts()) << '\n';
    return 0;
}

} // namespace shuhai::cli
