// Sample ranking pages made from a page's definition: the frame and row steps of a
// site file, or a maker beside each page form kept as code.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "demo/catalogue.h"
#include "scan/scan.h"

namespace shuhai::demo {

enum class SampleStepKind { Take, Skip, Advance, Quoted };

// One row step as the sample page needs it.
struct SampleStep {
    SampleStepKind kind = SampleStepKind::Take;
    // Take: the field's opening marker; Skip: the marker skipped to; Quoted: the marker
    // whose last byte opens the run
    std::string from;
    std::string to; // Take: the closing marker
    std::string before; // Take: the marker that must follow the field when set
    Offset plus = 0; // Skip, Advance
    std::string field; // Take: the field's name
    std::vector<std::string> arguments; // Quoted: each argument's field, "" for none
};

// The frame and row steps of a page, GBK.
struct PageSteps {
    Offset start = 0; // where the search for the anchor (or first row) begins
    std::string anchor; // empty: none
    std::string regionEnd; // empty: none
    std::string row;
    std::vector<SampleStep> steps;
    // The blocks of a page of sections, each its opening and closing marker; none for a
    // page of one list.
    std::vector<std::pair<std::string, std::string>> sections;
};

// The page text (GBK) of `books` laid out as `steps` reads it: a head up to the start
// offset, the anchor, one row a book (the row marker, then for each step its opening
// marker, the value and its closing marker, or the marker skipped to), the region end.
// A page of sections shares the books out among its blocks in their order.
std::string StepsPage(const PageSteps& steps, const std::vector<SampleBook>& books);

// The page text (GBK) of `books` in the built-in page form `formName`; empty when no
// sample maker is known for that form.
std::string FormPage(std::string_view formName, const std::vector<SampleBook>& books);

// The head of a sample page, longer than `start` bytes and free of CJK text, so that
// no marker is found in it.
std::string PageHead(Offset start);
inline constexpr char kPageTail[] = "\r\n</body>\r\n</html>\r\n";

} // namespace shuhai::demo
