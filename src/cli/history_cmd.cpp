// shuhai-cli history / find / trend, and what a refresh records: the memory of every list.
#include <charconv>

#include "cli/command.h"
#include "cli/history_record.h"
#include "follow/feed.h"
#include "follow/text.h"
#include "history/book.h"
#include "history/history.h"
#include "scan/encoding.h"
#include "scan/files.h"
#include "sites/site_table.h"

namespace shuhai::cli {

bool ReadCliHistory(const Context& ctx, const std::function<void(const History&)>& read)
{
    try {
        // The callback runs inside this call, so callers copy what they need into variables of
        // their own. An sql::Error from a query in the callback is caught below as well and
        // becomes a CliError.
        const HistoryRead done = ReadHistory(ctx.dataRoot, read);
        if (!done.notice.empty())
            ctx.err << "shuhai-cli: history: " << done.notice << '\n';
        return done.read;
    } catch (const sql::Error& e) {
        throw CliError(std::string("history: ") + e.what());
    }
}

namespace {

// Needs a count of at least 1: for 0 the `count - 1` in the message would wrap round to a huge
// number, which is why RunHistory deals with an empty list first. With a count of 5, "0" to "4"
// pass, while "5", "-1" and "2x" throw.
int SnapshotNumberArg(const std::string& text, size_t count)
{
    int n = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (error != std::errc() || end != text.data() + text.size() || n < 0 || n >= static_cast<int>(count))
        throw CliError("snapshot \"" + text + "\" is out of range (0 to " + std::to_string(count - 1) + ")");
    return n;
}

// A failed snapshot keeps its place in the numbering and shows its reason where the others show
// their entry count.
std::string SnapshotLine(size_t number, const SnapshotInfo& s)
{
    return std::to_string(number) + '\t' + FormatTime(s.time) + '\t'
        + (s.failure.empty() ? std::to_string(s.entryCount) : "failed: " + s.failure);
}

// A CSV field, quoted when it holds a comma, a quote or a line break.
std::string CsvField(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    // Quotes inside the field are doubled and the whole is wrapped in quotes: a "b", c becomes "a
    // ""b"", c".
    std::string quoted = "\"";
    for (char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + '"';
}

// Takes the caption from the outlines, not from the loaded sites, because main fills the outlines
// whichever part of the sites a verb needs. A key without an outline stands for itself.
std::string FindJson(std::span<const SiteOutline> sites, const FindHit& hit)
{
    const SiteOutline* site = FindOutline(sites, hit.siteKey);
    const BookFields& fields = hit.book;
    return "{\"site\":" + JsonString(site != nullptr ? GbkToUtf8(site->caption) : hit.siteKey)
        + ",\"key\":" + JsonString(hit.siteKey) + ",\"list\":" + JsonString(GbkToUtf8(hit.listName))
        + ",\"rank\":" + std::to_string(hit.rank) + ",\"time\":" + JsonString(Rfc3339Time(hit.time))
        + ",\"title\":" + JsonString(GbkToUtf8(fields.title))
        + ",\"author\":" + (fields.author ? JsonString(GbkToUtf8(*fields.author)) : std::string("null"))
        + ",\"entry\":" + JsonString(GbkToUtf8(hit.entry)) + "}";
}

// Returns the status 1 so that a caller can report and return in one statement. The message goes
// to stderr and leaves stdout empty.
int NothingFound(const Context& ctx, const std::string& what)
{
    ctx.err << "shuhai-cli: " << what << '\n';
    return 1;
}

// A search text from the command line: well-formed UTF-8 without control bytes, which a
// title or an author never holds.
const std::string& TextArg(const Context& ctx, size_t i, const char* what)
{
    const std::string& text = ctx.Arg(i, what);
    if (!IsPlainUtf8(text))
        throw CliError(std::string(what) + " " + QuotedForMessage(text) + " is not UTF-8 text without control bytes");
    return text;
}

} // namespace

bool PrintHistoryCheck(const Context& ctx, bool sayNone)
{
    const IntegrityReport report = CheckHistory(ctx.dataRoot, CheckWhen::Now);
    if (!report.notice.empty())
        ctx.err << "shuhai-cli: history: " << report.notice << '\n';
    // Two cases end here: no notice means there is no history file, which counts as sound, and a
    // notice means the check could not be made, which does not. Further down a notice means the
    // file was checked and found damaged.
    if (!report.checked) {
        if (report.notice.empty() && sayNone)
            ctx.out << "history: none recorded yet\n";
        return report.notice.empty();
    }
    const bool sound = report.notice.empty();
    ctx.out << "history: " << (sound ? "ok" : "damaged, set aside") << ", checked in " << report.took.count()
            << " ms\n";
    return sound;
}

int RunHistory(Context& ctx)
{
    // Must come before SiteArg, which would look for a site called "check". It applies only when
    // the word stands alone.
    if (ctx.args.size() == 1 && ctx.args[0] == "check")
        return PrintHistoryCheck(ctx, true) ? 0 : 1;
    const std::optional<std::string> at = TakeOption(ctx, "--at");
    const bool lastGood = TakeFlag(ctx, "--last-good");
    if (at && lastGood)
        throw CliError("--at and --last-good exclude each other");
    const Site& site = SiteArg(ctx, 0);
    const int index = ListIndexArg(ctx, 1, site);
    ctx.ExpectArgs(2);
    const std::string list = site.key + " " + GbkToUtf8(site.lists[index]);
    // The name stays in GBK because the history is asked with it in that form; `list` above is the
    // UTF-8 text for messages.
    const std::string& name = site.lists[index];
    // The callback returns nothing, so it leaves the exit status here; 0 stands when it has
    // printed a list.
    int status = 0;
    const auto print = [&](const History& history) {
        // Only the listing reads every snapshot of the list; --at and --last-good read one.
        const size_t count = history.SnapshotCount(site.key, name);
        if (count == 0) {
            status = NothingFound(ctx, "no snapshot of " + list + " is recorded");
        } else if (lastGood) {
            const auto good = history.LastGood(site.key, name);
            if (!good)
                status = NothingFound(ctx, "no snapshot of " + list + " had entries");
            else
                ctx.PrintLines(history.Entries(good->id));
        } else if (at) {
            // The number is checked against the count first. A snapshot that failed has a number
            // but no list to print, so its reason is given with status 1.
            const auto s = history.SnapshotAt(site.key, name, static_cast<size_t>(SnapshotNumberArg(*at, count)));
            if (!s)
                status = NothingFound(ctx, "snapshot " + *at + " of " + list + " is not recorded");
            else if (!s->failure.empty())
                status = NothingFound(ctx, "snapshot " + *at + " of " + list + " failed: " + s->failure);
            else
                ctx.PrintLines(history.Entries(s->id));
        } else {
            const std::vector<SnapshotInfo> snapshots = history.Snapshots(site.key, name);
            BookList lines;
            for (size_t n = 0; n < snapshots.size(); ++n)
                lines.push_back(Utf8ToGbk(SnapshotLine(n, snapshots[n])));
            ctx.PrintLines(lines);
        }
    };
    // Without a history the callback has not run and `status` would still be 0, so this case gets
    // the same answer as a list without snapshots.
    if (!ReadCliHistory(ctx, print))
        return NothingFound(ctx, "no snapshot of " + list + " is recorded");
    return status;
}

int RunFind(Context& ctx)
{
    const bool json = TakeFormat(ctx, { "text", "json" }) == "json";
    const std::string& text = TextArg(ctx, 0, "TEXT");
    ctx.ExpectArgs(1);
    if (text.empty())
        throw CliError("TEXT is empty");
    std::vector<FindHit> hits;
    ReadCliHistory(ctx, [&](const History& history) { hits = history.Find(text); });
    if (hits.empty())
        return NothingFound(ctx, "no list holds \"" + text + "\"");
    BookList lines;
    for (const auto& hit : hits) {
        if (json) {
            lines.push_back(Utf8ToGbk(FindJson(ctx.outlines, hit)));
            continue;
        }
        // The list name and the entry are GBK already, so this line is joined as it stands. Only
        // the JSON form is built in UTF-8 and converted.
        lines.push_back(hit.siteKey + '\t' + hit.listName + '\t' + std::to_string(hit.rank) + '\t'
            + FormatTime(hit.time) + '\t' + hit.entry);
    }
    ctx.PrintLines(lines);
    return 0;
}

int RunTrend(Context& ctx)
{
    const bool json = TakeFormat(ctx, { "csv", "json" }) == "json";
    const std::optional<std::string> author = TakeOption(ctx, "--author");
    const std::string& title = TextArg(ctx, 0, "TITLE");
    ctx.ExpectArgs(1);
    // TextArg reads positions only, so the option gets the same check here. An absent author goes
    // to Trend as nullopt.
    if (author && !IsPlainUtf8(*author))
        throw CliError("--author " + QuotedForMessage(*author) + " is not UTF-8 text without control bytes");
    std::vector<TrendPoint> points;
    ReadCliHistory(ctx, [&](const History& history) { points = history.Trend(title, author); });
    if (points.empty())
        return NothingFound(ctx, "no snapshot lists \"" + title + "\"");
    BookList lines;
    // Comes after the check for no points, so stdout stays empty when nothing was found. JSON has
    // no header and no enclosing array: each point is an object on its own line.
    if (!json)
        lines.push_back("time,site,list,rank");
    for (const auto& p : points) {
        if (json) {
            lines.push_back(
                Utf8ToGbk("{\"time\":" + JsonString(Rfc3339Time(p.time)) + ",\"key\":" + JsonString(p.siteKey)
                    + ",\"list\":" + JsonString(GbkToUtf8(p.listName)) + ",\"rank\":" + std::to_string(p.rank) + "}"));
            continue;
        }
        lines.push_back(Utf8ToGbk(CsvField(FormatTime(p.time)) + ',' + CsvField(p.siteKey) + ','
            + CsvField(GbkToUtf8(p.listName)) + ',' + std::to_string(p.rank)));
    }
    ctx.PrintLines(lines);
    return 0;
}

// The recorder reports each list through Told, which uses the other members. They are declared
// before it and so exist by the time it is built.
CliHistory::CliHistory(std::ostream& err)
    : err_(err)
    , recorder_([this](const StoredList& list, uint64_t, const RecordStatus& status) { Told(list, status); })
{
}

std::optional<RecordStatus> CliHistory::Last() const
{
    const std::lock_guard lock(lock_);
    return last_;
}

// Returns a copy made under the lock, so the caller can go through it while another thread is
// still storing.
std::vector<RefreshedList> CliHistory::Stored() const
{
    const std::lock_guard lock(lock_);
    return stored_;
}

void CliHistory::Told(const StoredList& list, const RecordStatus& status)
{
    // One lock covers all three updates, so the newest status and the stored lists change
    // together. The message goes through TellLocked because Tell would lock the same non-recursive
    // mutex again and hang.
    const std::lock_guard lock(lock_);
    last_ = status;
    // Keeps the address of the site and no copy, so the sites must outlive every use of Stored();
    // main declares its registry before the CliHistory.
    stored_.push_back({ &list.site, list.index });
    TellLocked(status.message);
}

void CliHistory::Tell(const std::string& message)
{
    const std::lock_guard lock(lock_);
    TellLocked(message);
}

// The caller must hold lock_, which guards said_. The insert succeeds only for a text not seen
// before: the same message from twenty lists gives one line, and an empty one gives none.
void CliHistory::TellLocked(const std::string& message)
{
    if (!message.empty() && said_.insert(message).second)
        err_ << "shuhai-cli: history: " << message << '\n';
}

void PrintChanges(const Context& ctx, const BookList& entries, const std::optional<Movement>& movement)
{
    if (!movement && IsRanking(entries))
        ctx.err << "shuhai-cli: no earlier snapshot with entries to compare with\n";
    BookList lines;
    // `moves` runs parallel to `entries` and must have an element for each. The entries are GBK
    // already, so only the marker is converted.
    for (size_t i = 0; i < entries.size(); ++i)
        lines.push_back((movement ? Utf8ToGbk(MarkerText(movement->moves[i])) : std::string()) + '\t' + entries[i]);
    if (movement) {
        for (const auto& dropped : movement->dropped)
            lines.push_back(Utf8ToGbk("跌出") + '\t' + dropped);
    }
    ctx.PrintLines(lines);
}

} // namespace shuhai::cli
