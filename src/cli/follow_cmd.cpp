// shuhai-cli follow / events / feed, and what follows every refresh: followed books.
#include <charconv>
#include <ctime>

#include "actions/process.h"
#include "cli/command.h"
#include "cli/history_record.h"
#include "follow/bus_notifier.h"
#include "follow/events.h"
#include "follow/feed.h"
#include "follow/follow_up.h"
#include "follow/follows.h"
#include "follow/notify_command.h"
#include "follow/standings.h"
#include "follow/text.h"
#include "history/book.h"
#include "history/event_log.h"
#include "scan/encoding.h"
#include "sites/site_table.h"

namespace shuhai::cli {
namespace {

std::string FollowsPath(const Context& ctx)
{
    return FollowsFilePath(ctx.dataRoot);
}

// A FollowError comes out as CliError, so a follows file that cannot be loaded ends the verb
// before FollowAdd or FollowRemove gets to write a list back.
std::vector<Follow> ReadFollows(const Context& ctx)
{
    try {
        return LoadFollows(FollowsPath(ctx));
    } catch (const FollowError& e) {
        throw CliError(e.what());
    }
}

// Takes the complete list, not a change to it: FollowAdd and FollowRemove load everything, edit
// the vector and hand all of it back.
void WriteFollows(const Context& ctx, const std::vector<Follow>& follows)
{
    try {
        SaveFollows(FollowsPath(ctx), follows);
    } catch (const FileError& e) {
        throw CliError(e.what());
    }
}

int FollowAdd(Context& ctx)
{
    // Both options leave the arguments before any position is read, so the counts below see only
    // the rest: `add` alone with --keyword, `add TITLE` without it.
    const std::optional<std::string> keyword = TakeOption(ctx, "--keyword");
    const std::optional<std::string> author = TakeOption(ctx, "--author");
    Follow follow;
    try {
        if (keyword) {
            if (author)
                throw CliError("--keyword and --author exclude each other");
            ctx.ExpectArgs(1);
            follow = KeywordFollow(*keyword);
        } else {
            const std::string& title = ctx.Arg(1, "TITLE");
            ctx.ExpectArgs(2);
            follow = BookFollow(title, author);
        }
    } catch (const FollowError& e) {
        throw CliError(e.what());
    }
    std::vector<Follow> follows = ReadFollows(ctx);
    // A duplicate counts as done: it is named on stderr, the file is not written and the status is
    // 0.
    if (std::find(follows.begin(), follows.end(), follow) != follows.end()) {
        ctx.err << "shuhai-cli: already followed: " << FollowText(follow) << '\n';
        return 0;
    }
    // A new follow goes to the end, which keeps the numbers of the others. The size printed below
    // is therefore its own 1-based number: after three follows the new one is 4, as FollowList
    // shows it and FollowRemove takes it.
    follows.push_back(follow);
    WriteFollows(ctx, follows);
    ctx.PrintLines({ Utf8ToGbk(std::to_string(follows.size()) + '\t' + FollowText(follow)) });
    return 0;
}

int FollowList(Context& ctx)
{
    ctx.ExpectArgs(1);
    const std::vector<Follow> follows = ReadFollows(ctx);
    // Sized before the history is read, because the callback does not run when there is no
    // history. Each follow then still has an empty entry here and is printed as "on no list".
    std::vector<std::vector<Standing>> standingsOf(follows.size());
    ReadCliHistory(ctx, [&](const History& history) {
        StandingFinder finder(history);
        for (size_t i = 0; i < follows.size(); ++i)
            standingsOf[i] = finder.Of(follows[i]);
    });
    BookList lines;
    for (size_t i = 0; i < follows.size(); ++i) {
        // Lines are put together in UTF-8 and converted as a whole, since PrintLines takes GBK.
        // The list name comes from the history in GBK and so is converted to UTF-8 before it is
        // joined in.
        lines.push_back(Utf8ToGbk(std::to_string(i + 1) + '\t' + FollowText(follows[i])));
        const std::vector<Standing>& standings = standingsOf[i];
        if (standings.empty())
            lines.push_back(Utf8ToGbk("\ton no list"));
        for (const Standing& s : standings) {
            // The history can name a site that the loaded registry does not have; its key then
            // stands in for the caption.
            const Site* site = ctx.Sites().Find(s.siteKey);
            lines.push_back(Utf8ToGbk("\t" + s.siteKey + '\t' + (site != nullptr ? SiteCaptionText(*site) : s.siteKey)
                + " · " + GbkToUtf8(s.listName) + '\t' + std::to_string(s.rank) + '\t' + s.marker));
        }
    }
    ctx.PrintLines(lines);
    return 0;
}

int FollowRemove(Context& ctx)
{
    const std::string& text = ctx.Arg(1, "N");
    ctx.ExpectArgs(2);
    std::vector<Follow> follows = ReadFollows(ctx);
    size_t n = 0;
    // The whole argument must be a number from 1 to the count of follows. With three follows "3"
    // picks index 2, while "0", "4", "2x", "-1" and an empty text throw; the comparison with the
    // end of the text is what refuses "2x".
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (error != std::errc() || end != text.data() + text.size() || n < 1 || n > follows.size())
        throw CliError("no follow number " + text + " (see shuhai-cli follow list)");
    // Copied before the erase, which would leave a reference pointing at the next follow or past
    // the end. The follows behind the removed one each move down a number.
    const Follow removed = follows[n - 1];
    follows.erase(follows.begin() + static_cast<std::ptrdiff_t>(n - 1));
    WriteFollows(ctx, follows);
    ctx.PrintLines({ Utf8ToGbk("removed\t" + FollowText(removed)) });
    return 0;
}

// "2026-05-01", "2026-05-01 08:30" or "2026-05-01 08:30:00", local time.
int64_t ParseTimeArg(const std::string& text)
{
    std::tm local {};
    const char* end = nullptr;
    for (const char* format : { "%Y-%m-%d %H:%M:%S", "%Y-%m-%d %H:%M", "%Y-%m-%d" }) {
        // A format that fails halfway may already have filled some fields, so each try starts from
        // zero. That also makes a bare date mean midnight: "2026-05-01" fails the first two
        // formats and leaves hour and minute at 0.
        local = {};
        end = ::strptime(text.c_str(), format, &local);
        if (end != nullptr && *end == '\0')
            break;
        // Forgets a match that left text over. Without this "2026-05-01x" would pass the check
        // below, as the last format stops at the "x" with a non-null end.
        end = nullptr;
    }
    if (end == nullptr)
        throw CliError("--since \"" + text + "\" is no time (say 2026-05-01 or \"2026-05-01 08:30\")");
    // Lets mktime find out whether summer time held on that date. The zero from the reset would
    // claim standard time and shift summer dates by an hour where clocks change.
    local.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&local));
}

std::string OptionalNumber(const std::optional<int>& n)
{
    return n ? std::to_string(*n) : "null";
}

// Titles, authors and list names are stored in GBK and converted before JsonString quotes them. A
// missing rank or author is written as null, so each object has the same keys.
std::string EventJson(const SiteRegistry& sites, const ListEvent& e)
{
    const Site* site = sites.Find(e.siteKey);
    const BookFields& fields = e.event.book;
    return "{\"time\":" + JsonString(Rfc3339Time(e.time)) + ",\"site\":"
        + JsonString(site != nullptr ? SiteCaptionText(*site) : e.siteKey) + ",\"key\":" + JsonString(e.siteKey)
        + ",\"list\":" + JsonString(GbkToUtf8(e.listName)) + ",\"kind\":" + JsonString(EventKindName(e.event.kind))
        + ",\"rank\":" + OptionalNumber(e.event.rank) + ",\"previous_rank\":" + OptionalNumber(e.event.previousRank)
        + ",\"title\":" + JsonString(GbkToUtf8(fields.title))
        + ",\"author\":" + (fields.author ? JsonString(GbkToUtf8(*fields.author)) : std::string("null")) + "}";
}

std::string EventLine(const SiteRegistry& sites, const ListEvent& e)
{
    const Site* site = sites.Find(e.siteKey);
    return FormatTime(e.time) + '\t'
        + EventText(e.event, site != nullptr ? SiteCaptionText(*site) : e.siteKey, GbkToUtf8(e.listName));
}

// Hands each event to the desktop's notification service, when a session bus has one,
// and to NotifyCommand=. Neither missing is a fault; a command that cannot start is said once.
void Notify(const Context& ctx, const FollowUpReport& report, const HostTable& hosts)
{
    if (report.events.empty())
        return;
    std::unique_ptr<BusNotifier> bus = BusNotifier::Connect();
    const std::string& command = hosts.Notices().notifyCommand;
    bool commandFailed = false;
    for (const ToldEvent& told : report.events) {
        if (bus && !bus->Notify("书海观潮台", told.text))
            bus.reset(); // no service answers: the rest would not be shown either
        // The command and the bus are given up separately: after a failed start the remaining
        // events still go to the bus, and a lost bus does not stop the command.
        if (command.empty() || commandFailed)
            continue;
        try {
            RunNotifyCommand(command, told.text);
        } catch (const SpawnError& e) {
            ctx.err << "shuhai-cli: NotifyCommand: " << e.what() << '\n';
            commandFailed = true;
        }
    }
}

} // namespace

void FollowUpRefresh(const Context& ctx, const HostTable& hosts)
{
    if (ctx.history == nullptr)
        return;
    const FollowUpOptions options {
        .riseAtLeast = hosts.Notices().riseAtLeast.value_or(kDefaultRiseAtLeast),
        .writeFeeds = true,
        .hosts = &hosts,
    };
    // Stored() lists what this run's recorder has reported, so the call belongs after the verb has
    // stored its lists.
    const FollowUpReport report = FollowUp(ctx.dataRoot, ctx.history->Stored(), options);
    ctx.out.flush(); // the events come after what the verb printed
    for (const std::string& problem : report.problems)
        ctx.err << "shuhai-cli: " << problem << '\n';
    for (const ToldEvent& told : report.events)
        ctx.err << told.text << '\n';
    Notify(ctx, report, hosts);
}

int RunFollow(Context& ctx)
{
    const std::string& what = ctx.Arg(0, "add, list or remove");
    if (what == "add")
        return FollowAdd(ctx);
    if (what == "list")
        return FollowList(ctx);
    if (what == "remove")
        return FollowRemove(ctx);
    throw CliError("follow " + what + ": expected add, list or remove");
}

int RunEvents(Context& ctx)
{
    const std::optional<std::string> since = TakeOption(ctx, "--since");
    const bool json = TakeFormat(ctx, { "text", "json" }) == "json";
    ctx.ExpectArgs(0);
    // Without --since the lower bound is 0, the start of the Unix epoch.
    const int64_t from = since ? ParseTimeArg(*since) : 0;
    std::vector<ListEvent> events;
    // With no history to read the vector stays empty, so nothing is printed and the status is
    // still 0.
    ReadCliHistory(ctx, [&](const History& history) { events = EventsSince(history, from); });
    BookList lines;
    for (const ListEvent& e : events)
        lines.push_back(Utf8ToGbk(json ? EventJson(ctx.Sites(), e) : EventLine(ctx.Sites(), e)));
    ctx.PrintLines(lines);
    return 0;
}

int RunFeed(Context& ctx)
{
    const Site& site = SiteArg(ctx, 0);
    const int index = ListIndexArg(ctx, 1, site);
    ctx.ExpectArgs(2);
    const HostTable hosts = ctx.Hosts();
    // Stays unset both when there is no history and when the list has no good snapshot; the two
    // share one message and status 1.
    std::optional<std::string> feed;
    ReadCliHistory(ctx, [&](const History& history) {
        if (!GoodSnapshots(history, site.key, site.lists[static_cast<size_t>(index)], 1).empty())
            feed = ListFeed(history, site, index, &hosts);
    });
    if (!feed) {
        ctx.err << "shuhai-cli: no snapshot of " << site.key << ' ' << ListNameText(site, index) << " had entries\n";
        return 1;
    }
    // Written byte for byte and not through PrintLines, so --raw makes no difference to a feed.
    ctx.out.write(feed->data(), static_cast<std::streamsize>(feed->size()));
    return 0;
}

} // namespace shuhai::cli
