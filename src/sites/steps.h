// The step engine: a page form given as data (frame markers, row steps, entry
// template) run over the shared adapter frame.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "scan/entry.h"
#include "scan/entry_fields.h"
#include "scan/frame.h"
#include "scan/utf8_reading.h"

namespace shuhai {

enum class StepKind {
    Take, // a field from `from` to the next `to`
    Skip, // the cursor to the next `from`, plus `plus`
    Advance, // the cursor moves `plus` bytes
    // A run of quoted arguments 'a','b',... opened by the quote that ends the next `from`,
    // read in one pass; when the row holds such a run it ends there, else the steps after
    // it read the row.
    Quoted,
};

struct Step {
    StepKind kind = StepKind::Take;
    std::string from;
    std::string to;
    int field = -1; // Take: the field index
    Offset plus = 0; // Skip, Advance
    // Take, a cell of two forms: when `before` is set and `from` is not found before
    // the next `before`, the field runs from `elseFrom` to `elseTo` instead.
    std::string before;
    std::string elseFrom;
    std::string elseTo;
    // Take, what is done to the field, in this order.
    std::string cutAt; // the field ends before the first of these bytes
    std::vector<std::pair<std::string, std::string>> replace; // every `first` becomes `second`
    bool stripBlanks = false; // bytes up to the blank (32) go
    bool stripTags = false; // every "<...>" goes
    bool decodeEntities = false; // &amp;, &#N; and &#xH; become characters
    bool trim = false; // ASCII white space at both ends goes
    // Take: the markers are sought from the row's start and never past the next row
    // marker, so that a missing cell gives an empty field and cells come in any order.
    bool rowScope = false;
    // Quoted: the run's number of arguments, and the field of each that is not passed over.
    struct QuotedField {
        int argument;
        int field;
    };
    size_t arguments = 0;
    std::vector<QuotedField> quotedFields;
    // Set by the parser: the buffer of a field that is changed, -1 for one that is not.
    int owned = -1;
    // Set by the parser: a Take from the cursor with none of the above, the field as found.
    bool plainTake = false;
};

// One piece of an entry: literal bytes, or the field with this index.
struct EntryPiece {
    std::string literal;
    int field = -1;
};

// One of several lists on one page, each in its own block: the rows between `from`
// (sought from the end of the block before, or from the anchor) and the next `to`,
// read with the page's steps, after the lines of `header`.
struct Section {
    std::vector<std::string> header; // whole entries written before the rows
    std::string from;
    std::string to;
};

// What a step found, for `site try --trace`: its index, the offset of its marker (-1
// when not found), and the cursor after it.
struct StepTrace {
    int row;
    int step;
    Offset found;
    Offset cursor;
};
using StepTracer = std::function<void(const StepTrace&)>;

class StepParser {
public:
    // The strings of `layout` are owned here; the frame views them.
    StepParser(FrameLayout layout, std::string anchor, std::string regionEnd, std::string row, std::vector<Step> steps,
        std::vector<EntryPiece> entry, std::vector<std::string> fieldNames, std::vector<Section> sections = {});
    StepParser(const StepParser&) = delete;
    StepParser& operator=(const StepParser&) = delete;

    // `endedBy`, when given, receives the frame check that ended the parse.
    void Parse(std::string_view page, EntrySink& out, FrameCheck* endedBy = nullptr) const;
    // Parse of a UTF-8 page read as it is, each field converted into the stored text; false,
    // with nothing added, when that could cut other fields than Parse of its stored text.
    bool ParseUtf8(std::string_view page, EntrySink& out, FrameCheck* endedBy = nullptr) const;
    // Parse, reporting each step of the first `rows` rows to `tracer`.
    BookList Trace(std::string_view page, int rows, const StepTracer& tracer) const;

    const FrameLayout& layout() const { return layout_; }
    const std::vector<Step>& steps() const { return steps_; }
    const std::vector<Section>& sections() const { return sections_; }
    const std::vector<std::string>& fieldNames() const { return fieldNames_; }
    const std::shared_ptr<const FieldNames>& sharedFieldNames() const { return sharedNames_; }

private:
    // What one parse reuses from row to row: the fields, the buffers of changed ones, where
    // the entry's text shows each field (-1: it does not) and the values given with it.
    struct RowState {
        std::vector<std::string_view> fields;
        std::vector<std::string> owned;
        std::vector<int32_t> shownAt;
        std::vector<std::string_view> values;
        std::vector<size_t> quotes; // the quotes of the longest quoted run
        std::optional<StoredFields> stored; // a UTF-8 page's fields converted, row by row
        std::vector<std::string_view> storedViews;
        // For a sink that takes UTF-8: the entry's pieces' literals in UTF-8, empty when
        // the entries' UTF-8 is not given, and the pieces of an entry's UTF-8.
        std::vector<std::string> literalsUtf8;
        std::vector<std::string_view> utf8Pieces;
        // The fields as the entry shows them: in the stored text.
        const std::vector<std::string_view>& texts() const { return stored ? storedViews : fields; }
    };
    RowState NewRowState() const;
    // What a UTF-8 page must be for its fields to be cut as they lie; nothing when no page
    // can be read so with these steps.
    std::optional<Utf8Reading> Utf8ReadingOf() const;
    template <bool Tracing>
    std::string ReadRow(RowCursor& row, RowState& state, int rowNumber, const StepTracer* tracer) const;
    // The row's entry with its fields: each shown field as its place in the text.
    void AddRow(RowCursor& row, RowState& state, EntrySink& out) const;
    // The frame, or the sections when the page has them, with `readRow` for every row.
    void Walk(std::string_view page, const FrameLayout& layout, const FieldRowReader& readRow, EntrySink& out,
        FrameCheck* endedBy) const;
    void WalkSections(std::string_view page, const FrameLayout& layout, const FieldRowReader& readRow, EntrySink& out,
        FrameCheck* endedBy) const;
    void ParseWith(
        std::string_view page, const FrameLayout& layout, RowState& state, EntrySink& out, FrameCheck* endedBy) const;

    std::string anchor_;
    std::string regionEnd_;
    std::string row_;
    FrameLayout layout_;
    std::vector<Step> steps_;
    std::vector<EntryPiece> entry_;
    std::vector<std::string> fieldNames_;
    std::vector<Section> sections_;
    std::shared_ptr<const FieldNames> sharedNames_; // the same, for the lists it parses
    // The pieces of entry_ as every row composes them, in pairs: a literal (a view, maybe
    // empty), then a field (-1: none) and whether it is the first piece to show that field.
    struct ComposedPiece {
        std::string_view literal;
        int field;
        bool firstShowing;
    };
    std::vector<ComposedPiece> composed_;
    size_t literalSize_ = 0; // the entry's literal bytes
    size_t ownedCount_ = 0; // steps that change their field
    size_t mostArguments_ = 0; // the longest quoted run
    bool rowScoped_ = false; // some step searches its row only
};

} // namespace shuhai
