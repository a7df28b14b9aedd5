// 小说520: the "ShowBookTop" scheme with a table of rows.
#include "sites/show_book_top.h"

namespace shuhai {
namespace {

using F = ShowBookTopField;

constexpr ShowBookTopMarkers kMarkers {
    .anchor = "\xC0\xE0\xB1\xF0", // 类别
    .regionEnd = "</table>",
    .row = "<tr>",
    .steps = { { "aspx\">", "</a>", F::Category }, { "font", "", F::None }, { "\">", "</font>", F::Title },
        { ".shtml\">", "</a>", F::Chapter }, { "\">", "</td>", F::Author }, { "\">", "</td>", F::Date },
        { "\">", "</td>", F::Status } },
    .cutDateAtAmpersand = true,
};

} // namespace

Site Xs520Site()
{
    return ShowBookTopSite(6, "xs520", "小说520", "HostXs520", kMarkers);
}

} // namespace shuhai
