// shuhai-bench cases of the history: recording a snapshot, the movement of a long list,
// the row filter, find, trend and one snapshot by its number over generated histories of
// one and ten million entry rows, the size of their files against the bytes of the
// entries they hold, what refreshes of a list that does not change add to the file, and
// the follow-up of a refresh (events of followed books, a feed) on the smaller history.
// With SHUHAI_BENCH_HISTORIES=DIR set, the generated histories are kept in DIR/1M/ and
// DIR/10M/ for timing shuhai-cli on them.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <type_traits>

#include <stdlib.h>

#include <benchmark/benchmark.h>

#include "follow/follow_up.h"
#include "follow/follows.h"
#include "history/filter.h"
#include "history/history.h"
#include "history/movement.h"
#include "scan/encoding.h"
#include "scan/files.h"
#include "sites/site_table.h"

namespace shuhai::bench {
namespace {

constexpr int kSites = 10;
constexpr int kListsPerSite = 10;
constexpr int kListEntries = 50; // 10 x 10 lists x 200 rounds x 50 = 1,000,000 rows
constexpr int kCandidates = 80; // the books that take turns on one list

// A title of four characters from the book's number, so that titles differ and share pieces.
std::string TitleUtf8(int book)
{
    static const char* const kChars[] = { "天", "地", "玄", "黄", "宇", "宙", "洪", "荒", "日", "月", "星", "辰", "剑",
        "仙", "魔", "神", "龙", "凤", "风", "云", "山", "河", "雪", "夜" };
    constexpr int n = static_cast<int>(std::size(kChars));
    std::string title;
    for (int i = 0, v = book; i < 4; ++i, v /= n)
        title += kChars[v % n];
    return title;
}

std::string Entry(int book)
{
    return Utf8ToGbk("【玄幻】『" + TitleUtf8(book) + "』   作者:【作者" + std::to_string(book % 997)
        + "】 最新章节：【第" + std::to_string(book % 1500) + "章 归来】更新日期：【2009-06-12】状态：【连载】");
}

// Lists of the built-in sites, so that shuhai-cli can name them: ten of each of these
// (世纪文学 twice, lists 0 to 9 and 10 to 19).
struct ListOf {
    const char* site;
    int first;
};
constexpr ListOf kLists[kSites] = { { "qidian", 0 }, { "sjwx", 0 }, { "sjwx", 10 }, { "xsyd", 0 }, { "xstx", 0 },
    { "xs520", 0 }, { "cwj", 0 }, { "xxzw", 0 }, { "79wx", 0 }, { "xhxs", 0 } };

std::string SiteKey(int list)
{
    return kLists[list / kListsPerSite].site;
}

std::string ListName(int list)
{
    const ListOf& of = kLists[list / kListsPerSite];
    static const SiteRegistry builtIns = LoadSites({});
    return builtIns.Find(of.site)->lists.at(static_cast<size_t>(of.first + list % kListsPerSite));
}

// A generated history of `rounds` hourly refreshes of every list, built on first use
// in a temporary folder removed at exit (or kept under SHUHAI_BENCH_HISTORIES).
class GeneratedHistory {
public:
    GeneratedHistory(int rounds, const char* name)
    {
        if (const char* keep = std::getenv("SHUHAI_BENCH_HISTORIES")) {
            folder_ = std::filesystem::path(keep) / name;
            std::filesystem::remove_all(folder_);
            std::filesystem::create_directories(folder_);
            keep_ = true;
        } else {
            std::string tmpl = (std::filesystem::temp_directory_path() / "shuhai-bench-XXXXXX").string();
            folder_ = ::mkdtemp(tmpl.data());
        }
        int64_t now = 1'700'000'000;
        history_.emplace(HistoryFilePath(root()), [&now] { return now; });
        // Generation only: no sync at checkpoints, the file is thrown away anyway.
        history_->database().Execute("PRAGMA synchronous = OFF");
        std::mt19937 random(15);
        std::vector<std::vector<int>> order(kSites * kListsPerSite);
        for (int list = 0; list < static_cast<int>(order.size()); ++list) {
            for (int i = 0; i < kCandidates; ++i)
                order[list].push_back(list * 37 + i);
        }
        BookList pool;
        for (int book = 0; book < static_cast<int>(order.size()) * 37 + kCandidates; ++book)
            pool.push_back(Entry(book));
        for (int round = 0; round < rounds; ++round, now += 3600) {
            for (int list = 0; list < static_cast<int>(order.size()); ++list) {
                auto& books = order[list];
                // A few books change places each hour, some rise from below the list.
                for (int swaps = 0; swaps < 10; ++swaps)
                    std::swap(books[random() % kCandidates], books[random() % kCandidates]);
                BookList entries;
                for (int i = 0; i < kListEntries; ++i)
                    entries.push_back(pool[books[i]]);
                for (const auto& e : entries)
                    entryBytes_ += e.size();
                history_->Record({ SiteKey(list), ListName(list), std::move(entries), "" });
            }
        }
        history_->database().Execute("PRAGMA wal_checkpoint(TRUNCATE); PRAGMA synchronous = NORMAL");
        snapshotsOfAList_ = rounds;
    }
    ~GeneratedHistory()
    {
        history_.reset();
        std::error_code ignored;
        if (!keep_)
            std::filesystem::remove_all(folder_, ignored);
    }

    History& history() { return *history_; }
    std::string root() const { return folder_.string() + "/"; }
    int64_t entryBytes() const { return entryBytes_; }
    int snapshotsOfAList() const { return snapshotsOfAList_; }

private:
    std::filesystem::path folder_;
    bool keep_ = false;
    std::optional<History> history_;
    int64_t entryBytes_ = 0;
    int snapshotsOfAList_ = 0;
};

// 100 lists x 50 entries x rounds: 200 rounds make one million rows, 2,000 ten million.
template <int kRounds> GeneratedHistory& Generated()
{
    static GeneratedHistory generated(kRounds, kRounds == 200 ? "1M" : "10M");
    return generated;
}
using Million = std::integral_constant<int, 200>;
using TenMillion = std::integral_constant<int, 2000>;

BookList Snapshot(int firstBook, int count)
{
    BookList entries;
    for (int i = 0; i < count; ++i)
        entries.push_back(Entry(firstBook + i));
    return entries;
}

// Not a timing: the file's bytes against the entry bytes it holds (goal: at most 2).
template <typename Rows> void FileSize(benchmark::State& state)
{
    GeneratedHistory& generated = Generated<Rows::value>();
    const double file = static_cast<double>(std::filesystem::file_size(HistoryFilePath(generated.root())));
    for (auto _ : state)
        benchmark::DoNotOptimize(file);
    state.counters["file_MB"] = file / 1e6;
    state.counters["entries_MB"] = static_cast<double>(generated.entryBytes()) / 1e6;
    state.counters["ratio"] = file / static_cast<double>(generated.entryBytes());
}
BENCHMARK(FileSize<Million>)->Name("history/file-size-1M-rows")->Iterations(1);
BENCHMARK(FileSize<TenMillion>)->Name("history10M/file-size-10M-rows")->Iterations(1);

// One 50-entry snapshot into the open history, as the window records; the list changes
// at every refresh, so each holds its own rows.
template <typename Rows> void RecordFifty(benchmark::State& state)
{
    History& history = Generated<Rows::value>().history();
    int first = 0;
    for (auto _ : state)
        history.Record({ "bench", Utf8ToGbk("榜单"), Snapshot(first++ % 1000, kListEntries), "" });
}
BENCHMARK(RecordFifty<Million>)->Name("history/record-50-1M-rows")->Unit(benchmark::kMillisecond);
BENCHMARK(RecordFifty<TenMillion>)->Name("history10M/record-50-10M-rows")->Unit(benchmark::kMillisecond);

// The CLI's one call: open the file, compare with the last good snapshot, record.
void RecordSnapshotWhole(benchmark::State& state)
{
    const std::string root = Generated<Million::value>().root();
    int first = 0;
    for (auto _ : state) {
        if (!RecordSnapshot(root, { "bench", Utf8ToGbk("榜单"), Snapshot(first++ % 1000, kListEntries), "" }).recorded)
            state.SkipWithError("not recorded");
    }
}
BENCHMARK(RecordSnapshotWhole)->Name("history/open-record-50")->Unit(benchmark::kMillisecond);

// The full check over the whole file (shuhai-cli history check, the window when idle).
void FullCheck(benchmark::State& state)
{
    const std::string root = Generated<Million::value>().root();
    for (auto _ : state) {
        const IntegrityReport report = CheckHistory(root, CheckWhen::Now);
        if (!report.checked || !report.notice.empty())
            state.SkipWithError(report.notice.c_str());
    }
}
BENCHMARK(FullCheck)->Name("history/full-check")->Unit(benchmark::kMillisecond);

// Not a timing: what 1,000 refreshes of a 50-entry list that does not change add to a
// history (goal: under 100 KB).
void UnchangedRefreshes(benchmark::State& state)
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "shuhai-bench-XXXXXX").string();
    const std::filesystem::path folder = ::mkdtemp(tmpl.data());
    const std::string path = HistoryFilePath(folder.string() + "/");
    const ListSnapshot snapshot { "bench", Utf8ToGbk("榜单"), Snapshot(0, kListEntries), "" };
    const auto size = [&path](History& history) {
        history.database().Execute("PRAGMA wal_checkpoint(TRUNCATE)");
        return static_cast<double>(std::filesystem::file_size(path));
    };
    double grown = 0;
    for (auto _ : state) {
        History history(path);
        history.Record(snapshot);
        const double before = size(history);
        for (int i = 0; i < 1000; ++i)
            history.Record(snapshot);
        grown = size(history) - before;
    }
    state.counters["grown_KB"] = grown / 1e3;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(UnchangedRefreshes)->Name("history/unchanged-1000-refreshes")->Iterations(1)->Unit(benchmark::kMillisecond);

// A 10,000-entry list against its previous snapshot: a shuffled tenth, 500 books new.
void MovementTenThousand(benchmark::State& state)
{
    const BookList previous = Snapshot(0, 10'000);
    BookList current = Snapshot(500, 10'000);
    std::mt19937 random(15);
    std::shuffle(current.begin(), current.begin() + 1000, random);
    for (auto _ : state)
        benchmark::DoNotOptimize(CompareRankings(previous, current));
}
BENCHMARK(MovementTenThousand)->Name("history/movement-10000")->Unit(benchmark::kMillisecond);

// One keystroke: the whole shown list filtered again by the query typed so far.
void FilterTenThousand(benchmark::State& state)
{
    BookList rows;
    for (int i = 0; i < 10'000; ++i)
        rows.push_back(Entry(i));
    const FilterText text(rows, {});
    for (auto _ : state)
        benchmark::DoNotOptimize(text.Matching(RowFilter("玄 天地")));
}
BENCHMARK(FilterTenThousand)->Name("history/filter-10000")->Unit(benchmark::kMillisecond);

// The first keystroke after a fill: what is searched is taken from the list's fields.
void FilterTextTenThousand(benchmark::State& state)
{
    BookList rows;
    for (int i = 0; i < 10'000; ++i)
        rows.push_back(Entry(i));
    for (auto _ : state)
        benchmark::DoNotOptimize(FilterText(rows, {}));
}
BENCHMARK(FilterTextTenThousand)->Name("history/filter-text-10000")->Unit(benchmark::kMillisecond);

template <typename Rows> void FindAcrossTheHistory(benchmark::State& state)
{
    History& history = Generated<Rows::value>().history();
    size_t hits = 0;
    for (auto _ : state)
        hits = history.Find("天地").size();
    state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(FindAcrossTheHistory<Million>)->Name("history/find-1M-rows")->Unit(benchmark::kMillisecond);
BENCHMARK(FindAcrossTheHistory<TenMillion>)->Name("history10M/find-10M-rows")->Unit(benchmark::kMillisecond);

template <typename Rows> void TrendAcrossTheHistory(benchmark::State& state)
{
    History& history = Generated<Rows::value>().history();
    const std::string title = TitleUtf8(40);
    size_t points = 0;
    for (auto _ : state)
        points = history.Trend(title, std::nullopt).size();
    state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(TrendAcrossTheHistory<Million>)->Name("history/trend-1M-rows")->Unit(benchmark::kMillisecond);
BENCHMARK(TrendAcrossTheHistory<TenMillion>)->Name("history10M/trend-10M-rows")->Unit(benchmark::kMillisecond);

// history SITE INDEX --at N: snapshot N, half-way back through the list's snapshots, and
// its entries.
template <typename Rows> void SnapshotByNumber(benchmark::State& state)
{
    GeneratedHistory& generated = Generated<Rows::value>();
    const History& history = generated.history();
    const size_t number = static_cast<size_t>(generated.snapshotsOfAList() / 2);
    for (auto _ : state) {
        const auto snapshot = history.SnapshotAt(SiteKey(0), ListName(0), number);
        if (!snapshot || history.Entries(snapshot->id).size() != kListEntries)
            state.SkipWithError("no such snapshot");
    }
}
BENCHMARK(SnapshotByNumber<Million>)->Name("history/at-N-1M-rows")->Unit(benchmark::kMillisecond);
BENCHMARK(SnapshotByNumber<TenMillion>)->Name("history10M/at-N-10M-rows")->Unit(benchmark::kMillisecond);

} // namespace
} // namespace shuhai::bench

namespace shuhai::bench {
namespace {

// The generated lists as sites of their own, as the follow-up takes them.
const std::vector<Site>& GeneratedSites()
{
    static const std::vector<Site> sites = [] {
        std::vector<Site> made(kSites);
        for (int list = 0; list < kSites * kListsPerSite; ++list) {
            Site& site = made[static_cast<size_t>(list / kListsPerSite)];
            site.key = SiteKey(list);
            site.caption = site.folder = site.key;
            site.lists.push_back(ListName(list));
        }
        return made;
    }();
    return sites;
}

// The follow-up of a refresh of every list, with 1,000 followed books: the events of
// each list's newest snapshot against its previous good one, looked up and recorded.
void EventsOfAThousandBooks(benchmark::State& state)
{
    GeneratedHistory& generated = Generated<Million::value>();
    std::vector<Follow> follows;
    for (int book = 0; book < 1000; ++book)
        follows.push_back(BookFollow(TitleUtf8(book * 3), std::nullopt));
    SaveFollows(FollowsFilePath(generated.root()), follows);
    std::vector<RefreshedList> lists;
    for (const Site& site : GeneratedSites())
        for (int i = 0; i < static_cast<int>(site.lists.size()); ++i)
            lists.push_back({ &site, i });
    const FollowUpOptions options { .riseAtLeast = 1, .writeFeeds = false, .hosts = nullptr };
    // The first follow-up records the events; the timed ones find the same anew.
    FollowUp(generated.root(), lists, options);
    for (auto _ : state)
        benchmark::DoNotOptimize(FollowUp(generated.root(), lists, options));
}
BENCHMARK(EventsOfAThousandBooks)->Name("follow/events-1000-books-all-lists")->Unit(benchmark::kMillisecond);

// One list's feed made from the history: its last 51 good snapshots read and compared.
void FeedComposed(benchmark::State& state)
{
    GeneratedHistory& generated = Generated<Million::value>();
    const Site& site = GeneratedSites()[0];
    for (auto _ : state)
        benchmark::DoNotOptimize(ListFeed(generated.history(), site, 0, nullptr));
}
BENCHMARK(FeedComposed)->Name("follow/feed-compose")->Unit(benchmark::kMillisecond);

// The same feed written to its file as a refresh writes it (atomically, synced).
void FeedOfAList(benchmark::State& state)
{
    GeneratedHistory& generated = Generated<Million::value>();
    const Site& site = GeneratedSites()[0];
    const std::string path = generated.root() + "feed.xml";
    for (auto _ : state)
        WriteFileAtomic(path, ListFeed(generated.history(), site, 0, nullptr));
}
BENCHMARK(FeedOfAList)->Name("follow/feed-write")->Unit(benchmark::kMillisecond);

} // namespace
} // namespace shuhai::bench
