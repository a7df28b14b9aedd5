// The shared parser and lists of the "ShowBookTop" sites.
#include "sites/show_book_top.h"

#include "scan/frame.h"

namespace shuhai {

// Cuts book entries out of a ranking page by running a table of marker steps over each row, and
// builds the Site that uses this parser. ScanFrame finds the rows. For each one the steps fill
// slots indexed by field, and Compose joins them with fixed labels in one order, whatever order
// the page has them in. A step moves the row's cursor, so the order of the steps must follow the
// page.
BookList ParseShowBookTop(std::string_view page, const ShowBookTopMarkers& markers)
{
    const FrameLayout layout { .anchor = markers.anchor, .regionEnd = markers.regionEnd, .row = markers.row };
    return ScanFrame(page, layout, [&markers](RowCursor& row) {
        // None is the last enumerator, so its value is the number of real fields. A field without
        // a step stays an empty view.
        std::string_view fields[static_cast<int>(ShowBookTopField::None)];
        for (const ShowBookTopStep& step : markers.steps) {
            if (step.field == ShowBookTopField::None)
                row.MoveTo(step.open);
            else
                fields[static_cast<int>(step.field)] = row.Take(step.open, step.close);
        }
        const auto field = [&fields](ShowBookTopField f) -> std::string_view { return fields[static_cast<int>(f)]; };
        std::string_view date = field(ShowBookTopField::Date);
        // Without an "&" find gives npos, and substr then keeps the whole date.
        if (markers.cutDateAtAmpersand)
            date = date.substr(0, date.find('&'));
        using namespace label;
        return Compose({ kFieldOpen, field(ShowBookTopField::Category), kClose, kTitleOpen,
            field(ShowBookTopField::Title), kTitleClose, kAuthor, field(ShowBookTopField::Author), kCloseSpace,
            kLatestChapter, field(ShowBookTopField::Chapter), kClose, kUpdateDate, date, kClose, kStatus,
            field(ShowBookTopField::Status), kClose });
    });
}

Site ShowBookTopSite(int page, std::string key, std::string_view captionUtf8, std::string_view hostSetting,
    const ShowBookTopMarkers& markers)
{
    Site site;
    site.page = page;
    site.key = std::move(key);
    site.caption = Gbk(captionUtf8);
    site.folder = site.caption;
    // The list number in the address is the item index plus one.
    site.lists = GbkList({ "总点击榜", "月点击榜", "周点击榜", "总推荐榜", "月推荐榜", "周推荐榜", "总收藏榜",
        "总字数榜", "原创点击", "新书周榜", "全本回顾榜", "入站时间" });
    site.address = [host = std::string(hostSetting)](int index, const HostTable& hosts) {
        return HttpAddress(hosts, host, "/Book/ShowBookTop.aspx?id=" + std::to_string(index + 1));
    };
    // Only a reference to the markers is kept, so they must outlive the Site and its copies.
    site.parse = [&markers](std::string_view text, int) { return ParseShowBookTop(text, markers); };
    return site;
}

} // namespace shuhai
