// Reading a UTF-8 page as it is, with the markers of a parser of the stored text: when
// that cuts the same fields as reading the page's stored text, and those fields' way there.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scan/scan.h"

namespace shuhai {

// The markers a parser searches and the offsets it may reach without one.
struct ParserMarkers {
    std::string_view anchor; // the stored text; the first search, from `start`; may be empty
    std::vector<std::string_view> others; // every other marker, the stored text
    Offset start = 0;
    // The farthest a cursor may be moved past a marker's start without another search
    // (a skip's `plus`); a move must not go past the marker's end when it was found.
    Offset farthestMove = 0;
};

// A parser's markers read in a UTF-8 page. In the stored text an ASCII marker can match
// where the page's characters cannot: on the last byte of a character's form (0x40 to
// 0x7E ends two-byte forms, a digit four-byte ones) followed by the marker's other
// bytes. Reading the page as it is cuts the same fields, converted afterwards, when
//   - every marker but the anchor is ASCII without "?" (every other byte of the stored
//     text is a whole character of the page, and "?" may stand for a malformed one), and
//     one whose first byte can end a character's form is longer than one byte;
//   - the page starts with ASCII up to every small offset reached without a marker (a
//     cursor moved from -1, a field from a missing marker), so that each is the same in
//     both texts, and the start of the search lies between two characters of the stored
//     text, where the reading of the page starts instead;
//   - no character of the page whose form ends in such a marker's first byte stands
//     right before the marker's other bytes;
//   - the anchor's first match in the page, converted with what lies before it, is also
//     its first match in that converted text.
// A field between such matches is then the conversion of the page's bytes between them.
class Utf8Reading {
public:
    // Nothing when the markers rule such a reading out for every page.
    static std::optional<Utf8Reading> Of(const ParserMarkers& markers);

    // Where a parser reading `page` as it is starts, in place of the markers' start, when
    // that cuts what reading its stored text does; nothing otherwise.
    std::optional<Offset> StartIn(std::string_view page) const;

    // The anchor to search in the page.
    std::string_view anchor() const { return anchorUtf8_; }

private:
    // A marker whose first byte `lead` can end a character's form, and its other bytes.
    struct HiddenMatch {
        char lead;
        std::string tail;
    };

    std::string anchor_;
    std::string anchorUtf8_;
    std::vector<HiddenMatch> hidden_;
    Offset start_ = 0;
    Offset nearStart_ = 0; // the ASCII bytes the page must start with
};

// The fields of a row cut from a UTF-8 page, each converted into the stored text in a
// buffer of its own, which the next row's field reuses.
class StoredFields {
public:
    explicit StoredFields(size_t count)
        : buffers_(count)
    {
    }
    // A new row: its fields are converted from here on.
    void StartRow() { comeBack_ = true; }
    std::string_view Convert(size_t field, std::string_view utf8);
    // True when every field of the row converts back to the page's bytes, so that an
    // entry composed of them has its UTF-8 form at hand in those bytes.
    bool comeBack() const { return comeBack_; }

private:
    std::vector<std::string> buffers_;
    bool comeBack_ = true;
};

} // namespace shuhai
