// The page kinds that read a whole document (an HTML page, a JSON answer): items picked
// by a rule, fields taken from each by rules of their own, then the entry template.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "scan/entry.h"
#include "scan/entry_fields.h"
#include "scan/frame.h"
#include "sites/steps.h"

namespace shuhai {

// A line for `site try --trace`: what the items rule found, what each field rule gave.
using DocumentTracer = std::function<void(const std::string& line)>;

// The fields and the entry template every document kind shares.
struct DocumentEntry {
    std::vector<std::string> fieldNames;
    std::vector<std::string> fieldRules; // the rule of each field as the file gives it, for the trace
    std::vector<EntryPiece> entry;
    std::vector<int> required; // fields an item must have (not empty) to give an entry
};

class DocumentParser {
public:
    explicit DocumentParser(DocumentEntry entry)
        : entry_(std::move(entry))
        , names_(std::make_shared<const FieldNames>(entry_.fieldNames))
    {
    }
    virtual ~DocumentParser() = default;
    DocumentParser(const DocumentParser&) = delete;
    DocumentParser& operator=(const DocumentParser&) = delete;

    // The entries of `text` (the page along the site's route, GBK) whose address is
    // `address` (empty: links stay as the page gives them). A page without items gives
    // "没有" and sets `endedBy`, when given, to the check that stands for it.
    void Parse(std::string_view text, std::string_view address, EntrySink& out, FrameCheck* endedBy) const
    {
        Read(text, address, out, endedBy, 0, nullptr);
    }
    // Parse, telling `tracer` what the rules found for the first `items` items.
    BookList Trace(std::string_view text, std::string_view address, int items, const DocumentTracer& tracer) const;

    const DocumentEntry& entry() const { return entry_; }
    const std::shared_ptr<const FieldNames>& fieldNames() const { return names_; }

protected:
    // One item's fields, UTF-8, in the order of `fieldNames`.
    using Fields = std::vector<std::string>;

    virtual void Read(std::string_view text, std::string_view address, EntrySink& out, FrameCheck* endedBy,
        int tracedItems, const DocumentTracer* tracer) const = 0;

    // The entry of one item's fields, or nothing when a required field is empty.
    void Give(const Fields& fields, EntrySink& out) const;
    // What a page without items gives.
    static void GiveNone(EntrySink& out, FrameCheck* endedBy, FrameCheck check);
    // The trace line of field `field` of item `item`.
    void TraceField(const DocumentTracer& tracer, int item, size_t field, const std::string& value) const;

private:
    DocumentEntry entry_;
    std::shared_ptr<const FieldNames> names_; // the names of entry_.fieldNames, for the lists it parses
};

// The UTF-8 text of a page along the site's route, for the kinds whose libraries read
// UTF-8: the route's GBK text turned back, so that every kind reads one text.
std::string DocumentUtf8(std::string_view text);

} // namespace shuhai
