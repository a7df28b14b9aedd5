// The "ShowBookTop" scheme of 小说520 and 79文学网: the same twelve lists, addresses,
// row steps and entry; the sites differ only in markers and the order of two fields.
#pragma once

#include <string>
#include <string_view>

#include "scan/entry.h"
#include "sites/site.h"

namespace shuhai {

enum class ShowBookTopField { Category, Title, Author, Chapter, Date, Status, None };

// One row step: a TakeBetween into `field`, or, with field None, a plain move of the
// cursor to the next `open`.
struct ShowBookTopStep {
    std::string_view open;
    std::string_view close;
    ShowBookTopField field;
};

struct ShowBookTopMarkers {
    std::string_view anchor;
    std::string_view regionEnd;
    std::string_view row;
    ShowBookTopStep steps[7];
    bool cutDateAtAmpersand; // the date cell continues with an entity on one site
};

BookList ParseShowBookTop(std::string_view page, const ShowBookTopMarkers& markers);

// The site row shared by both sites; `parse` runs ParseShowBookTop with the markers.
Site ShowBookTopSite(int page, std::string key, std::string_view captionUtf8, std::string_view hostSetting,
    const ShowBookTopMarkers& markers);

} // namespace shuhai
