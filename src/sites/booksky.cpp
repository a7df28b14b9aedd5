// 快眼看书: three lists in UTF-8, each book a run of script values after "list".
#include "scan/frame.h"
#include "sites/site.h"

namespace shuhai {
namespace {

constexpr std::string_view kActions[] = { "UpdateBook", "TopWeekViewBook", "TopViewBook" };

constexpr std::string_view kAnchor = "\xC8\xCB\xC6\xF8"; // 人气
constexpr std::string_view kRow = "list";
constexpr std::string_view kQuotedOpen = ",'";
constexpr std::string_view kQuotedClose = "'";
constexpr std::string_view kLastOpen = ",";
constexpr std::string_view kLastClose = ");";

// The values of one row in page order: four quoted values, then the popularity.
enum Value { kTitleValue, kAuthorValue, kChapterValue, kLeadValue, kPopularityValue, kValueCount };
struct ValueMarkers {
    std::string_view open;
    std::string_view close;
};
constexpr ValueMarkers kValues[kValueCount] = {
    { kQuotedOpen, kQuotedClose },
    { kQuotedOpen, kQuotedClose },
    { kQuotedOpen, kQuotedClose },
    { kQuotedOpen, kQuotedClose },
    { kLastOpen, kLastClose },
};

// The rows are not bounded by a region: the scan goes on while every value ends at or
// after the one before it, and ends at the first that does not (a value whose close
// is missing sends the cursor to -1), without adding that row.
BookList ParseBookSkyPage(std::string_view page)
{
    const FrameLayout layout { .anchor = kAnchor, .regionEnd = {}, .row = kRow };
    BookList entries;
    Region region;
    if (!LocateRegion(page, layout, region, entries))
        return entries;
    RowCursor row(page, region.first);
    Offset accepted = region.first;
    for (;;) {
        std::string_view values[kValueCount];
        for (int v = 0; v < kValueCount; ++v) {
            values[v] = row.Take(kValues[v].open, kValues[v].close);
            if (row.at() < accepted)
                return entries;
            accepted = row.at();
        }
        using namespace label;
        entries.push_back(Compose({ kFieldOpen, values[kLeadValue], kClose, kTitleOpen, values[kTitleValue],
            kTitleCloseOneSpace, kAuthor, values[kAuthorValue], kCloseSpace, kPopularity, values[kPopularityValue],
            kClose, kLatestChapter, values[kChapterValue], kClose }));
        // The next row is searched from the popularity's ");"; the accepted offset stays.
        row.MoveTo(kRow);
        if (row.at() <= 0)
            return entries;
        if (entries.size() == 1)
            ReserveForRows(
                entries, static_cast<size_t>(row.at() - region.first), page.size() - static_cast<size_t>(row.at()));
    }
}

} // namespace

Site BookSkySite()
{
    Site site;
    site.page = 12;
    site.key = "BookSky";
    site.caption = Gbk("快眼看书");
    site.folder = site.caption;
    site.lists = GbkList({ "最近更新", "本周排行", "总排行" });
    site.route = PageRoute::Utf8;
    site.address = [](int index, const HostTable& hosts) {
        return HttpAddress(hosts, "HostBookSky", "/More.aspx?Action=" + std::string(kActions[index]));
    };
    site.parse = [](std::string_view text, int) { return ParseBookSkyPage(text); };
    return site;
}

} // namespace shuhai
