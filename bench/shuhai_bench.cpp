// shuhai-bench: how fast every parser reads a large page of its site's form, against the
// physical limit of one memmem pass over the same page for the site's row marker and
// against one FindMarker pass; the conversions against glibc iconv doing the same work;
// the stored-list file read and write; FindMarker against memmem.
//
//   shuhai-bench [--benchmark_filter=REGEX] [other Google Benchmark options]
//
// After the runs it prints each parser's time as a ratio to its two passes, and how
// many times faster than iconv each conversion is. The exit
// status is 1 when a case failed (a generated page that its parser did not read whole).
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "bench/compiled.h"
#include "bench/pages.h"
#include "scan/cache_file.h"
#include "scan/encoding.h"
#include "scan/files.h"
#include "scan/page_encoding.h"
#include "scan/scan.h"
#include "sites/refresh.h"
#include "sites/site_table.h"
#include "tests/support/iconv_reference.h"

namespace shuhai::bench {
namespace {

constexpr size_t kPageBytes = size_t { 2 } << 20;

// One memmem pass: every occurrence of `marker`, each search going on after the last.
size_t CountWithMemmem(std::string_view text, std::string_view marker)
{
    size_t count = 0;
    const char* p = text.data();
    const char* end = text.data() + text.size();
    while (const void* hit = ::memmem(p, static_cast<size_t>(end - p), marker.data(), marker.size())) {
        ++count;
        p = static_cast<const char*>(hit) + marker.size();
    }
    return count;
}

// The same pass with the scanner the parsers use.
size_t CountWithFindMarker(std::string_view text, std::string_view marker)
{
    size_t count = 0;
    for (Offset at = FindMarker(marker, text, 0); at >= 0; at = FindMarker(marker, text, at + Offset(marker.size())))
        ++count;
    return count;
}

std::string CaseName(const PageForm& page)
{
    return page.key + "." + std::to_string(page.index);
}

// The compiled yardstick of a site file's steps on the same page text; it must give
// the very entries the file-driven parser gives.
void RegisterCompiled(const std::string& name, CompiledParser compiled, const Site& site,
    std::shared_ptr<std::string> text, const PageForm& page)
{
    benchmark::RegisterBenchmark(("compiled/" + name).c_str(),
        [name, compiled, &site, text, &page](benchmark::State& state) {
            if (compiled(*text) != site.parse(*text, page.index)) {
                state.SkipWithError(("the compiled parser of " + name + " in bench/compiled.cpp and sites/" + page.key
                    + ".toml disagree: mend the compiled parser to the site file, or drop it from CompiledParserOf")
                                        .c_str());
                return;
            }
            for (auto _ : state)
                benchmark::DoNotOptimize(compiled(*text));
            state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text->size()));
        })
        ->Unit(benchmark::kMicrosecond);
}

// `sites` outlive the run of the benchmarks, which hold their sites.
void RegisterParsers(const SiteRegistry& sites, const std::vector<PageForm>& pages)
{
    std::set<std::string> routes;
    for (const PageForm& page : pages) {
        const Site* site = sites.Find(page.key);
        if (site == nullptr)
            continue;
        const std::string name = CaseName(page);
        // The parser on the page text, as ParseBody gives it to the parser after the
        // site's route, keeping the entries' fields as a refresh does; the route is
        // measured on its own below.
        auto text = std::make_shared<std::string>(PageText(*site, page.body));
        benchmark::RegisterBenchmark(("parse/" + name).c_str(), [name, site, text, &page](benchmark::State& state) {
            size_t entries = 0;
            for (auto _ : state) {
                EntryFields fields;
                BookList list = site->parse(*text, page.index, fields);
                entries = list.size();
                benchmark::DoNotOptimize(list);
                benchmark::DoNotOptimize(fields);
            }
            if (entries != page.entries)
                state.SkipWithError(("parsed " + std::to_string(entries) + " entries of " + std::to_string(page.entries)
                    + ": update the generated page of " + name + " in bench/pages.cpp to the site's rules")
                                        .c_str());
            state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text->size()));
            state.counters["rows"] = static_cast<double>(page.rows);
        })->Unit(benchmark::kMicrosecond);
        if (const CompiledParser compiled = CompiledParserOf(page.key, page.index))
            RegisterCompiled(name, compiled, *site, text, page);
        benchmark::RegisterBenchmark(("memmem/" + name).c_str(), [text, &page](benchmark::State& state) {
            size_t count = 0;
            for (auto _ : state) {
                count = CountWithMemmem(*text, page.rowMarker);
                benchmark::DoNotOptimize(count);
            }
            if (count < page.rows)
                state.SkipWithError("the row marker is missing from rows");
            state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text->size()));
        })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("findmarker/" + name).c_str(), [text, &page](benchmark::State& state) {
            size_t count = 0;
            for (auto _ : state) {
                count = CountWithFindMarker(*text, page.rowMarker);
                benchmark::DoNotOptimize(count);
            }
            if (count < page.rows)
                state.SkipWithError("the row marker is missing from rows");
            state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text->size()));
        })->Unit(benchmark::kMicrosecond);
        if (site->route != PageRoute::Gbk && routes.insert(page.key).second) {
            benchmark::RegisterBenchmark(("route/" + page.key).c_str(), [site, &page](benchmark::State& state) {
                for (auto _ : state)
                    benchmark::DoNotOptimize(PageText(*site, page.body));
                state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.body.size()));
            })->Unit(benchmark::kMicrosecond);
        }
    }
}

// A conversion and its yardstick, both over the same text.
struct Conversion {
    const char* name;
    std::string (*ours)(const std::string&);
    std::string (*yardstick)(const std::string&);
    const std::string* text;
};

// What glibc iconv makes of a whole text between two of its encodings.
template <const char* To, const char* From> std::string IconvBetween(const std::string& text)
{
    static reference::Iconv iconv(To, From);
    return reference::IconvText(iconv, text);
}
constexpr char kUtf8[] = "UTF-8";
constexpr char kGb18030[] = "GB18030";
constexpr char kBig5[] = "BIG5-HKSCS";

// Characters outside GBK, sown through the bench page (in every sixteenth cell) so that
// every conversion meets GB18030's four-byte and rare two-byte forms: 𠀀, 한, ḿ, 🚀.
std::string WithCharactersOutsideGbk(const std::string& utf8)
{
    std::string out;
    out.reserve(utf8.size() + utf8.size() / 64);
    size_t from = 0;
    int cell = 0;
    for (size_t at = utf8.find("<td>"); at != std::string::npos; at = utf8.find("<td>", at + 1)) {
        if (++cell % 16 != 0)
            continue;
        out.append(utf8, from, at + 4 - from);
        out += "\xF0\xA0\x80\x80\xED\x95\x9C\xE1\xB8\xBF\xF0\x9F\x9A\x80";
        from = at + 4;
    }
    out.append(utf8, from);
    return out;
}

// The page in Big5: each character Big5 has kept, each other one 書, as a Big5 site
// would have written the page.
std::string Big5Page(const std::string& utf8)
{
    static reference::Iconv toBig5(kBig5, kUtf8);
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        out += reference::Whole(toBig5, std::string_view(utf8).substr(i, n)).value_or("\xAE\xD1");
        i += n;
    }
    return out;
}

// One 2 MB page of Chinese HTML in UTF-8, in GB18030 (as the stored text too) and in
// Big5, and a page-file page, each conversion against glibc iconv doing the same work
// (MemoText against its form of one byte at a time).
void RegisterConversions(const std::vector<PageForm>& pages)
{
    static std::string utf8;
    static std::string gb18030;
    static std::string big5;
    static std::string pageFile;
    for (const PageForm& p : pages) {
        if (p.key == "dwwx")
            utf8 = WithCharactersOutsideGbk(p.body);
        if (p.key == "qidian" && p.index == 0)
            pageFile = p.body;
    }
    gb18030 = Utf8ToGbk(utf8);
    big5 = Big5Page(utf8);
    static const Conversion conversions[] = {
        { "utf8_route", [](const std::string& s) { return Utf8ToGbk(s); }, &IconvBetween<kGb18030, kUtf8>, &utf8 },
        { "auto_route",
            [](const std::string& s) {
                std::string held;
                return std::string(DetectedPageText(s, "", held));
            },
            &IconvBetween<kGb18030, kUtf8>, &utf8 },
        { "gb18030_route", [](const std::string& s) { return Gb18030ToGbk(s); }, &IconvBetween<kGb18030, kGb18030>,
            &gb18030 },
        { "big5_route", [](const std::string& s) { return Big5ToGbk(s); }, &IconvBetween<kGb18030, kBig5>, &big5 },
        { "gbk_to_utf8", [](const std::string& s) { return GbkToUtf8(s); }, &IconvBetween<kUtf8, kGb18030>, &gb18030 },
        { "memo_text", [](const std::string& s) { return MemoText(s); },
            [](const std::string& s) { return reference::MemoText(s); }, &pageFile },
    };
    for (const Conversion& c : conversions) {
        if (c.ours(*c.text) != c.yardstick(*c.text)) {
            std::fprintf(stderr, "shuhai-bench: %s differs from its yardstick on the bench page\n", c.name);
            std::exit(1);
        }
        for (const auto& [kind, run] : { std::pair { "convert/", c.ours }, std::pair { "yardstick/", c.yardstick } })
            benchmark::RegisterBenchmark((kind + std::string(c.name)).c_str(),
                [run = run, &c](benchmark::State& state) {
                    for (auto _ : state)
                        benchmark::DoNotOptimize(run(*c.text));
                    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.text->size()));
                })
                ->Unit(benchmark::kMicrosecond);
    }
}

BookList TenThousandEntries()
{
    BookList entries;
    const std::string head = Utf8ToGbk("【玄幻】『斗破苍穹");
    const std::string rest
        = Utf8ToGbk("』   作者:【天蚕土豆】 最新章节：【第一千章 大结局】更新日期：【2009-05-01】状态：【连载】");
    for (int i = 0; i < 10000; ++i)
        entries.push_back(head + std::to_string(i) + rest);
    return entries;
}

void RegisterCacheFile()
{
    static const BookList entries = TenThousandEntries();
    static const std::string text = FormatCacheText(entries);
    static const std::string folder = [] {
        std::string tmpl = (std::filesystem::temp_directory_path() / "shuhai-bench-XXXXXX").string();
        return std::string(::mkdtemp(tmpl.data()));
    }();
    static const std::string path = folder + "/list.txt";
    benchmark::RegisterBenchmark("cache_file/write_10000", [](benchmark::State& state) {
        for (auto _ : state)
            SaveCacheFile(path, entries);
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("cache_file/read_10000", [](benchmark::State& state) {
        SaveCacheFile(path, entries);
        for (auto _ : state)
            benchmark::DoNotOptimize(LoadCacheFile(path));
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("cache_text/format_10000", [](benchmark::State& state) {
        for (auto _ : state)
            benchmark::DoNotOptimize(FormatCacheText(entries));
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("cache_text/parse_10000", [](benchmark::State& state) {
        for (auto _ : state)
            benchmark::DoNotOptimize(ParseCacheText(text));
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    })->Unit(benchmark::kMicrosecond);
    std::atexit([] { std::filesystem::remove_all(folder); });
}

// FindMarker and memmem over a 300 KB page for a marker that stands only at its end:
// an ASCII tag (its first byte "<" is on every line) and a GBK word.
void RegisterFind(const std::vector<PageForm>& pages)
{
    static std::string page;
    for (const PageForm& p : pages)
        if (p.key == "xs520")
            page = p.body.substr(0, 300 * 1024);
    static const std::string tag = "</body></html>";
    static const std::string word = Utf8ToGbk("版权所有");
    page += tag + word;
    for (const auto& [label, marker] : { std::pair { "tag", &tag }, std::pair { "gbk", &word } }) {
        benchmark::RegisterBenchmark((std::string("find/FindMarker.") + label).c_str(),
            [m = marker](benchmark::State& state) {
                for (auto _ : state)
                    benchmark::DoNotOptimize(FindMarker(*m, page, 0));
                state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
            })
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("find/memmem.") + label).c_str(),
            [m = marker](benchmark::State& state) {
                for (auto _ : state)
                    benchmark::DoNotOptimize(::memmem(page.data(), page.size(), m->data(), m->size()));
                state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
            })
            ->Unit(benchmark::kMicrosecond);
    }
}

// The console report, then each parser's time against its memmem pass.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    using ConsoleReporter::ConsoleReporter;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            if (run.error_occurred) {
                ++failed_;
                continue;
            }
            // With --benchmark_repetitions the fastest run counts: it is the one least
            // disturbed by whatever else the machine was doing.
            const double time = run.GetAdjustedCPUTime();
            const auto [at, added] = times_.emplace(run.benchmark_name(), time);
            if (!added && time < at->second)
                at->second = time;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatios(const std::vector<PageForm>& pages) const
    {
        std::printf("\nEach parser against one FindMarker and one memmem pass for its row marker over the same "
                    "page text\n");
        std::printf("%-14s %-14s %8s %7s %10s %10s %10s %8s %8s\n", "site.list", "mode", "page KB", "rows", "parse us",
            "find us", "memmem us", "to find", "to memmem");
        for (const PageForm& page : pages) {
            const std::string name = CaseName(page);
            const auto parse = times_.find("parse/" + name);
            const auto find = times_.find("findmarker/" + name);
            const auto memmem = times_.find("memmem/" + name);
            if (parse == times_.end() || find == times_.end() || memmem == times_.end())
                continue;
            std::printf("%-14s %-14s %8zu %7zu %10.0f %10.0f %10.0f %7.2fx %8.2fx\n", name.c_str(), page.mode.c_str(),
                page.body.size() / 1024, page.rows, parse->second, find->second, memmem->second,
                parse->second / find->second, parse->second / memmem->second);
        }
        std::printf("\nEach conversion of a 2 MB page against glibc iconv (memo_text: against one byte at a "
                    "time)\n");
        std::printf("%-14s %12s %14s %9s\n", "conversion", "ours us", "yardstick us", "faster");
        for (const char* name :
            { "utf8_route", "auto_route", "gb18030_route", "big5_route", "gbk_to_utf8", "memo_text" }) {
            const auto ours = times_.find(std::string("convert/") + name);
            const auto yardstick = times_.find(std::string("yardstick/") + name);
            if (ours != times_.end() && yardstick != times_.end())
                std::printf("%-14s %12.0f %14.0f %8.1fx\n", name, ours->second, yardstick->second,
                    yardstick->second / ours->second);
        }
        std::printf("\nEach site file's steps against the compiled parser they replace, same page text\n");
        std::printf("%-14s %12s %12s %7s\n", "site.list", "file us", "compiled us", "ratio");
        for (const PageForm& page : pages) {
            const std::string name = CaseName(page);
            const auto parse = times_.find("parse/" + name);
            const auto compiled = times_.find("compiled/" + name);
            if (parse != times_.end() && compiled != times_.end())
                std::printf("%-14s %12.0f %12.0f %6.2fx\n", name.c_str(), parse->second, compiled->second,
                    parse->second / compiled->second);
        }
        for (const char* label : { "tag", "gbk" }) {
            const auto find = times_.find(std::string("find/FindMarker.") + label);
            const auto memmem = times_.find(std::string("find/memmem.") + label);
            if (find != times_.end() && memmem != times_.end())
                std::printf(
                    "FindMarker against memmem, 300 KB, %s marker: %.2fx\n", label, find->second / memmem->second);
        }
    }
    int failed() const { return failed_; }

private:
    std::map<std::string, double> times_;
    int failed_ = 0;
};

} // namespace
} // namespace shuhai::bench

int main(int argc, char** argv)
{
    using namespace shuhai::bench;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    static const std::vector<PageForm> pages = PageForms(kPageBytes);
    static const shuhai::SiteRegistry sites = shuhai::LoadSites({});
    RegisterParsers(sites, pages);
    RegisterConversions(pages);
    RegisterCacheFile();
    RegisterFind(pages);
    RatioReporter reporter(
        ::isatty(1) ? benchmark::ConsoleReporter::OO_Defaults : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios(pages);
    benchmark::Shutdown();
    return reporter.failed() == 0 ? 0 : 1;
}
