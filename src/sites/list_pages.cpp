// The pages of one list, in order, under the site's pace.
#include "sites/list_pages.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <memory>
#include <thread>
#include <unordered_set>

namespace shuhai {
namespace {

using Clock = std::chrono::steady_clock;

// Waits until `at`; false when `cancel` is set meanwhile.
bool WaitUntil(Clock::time_point at, const CancelFlag* cancel)
{
    const auto cancelled = [cancel] { return cancel != nullptr && cancel->load(); };
    // Sleeping at most 50 ms at a time lets a cancel be noticed soon, however long the interval. A
    // time already past skips the loop, but the flag is still read once below.
    for (Clock::time_point now = Clock::now(); now < at && !cancelled(); now = Clock::now())
        std::this_thread::sleep_for(std::min<Clock::duration>(at - now, std::chrono::milliseconds(50)));
    return !cancelled();
}

// The list fails as its `count`-th page of at most `pages` did.
ListResult FailedPage(ListResult page, int count, int pages)
{
    // The page numbers go in before EnglishText reads the failure. The result is the failed page's
    // own, so entries gathered from earlier pages are not in it.
    page.failure.page = count;
    page.failure.pages = pages;
    page.fetchError = EnglishText(page.failure);
    return page;
}

// Entry `entry` of `from` (whose text is `fromText`) with every field it has, added to
// `into` as the entry `text`.
void AddWithFields(
    EntryFields& into, const EntryFields& from, size_t entry, std::string_view fromText, std::string_view text)
{
    // Values are passed by position, so `into` must have the same field names in the same order as
    // `from`.
    std::vector<std::optional<std::string_view>> values;
    for (size_t field = 0; field < from.names().size(); ++field)
        values.push_back(from.Find(entry, fromText, static_cast<int>(field)));
    into.Add(text, values);
}

EntryFields FieldsNamedAs(const EntryFields& fields)
{
    // Only the names are carried over; the callers add the values entry by entry.
    return EntryFields(std::make_shared<const FieldNames>(fields.names()));
}

// The number a rank field holds, blanks around it aside; nullopt for anything else.
std::optional<long> RankNumber(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    long number = 0;
    // from_chars accepts a minus sign but no plus sign, and may stop early: " 12 " gives 12, while
    // "12th" leaves `end` short of the text and is refused, as is a number too large for long.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return number;
}

} // namespace

void OrderByRank(ListResult& list)
{
    const int rank = list.fields.IndexOf("rank");
    if (rank < 0 || !list.fields.Cover(list.entries))
        return;
    // Each pair is the rank and the entry's old place. Ranks 3, 1, 1 sort to the old places 1, 2,
    // 0, the tie keeping its order.
    std::vector<std::pair<long, size_t>> order;
    for (size_t i = 0; i < list.entries.size(); ++i) {
        const std::optional<long> number = RankNumber(list.fields.Get(i, list.entries[i], rank));
        // Nothing in `list` has changed yet, so one unreadable rank leaves it exactly as it came.
        if (!number)
            return; // the row order stays the rank
        order.emplace_back(*number, i);
    }
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    BookList entries;
    entries.reserve(order.size());
    EntryFields fields = FieldsNamedAs(list.fields);
    for (const auto& [number, i] : order) {
        // Copied, not moved: the next call still reads the fields out of the old entry's text.
        entries.push_back(list.entries[i]);
        AddWithFields(fields, list.fields, i, list.entries[i], entries.back());
    }
    // Entries and fields are replaced together, since a field is looked up by its entry's place.
    list.entries = std::move(entries);
    list.fields = std::move(fields);
}

std::vector<std::string> BookKeysOf(const BookList& entries, const EntryFields& given)
{
    const EntryFields fields = FieldsOf(entries, given);
    const int title = fields.IndexOf(field::kTitle);
    const int author = fields.IndexOf(field::kAuthor);
    std::vector<std::string> keys;
    keys.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        // Title "A" with author "B" gives "\tA\nB"; an untitled entry "X" gives "\nX". The newline
        // between title and author keeps "AB" with "C" apart from "A" with "BC".
        const std::string_view named = fields.Get(i, entries[i], title);
        // The mark before keeps a titled key from equalling a whole text.
        std::string key = named.empty() ? "\n" + entries[i] : "\t" + std::string(named);
        if (!named.empty())
            key.append("\n").append(fields.Get(i, entries[i], author));
        keys.push_back(std::move(key));
    }
    return keys;
}

ListResult FetchListPages(const Site& site, int index, FetchEnv& env, const CancelFlag* cancel)
{
    const ListSource& list = site.sources[static_cast<size_t>(index)];
    const std::string host = ListHost(site, index, env.hosts);
    const auto interval = PaceWithOverrides(site.pace, env.hosts.Pace()).minInterval;
    ListResult result;
    std::unordered_set<std::string> seen;
    for (int count = 1; count <= list.maxPages; ++count) {
        const int number = list.firstPage + count - 1;
        // The pause runs from the end of the previous page's handling, and the first page has
        // none. On a cancel the entries gathered so far are returned with the flag set.
        if (count > 1 && !WaitUntil(Clock::now() + interval, cancel)) {
            result.cancelled = true;
            return result;
        }
        const FetchResult fetched = FetchListPage(site, index, env, cancel, number);
        // A 404 after the first page means the list has no more pages, so what was gathered
        // stands. On the first page it goes on to be handled as a failure would.
        if (count > 1 && !fetched.ok() && fetched.httpStatus == 404)
            break;
        ListResult page = ListFromPage(site, index, fetched, host, site.address(index, env.hosts, number));
        if (page.cancelled)
            return page;
        if (count == 1)
            result.warning = page.warning;
        // A later page that fails makes the whole list fail rather than giving a shortened one.
        if (!page.fetchError.empty())
            return count == 1 ? page : FailedPage(std::move(page), count, list.maxPages);
        if (!page.hasEntries()) {
            if (count == 1)
                return page; // as a list of one page would be
            break;
        }
        // The first page settles the field names for the whole list; later pages are compared with
        // them below.
        if (count == 1) {
            result.failure = page.failure;
            result.fields = FieldsNamedAs(page.fields);
        }
        // Values go in by position, so a page whose names differ adds its entries without fields.
        const bool withFields = page.fields.Cover(page.entries) && page.fields.names() == result.fields.names();
        std::vector<std::string> keys = BookKeysOf(page.entries, page.fields);
        for (size_t i = 0; i < page.entries.size(); ++i) {
            // A book already seen is skipped, on this page or an earlier one, so its first place
            // stands. This happens when a book slips from page 1 to page 2 between the two
            // fetches.
            if (!seen.insert(std::move(keys[i])).second)
                continue;
            result.entries.push_back(page.entries[i]);
            if (withFields)
                AddWithFields(result.fields, page.fields, i, page.entries[i], result.entries.back());
        }
    }
    return result;
}

} // namespace shuhai
