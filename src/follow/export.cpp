// The CSV and JSON forms of an exported list.
#include "follow/export.h"

#include "follow/text.h"
#include "history/book.h"
#include "scan/encoding.h"

namespace shuhai {
namespace {

// Turns a list's GBK entries into a UTF-8 table and writes that table as CSV or JSON.
// ExportTableOf does the decoding and the field lookup; ExportCsv and ExportJson only lay out the
// finished table. Each CSV cell, header cells included, goes through AppendRow to CsvCell, which
// asks StartsAsFormula before it decides on quoting.
bool StartsAsFormula(std::string_view text)
{
    return !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

void AppendRow(std::string& csv, const std::vector<std::string_view>& cells)
{
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i > 0)
            csv += ',';
        csv += CsvCell(cells[i]);
    }
    csv += "\r\n";
}

} // namespace

ExportTable ExportTableOf(
    const BookList& entries, const EntryFields& entryFields, const std::shared_ptr<const FieldNames>& columns)
{
    const EntryFields fields = FieldsOf(entries, entryFields);
    ExportTable table;
    table.fields = columns ? *columns : fields.names();
    // Looked up once for all rows. A name the entries do not carry still takes a slot, which keeps
    // row.values in step with table.fields.
    std::vector<int> at;
    for (const std::string& name : table.fields)
        at.push_back(fields.IndexOf(name));
    table.rows.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        ExportTable::Row row { static_cast<int>(i + 1), {}, GbkToUtf8(entries[i]) };
        for (const int f : at)
            row.values.push_back(GbkToUtf8(fields.Get(i, entries[i], f)));
        table.rows.push_back(std::move(row));
    }
    return table;
}

std::string CsvCell(std::string_view text)
{
    // The apostrophe goes in before the quoting test, so =A1,B1 becomes "'=A1,B1" with the quotes
    // outermost.
    std::string cell = StartsAsFormula(text) ? "'" : "";
    cell += text;
    if (cell.find_first_of(",\"\r\n") == std::string::npos)
        return cell;
    std::string quoted = "\"";
    // A quote inside a quoted cell is doubled: a"b becomes "a""b".
    for (const char c : cell)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + '"';
}

std::string ExportCsv(const ExportTable& table)
{
    std::string csv = "\xEF\xBB\xBF";
    std::vector<std::string_view> cells = { "rank" };
    cells.insert(cells.end(), table.fields.begin(), table.fields.end());
    cells.push_back("entry");
    AppendRow(csv, cells);
    for (const ExportTable::Row& row : table.rows) {
        // cells holds views, so this string must live until AppendRow has run.
        const std::string rank = std::to_string(row.rank);
        cells.assign({ rank });
        // A row with fewer values than there are fields is padded, so that entry stays in the last
        // column.
        for (size_t i = 0; i < table.fields.size(); ++i)
            cells.push_back(i < row.values.size() ? std::string_view(row.values[i]) : std::string_view());
        cells.push_back(row.entry);
        AppendRow(csv, cells);
    }
    return csv;
}

std::string ExportJson(const ExportTable& table)
{
    std::string json = "[";
    for (size_t r = 0; r < table.rows.size(); ++r) {
        const ExportTable::Row& row = table.rows[r];
        // The comma comes before each row but the first, as JSON allows none after the last.
        json += r == 0 ? "\n" : ",\n";
        json += "{\"rank\":" + std::to_string(row.rank);
        for (size_t i = 0; i < table.fields.size(); ++i)
            json += "," + JsonString(table.fields[i]) + ":" + JsonString(i < row.values.size() ? row.values[i] : "");
        json += ",\"entry\":" + JsonString(row.entry) + "}";
    }
    return json + "\n]\n";
}

} // namespace shuhai
