// Shared parts of the verbs: the verb table and argument parsing.
#include "cli/command.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "scan/encoding.h"
#include "scan/files.h"
#include "sites/site_table.h"

namespace shuhai::cli {

// Each of these is defined in a verb's own source file and declared here only so that the table
// can take its address. They have to stay in shuhai::cli and outside an unnamed namespace, or the
// table would refer to functions that no file defines.
int RunSites(Context&);
int RunHosts(Context&);
int RunLists(Context&);
int RunUrl(Context&);
int RunParse(Context&);
int RunRefresh(Context&);
int RunShow(Context&);
int RunCheck(Context&);
int RunSearchUrl(Context&);
int RunTitle(Context&);
int RunHistory(Context&);
int RunFind(Context&);
int RunTrend(Context&);
int RunSite(Context&);
int RunFollow(Context&);
int RunEvents(Context&);
int RunFeed(Context&);
int RunExport(Context&);
int RunSchedule(Context&);

// A verb with several forms has several rows under one name (history, follow, site). The rows of
// one name share the same function and the same SiteNeed, so a lookup by name may stop at any of
// them; the function itself tells the forms apart from its arguments. Keep that so when adding a
// form.
const std::vector<Command>& Commands()
{
    // Built at the first call and kept to the end of the program, so the returned reference stays
    // valid. A row that gives no fifth value gets SiteNeed::Every from the default in Command.
    static const std::vector<Command> commands = {
        { "sites", "", "page index, key, caption, folder, number of lists and source (built-in or file) of every site",
            &RunSites, SiteNeed::Outlines },
        { "hosts", "", "every host setting as Name=value, after overrides", &RunHosts },
        { "lists", "SITE [--raw]", "the ranking-list names of SITE, in order", &RunLists },
        { "url", "SITE INDEX", "the address of list INDEX of SITE", &RunUrl },
        { "parse", "SITE INDEX FILE [--content-type VALUE] [--raw]",
            "the entries the list would hold if FILE were its fetched page (--content-type: the answer's "
            "Content-Type, for a site whose encoding is auto)",
            &RunParse },
        { "refresh", "SITE INDEX [--changes] [--raw] | SITE all | all",
            "fetch, parse and store list INDEX of SITE, then print it (--changes: each entry after its move since "
            "the last good snapshot, then the books that dropped off; a refresh that fails prints 没有, keeps a "
            "stored list with entries and exits 1); with all, store every list of SITE or of "
            "every site without printing them and print a summary (exit 1 when some list gave 没有; Ctrl-C or "
            "SIGTERM cancels, keeping what is stored: exit 130 or 143)",
            &RunRefresh },
        { "show", "SITE INDEX [--raw]", "print the stored list (exit 1 when there is none)", &RunShow,
            SiteNeed::Named },
        { "check", "[SITE]",
            "fetch the first list of every site (or of SITE) and store nothing: one line a site with its host and "
            "the number of entries or why there are none, then the history's full check as history check does "
            "(exit 1 when some site gave none or the history was damaged)",
            &RunCheck },
        { "search-url", "ROW (--title|--author) KEYFILE",
            "the search address of engine ROW (0 to 5) for the GBK keyword held whole in KEYFILE", &RunSearchUrl },
        { "title", "FILE",
            "the title the book actions take from the GBK memo text in FILE, raw, no newline (exit 3 when FILE is "
            "empty)",
            &RunTitle },
        { "history", "SITE INDEX [--at N | --last-good] [--raw]",
            "the recorded snapshots of the list, newest (0) first: number, time, entries or failure; --at N the "
            "entries of snapshot N, --last-good those of the newest with entries (exit 1 when there is none)",
            &RunHistory, SiteNeed::Named },
        { "history", "check",
            "the full check of every page of the history file, with the time it took; a damaged file is set aside "
            "and a new history started (exit 1 when it was damaged)",
            &RunHistory, SiteNeed::Named },
        { "find", "TEXT [--raw] [--format json]",
            "every list whose newest good snapshot holds a title or author containing TEXT (UTF-8): site, list, "
            "rank, time, entry; best ranks first (exit 1 when none); json: one object a line",
            &RunFind, SiteNeed::Outlines },
        { "trend", "TITLE [--author AUTHOR] [--raw] [--format json]",
            "CSV of the rank of the book over time on every list: time,site,list,rank (exit 1 when never listed); "
            "json: one object a line",
            &RunTrend },
        { "follow", "add TITLE [--author AUTHOR] | add --keyword WORD",
            "follow a book, or every book whose title or author holds WORD (/regex/ for a pattern); kept in "
            "follows.toml",
            &RunFollow },
        { "follow", "list | remove N",
            "the follows, numbered, each with every list whose newest good snapshot holds it: rank and movement; "
            "remove N stops following number N",
            &RunFollow },
        { "events", "[--since TIME] [--format json]",
            "the recorded events of followed books (entered, top10, rose, dropped), oldest first; TIME as "
            "2026-05-01 or \"2026-05-01 08:30\" (local); json: one object a line",
            &RunEvents },
        { "feed", "SITE INDEX", "the Atom feed of the list's changes, as written to feeds/", &RunFeed },
        { "export", "SITE INDEX [--at N] --format csv|json",
            "the stored list, or snapshot N of its history, as a table: rank, the site's fields, entry; CSV with a "
            "BOM and CR LF as spreadsheets read it",
            &RunExport },
        { "schedule", "on [--every 6h] | off | (nothing)",
            "a systemd user timer that runs refresh all every interval (at least 15m; m, h or d), enabled at once "
            "when a user manager runs; off removes it; alone says what is set",
            &RunSchedule },
        { "site", "check FILE", "load the site file FILE alone: its key, caption, lists and addresses, or every error",
            &RunSite },
        { "site", "try FILE INDEX PAGE [--content-type VALUE] [--trace[=N]] [--raw]",
            "the entries list INDEX of site file FILE would hold for the saved PAGE, fetched with the Content-Type "
            "VALUE; --trace shows each step of the first N rows (3 when N is not given)",
            &RunSite },
    };
    return commands;
}

const SiteRegistry& Context::Sites() const
{
    // A logic_error rather than a CliError: no argument of the user is at fault here, but a verb
    // that asks for sites it was not given.
    if (sites == nullptr)
        throw std::logic_error("the verb was given no sites");
    return *sites;
}

HostTable Context::Hosts() const
{
    // The override runs inside the try as well, so a HostsError from either step ends as a
    // one-line usage error. Each call loads the hosts anew and prints the warnings again, so a
    // verb calls this once and passes the table on.
    try {
        HostTable hosts = LoadHosts(Sites().HostDefaults(), dataRoot, hostsFile);
        hosts.Override(demoHosts, "--demo");
        for (const std::string& warning : hosts.Warnings())
            err << "shuhai-cli: warning: " << warning << '\n';
        return hosts;
    } catch (const HostsError& e) {
        throw CliError(e.what());
    }
}

const std::string& Context::Arg(size_t i, const char* what) const
{
    // Positions count what is left in args, so a verb takes its flags and options out before it
    // reads arguments by position.
    if (i >= args.size())
        throw CliError(std::string("missing ") + what);
    return args[i];
}

void Context::ExpectArgs(size_t count) const
{
    // Checks only for too many; too few are reported by Arg. With count 2 and three arguments,
    // args[2], the first one too many, is named.
    if (args.size() > count)
        throw CliError("unexpected argument \"" + args[count] + "\"");
}

// Lines are converted into one block at a time, which goes out whole.
constexpr size_t kBlockBytes = size_t { 256 } << 10;

// Nothing is written out on destruction, so whoever makes a printer has to call Flush() after the
// last line.
LinePrinter::LinePrinter(std::ostream& out, bool raw)
    : EntrySink(kEveryEntry) // the entries go out one by one: none is held
    , out_(out)
    , raw_(raw)
    , block_(std::make_unique_for_overwrite<char[]>(kBlockBytes))
{
}

void LinePrinter::Write(std::string_view line)
{
    if (!out_)
        return; // a failed write has ended the output
    // Asks for the most the line can take: its bytes and CR LF when raw (10 bytes ask for 12),
    // otherwise the room its UTF-8 form may need and one line feed. What the conversion does not
    // use is given back below, where used_ is set from the place the writing really ended.
    char* d = RoomFor(raw_ ? line.size() + 2 : Utf8RoomFor(line.size()) + 1);
    // The line is longer than a whole block. RoomFor has already written out what the block held,
    // so writing directly to the stream keeps the lines in order, and used_ stays 0.
    if (d == nullptr) {
        std::string whole;
        if (raw_) {
            whole.append(line).append("\r\n");
        } else {
            AppendGbkAsUtf8(whole, line);
            whole += '\n';
        }
        out_.write(whole.data(), static_cast<std::streamsize>(whole.size()));
        return;
    }
    if (raw_) {
        d = std::copy(line.begin(), line.end(), d);
        *d++ = '\r';
        *d++ = '\n';
    } else {
        d = WriteGbkAsUtf8(d, line);
        *d++ = '\n';
    }
    used_ = static_cast<size_t>(d - block_.get());
}

// Needs no raw form, since takesUtf8() is true only when raw_ is not set. The entry itself is left
// unused because the pieces already spell it in UTF-8, which saves converting it again.
void LinePrinter::TakeWithUtf8(std::string&& /*entry*/, std::span<const std::string_view> utf8)
{
    if (!out_)
        return;
    // Starts at 1 for the line feed: pieces of 6 and 9 bytes ask for 16.
    size_t size = 1;
    for (const std::string_view piece : utf8)
        size += piece.size();
    char* d = RoomFor(size);
    if (d == nullptr) {
        for (const std::string_view piece : utf8)
            out_.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        out_.put('\n');
        return;
    }
    for (const std::string_view piece : utf8) {
        CopyPiece(d, piece.data(), piece.size());
        d += piece.size();
    }
    *d++ = '\n';
    used_ = static_cast<size_t>(d - block_.get());
}

// Only finds the place; the caller moves used_ on after writing. With 262000 of the 262144 bytes
// used, 144 are free: a request for 200 writes the block out and gets its start, while one for
// 300000 writes it out and gets nullptr.
char* LinePrinter::RoomFor(size_t bytes)
{
    // used_ never exceeds kBlockBytes, so the subtraction cannot wrap round.
    if (bytes > kBlockBytes - used_)
        Flush();
    return bytes > kBlockBytes ? nullptr : block_.get() + used_;
}

void LinePrinter::Flush()
{
    out_.write(block_.get(), static_cast<std::streamsize>(used_));
    // Reset even when the write failed: the stream then keeps its failed state, and the next Write
    // stops at its check of out_.
    used_ = 0;
}

void Context::PrintLines(const BookList& lines) const
{
    LinePrinter printer = Printer();
    for (const std::string& line : lines)
        printer.Write(line);
    // A list shorter than a block reaches the stream only here.
    printer.Flush();
}

void Context::PrintNotes(const EntrySink& parsed) const
{
    // Notes go to stderr so that stdout holds nothing but the entries.
    for (const std::string& note : parsed.notes())
        err << "shuhai-cli: " << note << '\n';
}

void Context::PrintFailure(const ListFailure& failure) const
{
    // A list that did not fail prints nothing, so callers need not check first.
    if (failure.failed())
        err << "shuhai-cli: " << EnglishText(failure) << '\n';
}

const Site& SiteArg(const Context& ctx, size_t i)
{
    const std::string& key = ctx.Arg(i, "SITE");
    const Site* site = ctx.Sites().Find(key);
    // The argument may be written differently from the site's own key, so the key is used for the
    // comparison and the message once a site is found.
    const std::string& named = site != nullptr ? site->key : key;
    // Comes before the test for an unknown site, so that a key whose file was skipped is reported
    // as skipped and not as unknown. It also applies when Find did return a site: the verb then
    // stops rather than work with another definition than the one the user wrote.
    for (const std::string& skipped : ctx.Sites().skippedKeys)
        if (SameSiteKey(skipped, named))
            throw CliError("the site file of \"" + named + "\" was skipped (see above)");
    if (site == nullptr)
        throw CliError("unknown site \"" + key + "\" (see shuhai-cli sites)");
    // Refers into the registry, not to a copy, so callers may keep its address while the registry
    // lives, as the batch lists do.
    return *site;
}

int ListIndexArg(const Context& ctx, size_t i, const Site& site)
{
    const std::string& text = ctx.Arg(i, "INDEX");
    int index = -1;
    // The whole text has to be a number: "3x" stops before the end, an empty text or one too large
    // for int sets the error, and "-1" parses but falls to the range test. For a site with 12
    // lists, "11" is accepted and "12" refused. Callers rely on this range when they index
    // site.lists without a check.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
    if (error != std::errc() || end != text.data() + text.size() || index < 0
        || index >= static_cast<int>(site.lists.size()))
        throw CliError("list index \"" + text + "\" is out of range for " + site.key + " (0 to "
            + std::to_string(site.lists.size() - 1) + ")");
    return index;
}

std::string ReadFileArg(const Context& ctx, size_t i)
{
    // The copy is made before the temporary FileBytes goes away at the end of the statement;
    // returning the view itself would leave it dangling.
    return std::string(PageFileArg(ctx, i).view());
}

FileBytes PageFileArg(const Context& ctx, size_t i)
{
    // Only a FileError is translated; the CliError that Arg throws for a missing argument passes
    // through unchanged.
    try {
        return FileBytes(ctx.Arg(i, "FILE"));
    } catch (const FileError& e) {
        throw CliError(e.what());
    }
}

std::string SiteKeys(std::span<const SiteOutline> sites)
{
    std::string keys;
    for (const SiteOutline& site : sites) {
        if (!keys.empty())
            keys += ", ";
        // The cast to unsigned char is needed because std::tolower is undefined for a negative
        // char other than EOF.
        for (const char c : site.key)
            keys += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return keys;
}

std::string TakeFormat(Context& ctx, std::initializer_list<std::string_view> formats)
{
    const std::optional<std::string> format = TakeOption(ctx, "--format");
    // `formats` must not be empty, as its first element is the default: with { "csv", "json" } and
    // no --format the result is "csv".
    if (!format)
        return std::string(*formats.begin());
    // The comparison is exact, so "CSV" is refused when only "csv" is listed.
    if (std::find(formats.begin(), formats.end(), *format) == formats.end()) {
        std::string known;
        for (const std::string_view f : formats)
            known += (known.empty() ? "" : ", ") + std::string(f);
        throw CliError("--format " + *format + " is not one of " + known);
    }
    return *format;
}

bool TakeFlag(Context& ctx, std::string_view flag)
{
    // Takes out the first occurrence only; a flag given twice leaves one behind, which then counts
    // as a positional argument.
    const auto it = std::find(ctx.args.begin(), ctx.args.end(), flag);
    if (it == ctx.args.end())
        return false;
    ctx.args.erase(it);
    return true;
}

std::optional<std::string> TakeOption(Context& ctx, std::string_view option)
{
    const auto it = std::find(ctx.args.begin(), ctx.args.end(), option);
    if (it == ctx.args.end())
        return std::nullopt;
    // Checked before it + 1 is read, which would otherwise be past the last argument.
    if (it + 1 == ctx.args.end())
        throw CliError(std::string(option) + " needs a value");
    // Copied first, because the erase destroys the argument it points to. Whatever follows the
    // option is its value, even a text that starts with "--". From SITE 0 --at 2 the verb gets "2"
    // and keeps SITE 0.
    std::string value = *(it + 1);
    ctx.args.erase(it, it + 2);
    return value;
}

} // namespace shuhai::cli
