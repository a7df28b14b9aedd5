// shuhai-cli export: a list, or a snapshot of it, as CSV or JSON for other tools.
#include <charconv>

#include "cli/command.h"
#include "cli/history_record.h"
#include "follow/export.h"
#include "scan/encoding.h"
#include "sites/refresh.h"

namespace shuhai::cli {
namespace {

// Snapshot `text` (0 = newest) of the list with its fields; a CliError when there is none
// such or it failed.
BookList SnapshotEntries(const Context& ctx, const Site& site, int index, const std::string& text, EntryFields& fields)
{
    const std::string& name = site.lists[static_cast<size_t>(index)];
    BookList entries;
    const auto read = [&](const History& history) {
        const std::vector<SnapshotInfo> snapshots = history.Snapshots(site.key, name);
        size_t n = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
        if (error != std::errc() || end != text.data() + text.size() || n >= snapshots.size())
            throw CliError("snapshot \"" + text + "\" of " + site.key + " " + GbkToUtf8(name) + " is not recorded ("
                + std::to_string(snapshots.size()) + " are)");
        if (!snapshots[n].failure.empty())
            throw CliError("snapshot " + text + " failed: " + snapshots[n].failure);
        entries = history.Entries(snapshots[n].id, &fields);
    };
    if (!ReadCliHistory(ctx, read))
        throw CliError("snapshot \"" + text + "\" of " + site.key + " " + GbkToUtf8(name) + " is not recorded (0 are)");
    return entries;
}

// The fields of the snapshot that holds the stored texts; without one, or without a
// history that can be read, none: the texts show them.
EntryFields StoredFields(const Context& ctx, const Site& site, int index, const BookList& entries)
{
    EntryFields fields;
    try {
        ReadCliHistory(ctx, [&](const History& history) {
            if (auto found = history.FieldsOfTexts(site.key, site.lists[static_cast<size_t>(index)], entries))
                fields = std::move(*found);
        });
    } catch (const CliError&) {
        // A history that cannot be read: the stored list is exported all the same.
    }
    return fields;
}

// The stored list, with the fields of the snapshot that holds its texts when there is one.
BookList StoredEntries(const Context& ctx, const Site& site, int index, EntryFields& fields)
{
    const std::string& dataRoot = ctx.dataRoot;
    const RankingList list(site, index, dataRoot);
    std::optional<BookList> entries;
    try {
        entries = list.Load();
    } catch (const FileError& e) {
        throw CliError(e.what());
    }
    if (!entries)
        throw CliError("no stored list at " + list.path() + " (run shuhai-cli refresh first)");
    fields = StoredFields(ctx, site, index, *entries);
    return *entries;
}

} // namespace

int RunExport(Context& ctx)
{
    const std::optional<std::string> at = TakeOption(ctx, "--at");
    const std::string format = TakeFormat(ctx, { "csv", "json" });
    const Site& site = SiteArg(ctx, 0);
    const int index = ListIndexArg(ctx, 1, site);
    ctx.ExpectArgs(2);
    EntryFields fields;
    const BookList entries
        = at ? SnapshotEntries(ctx, site, index, *at, fields) : StoredEntries(ctx, site, index, fields);
    const ExportTable table = ExportTableOf(entries, fields, site.parser(index).fieldNames());
    const std::string text = format == "csv" ? ExportCsv(table) : ExportJson(table);
    ctx.out.write(text.data(), static_cast<std::streamsize>(text.size()));
    return 0;
}

} // namespace shuhai::cli
