// A list as a table for other tools: CSV as spreadsheets read it, or JSON.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "scan/entry.h"
#include "scan/entry_fields.h"

namespace shuhai {

// One row a book: its rank, the site's fields in the order its page takes them, and the
// entry's text. Texts are UTF-8.
struct ExportTable {
    struct Row {
        int rank = 0;
        std::vector<std::string> values; // one a field; empty where the entry has none
        std::string entry;
    };
    std::vector<std::string> fields;
    std::vector<Row> rows;
};

// The table of a list's entries (GBK) with their fields (recovered from the texts when
// they do not cover them): one column a name of `columns`, the site's fields in the order
// its page takes them (none: the names of the fields the entries carry); a column the
// entry has no such field for is empty.
ExportTable ExportTableOf(
    const BookList& entries, const EntryFields& fields, const std::shared_ptr<const FieldNames>& columns);

// A header row "rank", the fields, "entry", then one row a book: UTF-8 with a byte order
// mark, CR LF after each row, a field quoted when it holds a comma, a quote or a line
// break, and one that starts with = + - @ TAB or CR behind a "'" so that no spreadsheet
// takes it for a formula.
std::string ExportCsv(const ExportTable& table);

// A JSON array with one object a book, on a line of its own: "rank", the fields,
// "entry".
std::string ExportJson(const ExportTable& table);

// One CSV field as ExportCsv writes it.
std::string CsvCell(std::string_view text);

} // namespace shuhai
