// 79文学网: the "ShowBookTop" scheme with a list of rows; the date comes before the author.
#include "sites/show_book_top.h"

namespace shuhai {
namespace {

using F = ShowBookTopField;

constexpr ShowBookTopMarkers kMarkers {
    .anchor = "<div id=\"CrListText\">",
    .regionEnd = "</div>",
    .row = "<ul>",
    .steps = { { "aspx\">", "</a>", F::Category }, { "font", "", F::None }, { "\">", "</font>", F::Title },
        { ".htm\">", "</a>", F::Chapter }, { "\">", "</li>", F::Date }, { ".aspx\">", "</a>", F::Author },
        { "\">", "</li>", F::Status } },
    .cutDateAtAmpersand = false,
};

} // namespace

Site Wx79Site()
{
    return ShowBookTopSite(10, "79wx", "79文学网", "Host79wx", kMarkers);
}

} // namespace shuhai
