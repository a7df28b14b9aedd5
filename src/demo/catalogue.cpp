// The sample catalogue: a pool of invented books a list, each with a score that
// swings slowly with the list's fetch count; the best scores are the shown ranking, so
// books rise, fall, and cross the line into and out of the list.
#include "demo/catalogue.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "scan/encoding.h"

namespace shuhai::demo {
namespace {

// Invents a list's books from the hash of its key, the tick and the day alone, so nothing is
// stored and equal inputs give equal books. ListBooks seeds a pool from the key, sorts it by each
// book's score at the tick, and has MakeBook write out the best. A book's seed fixes its title,
// author and pace; the tick moves scores, chapters, counts and minutes, and the day moves the
// dates. The pool must be larger than the shown list, or no book could enter or leave it.
constexpr int kPoolBooks = 32;

// Word lists in UTF-8, converted to GBK once.
constexpr std::array kTitleHeads = { "星河", "剑道", "苍穹", "九州", "凡尘", "青冥", "万古", "烟雨", "山海", "长夜",
    "浮生", "龙城", "天机", "玄门", "北境", "沧澜", "云梦", "紫霄", "红尘", "大荒", "江湖", "神木", "流年", "寒江" };
constexpr std::array kTitleTails = { "长歌", "问道", "纪元", "风云", "仙途", "帝尊", "行记", "奇谭", "战歌", "归途",
    "秘录", "传说", "剑主", "无双", "谣", "梦华录", "守夜人", "书院", "异闻", "烽火", "天下", "明月", "客栈", "灯火" };
constexpr std::array kPenHeads
    = { "墨", "青", "云", "风", "夜", "北", "南", "沈", "白", "秋", "林", "苏", "江", "孤", "陌", "萧" };
constexpr std::array kPenTails = { "白衣", "书生", "散人", "先生", "听雨", "无涯", "醉客", "行舟", "七月", "一笑",
    "流云", "老猫", "观潮", "小楼" };
constexpr std::array kCategories
    = { "玄幻", "仙侠", "都市", "历史", "科幻", "游戏", "言情", "武侠", "灵异", "军事", "奇幻", "竞技" };
constexpr std::array kChapterWords
    = { "归来", "重逢", "破境", "出关", "决战", "夜行", "风起", "入城", "拜师", "问剑", "远行", "惊变", "尾声" };
constexpr std::array kMen = { "林远", "陈默", "萧寒", "顾北", "叶凡", "秦川", "陆离", "沈舟" };
constexpr std::array kWomen = { "苏晴", "夏至", "柳烟", "白芷", "林晚", "洛书", "温言", "姜禾" };
constexpr std::array kSummaries
    = { "少年离乡，一路向北，寻找失落的剑。", "一座古城，一场大雪，一段旧约。", "从小镇书院出发，走进万里山河。",
          "他在乱世里守着一盏灯。", "一封家书，牵出百年前的秘密。", "星海之外，还有人在等她回来。" };

// The SplitMix64 step: it spreads each input bit over the whole result, so that neighbours such as
// listSeed and listSeed + 1 give unrelated seeds. The arithmetic wraps modulo 2^64, which is
// defined for unsigned types.
uint64_t Mix(uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// 64-bit FNV-1a, mixed once more because similar keys would otherwise leave similar high bits, and
// the high bits are used too. A change here gives every list other books.
uint64_t HashKey(std::string_view key)
{
    uint64_t h = 14695981039346656037ull;
    // The cast keeps bytes from 0x80 up from being sign-extended, so the hash does not depend on
    // whether char is signed.
    for (char c : key)
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return Mix(h);
}

template <size_t N> std::string Pick(const std::array<const char*, N>& words, uint64_t h)
{
    return Utf8ToGbk(words[h % N]);
}

// A wave between -1 and 1 with period 1.
double Triangle(double x)
{
    // x minus its nearest whole number gives a distance of 0 to 0.5, stretched to -1 to 1: x = 0
    // gives -1, 0.25 gives 0, 0.5 gives 1 and 0.75 gives 0 again.
    return 4.0 * std::abs(x - std::floor(x + 0.5)) - 1.0;
}

// What stays fixed about a book of the pool: its seed, its title as two word indexes, and the wave
// its score follows.
struct PoolBook {
    uint64_t seed;
    int titleHead;
    int titleTail;
    double base;
    double swing;
    double period;
    double phase;

    // With base 500, swing 100, period 40 and phase 0 the score is 400 at tick 0, 600 at tick 20
    // and 400 again at tick 40.
    double Score(int64_t tick) const { return base + swing * Triangle((static_cast<double>(tick) + phase) / period); }
};

// Distinct titles within a list: the pool walks the title pairs from a random start.
std::vector<PoolBook> Pool(uint64_t listSeed)
{
    std::vector<PoolBook> pool;
    const uint64_t start = listSeed % (kTitleHeads.size() * kTitleTails.size());
    // A stride prime to the number of pairs (2^6 * 3^2) visits distinct pairs.
    constexpr std::array<uint64_t, 8> kStrides = { 5, 7, 11, 13, 17, 19, 23, 29 };
    // The stride comes from higher bits than those that mostly decide the start, so lists with
    // nearby starts can still walk differently.
    const uint64_t stride = kStrides[(listSeed >> 40) % kStrides.size()];
    for (int i = 0; i < kPoolBooks; ++i) {
        const uint64_t seed = Mix(listSeed + static_cast<uint64_t>(i));
        // There are 24 * 24 = 576 pairs. From start 570 with stride 5 the pairs are 570, 575 and
        // 4, that is head 18 with tail 23, head 23 with tail 23, head 4 with tail 0. If a word
        // list changes length, the strides must still share no factor with the new product.
        const uint64_t pair = (start + static_cast<uint64_t>(i) * stride) % (kTitleHeads.size() * kTitleTails.size());
        // Each trait is cut from the seed at its own shift: base 0 to 999, swing 60 to 199, period
        // 30 to 89 ticks, phase 0 to 63. Since a swing is small beside the range of bases, most of
        // the ranking holds from one tick to the next.
        pool.push_back({ .seed = seed,
            .titleHead = static_cast<int>(pair % kTitleHeads.size()),
            .titleTail = static_cast<int>(pair / kTitleHeads.size()),
            .base = static_cast<double>(seed % 1000),
            .swing = 60.0 + static_cast<double>((seed >> 10) % 140),
            .period = 30.0 + static_cast<double>((seed >> 20) % 60),
            .phase = static_cast<double>((seed >> 30) % 64) });
    }
    return pool;
}

std::string Number(uint64_t n)
{
    return std::to_string(n);
}

std::string DayText(std::chrono::sys_days date, int hour, int minute, bool withTime)
{
    const std::chrono::year_month_day day { date };
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(day.year()), static_cast<unsigned>(day.month()),
        static_cast<unsigned>(day.day()));
    std::string out = text;
    if (withTime) {
        std::snprintf(text, sizeof text, " %02d:%02d", hour, minute);
        out += text;
    }
    return out;
}

SampleBook MakeBook(const PoolBook& b, int rank, int64_t tick, uint64_t listSeed, std::chrono::sys_days today)
{
    const uint64_t h = b.seed;
    // A negative tick counts as 0 here; cast to unsigned as it is, it would become a huge count.
    const uint64_t t = static_cast<uint64_t>(std::max<int64_t>(tick, 0));
    SampleBook book;
    book.rank = rank;
    book.title = Utf8ToGbk(kTitleHeads[static_cast<size_t>(b.titleHead)]) + Pick(kTitleTails, b.titleTail);
    book.author = Pick(kPenHeads, h >> 3) + Pick(kPenTails, h >> 7);
    // About one book in three has a category of its own. The others share the one picked by the
    // list's seed, which gives the list a theme.
    book.category = Pick(kCategories, (h >> 11) % 3 == 0 ? h >> 13 : listSeed >> 5);
    // Starts at 40 to 939 and gains 1 to 3 chapters a tick: from 100 at 2 a tick, tick 5 shows
    // chapter 110. The word after the number changes with it.
    const uint64_t chapter = 40 + (h >> 17) % 900 + t * (1 + (h >> 23) % 3);
    book.chapter = Utf8ToGbk("第") + Number(chapter) + Utf8ToGbk("章 ") + Pick(kChapterWords, chapter);
    // The last update lies up to three days back, as on a live list.
    const std::chrono::sys_days day = today - std::chrono::days { static_cast<int>((h >> 27) % 4) };
    const int hour = static_cast<int>((h >> 29) % 24);
    // Moves on by 7 minutes a tick and wraps within the hour: 50, 57, 4. The hour stays as the
    // seed set it.
    const int minute = static_cast<int>((h >> 34) + t * 7) % 60;
    book.date = DayText(day, hour, minute, false);
    book.time = DayText(day, hour, minute, true);
    book.status = Utf8ToGbk((h >> 39) % 5 == 0 ? "完本" : "连载");
    // Three thousand for each chapter plus a fixed extra, so the length grows with the chapters:
    // chapter 110 with an extra of 50 gives "380K".
    book.words = Number(chapter * 3 + (h >> 41) % 200) + "K";
    book.clicks = Number(10000 + (h >> 43) % 90000 + t * (200 + (h >> 47) % 900));
    book.votes = Number(300 + (h >> 45) % 5000 + t * (10 + (h >> 49) % 60));
    book.series = Pick(kTitleHeads, h >> 51) + Utf8ToGbk("系列");
    book.roles = Pick(kMen, h >> 53) + " " + Pick(kWomen, h >> 57);
    book.summary = Pick(kSummaries, h >> 59);
    return book;
}

} // namespace

std::string SampleBook::Field(std::string_view name) const
{
    // The table points at the members, so only the text asked for is copied. "popularity" is a
    // second name for the clicks.
    const std::pair<std::string_view, const std::string*> fields[] = {
        { "title", &title },
        { "author", &author },
        { "category", &category },
        { "chapter", &chapter },
        { "date", &date },
        { "time", &time },
        { "status", &status },
        { "words", &words },
        { "clicks", &clicks },
        { "popularity", &clicks },
        { "votes", &votes },
        { "series", &series },
        { "roles", &roles },
        { "summary", &summary },
    };
    for (const auto& [n, value] : fields)
        if (n == name)
            return *value;
    return std::to_string(rank);
}

std::vector<SampleBook> ListBooks(std::string_view listKey, int64_t tick, std::chrono::sys_days today)
{
    const uint64_t listSeed = HashKey(listKey);
    std::vector<PoolBook> pool = Pool(listSeed);
    // Sorts the whole pool, as a book below the line may have risen above it. Equal scores keep
    // their pool order, so the result is the same on every run.
    std::stable_sort(pool.begin(), pool.end(),
        [tick](const PoolBook& a, const PoolBook& b) { return a.Score(tick) > b.Score(tick); });
    std::vector<SampleBook> books;
    // The pool is indexed without a check, so kShownBooks must not exceed kPoolBooks.
    for (int i = 0; i < kShownBooks; ++i)
        books.push_back(MakeBook(pool[static_cast<size_t>(i)], i + 1, tick, listSeed, today));
    return books;
}

std::chrono::sys_days Today()
{
    // Rounded down to whole days of the system clock, which counts in UTC, so the date changes at
    // midnight UTC and not at local midnight.
    return std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
}

} // namespace shuhai::demo
