// CSV and JSON exports of a list, read back with Python's csv and json modules.
#include "follow/export.h"

#include <gtest/gtest.h>

#include "follow/python_check.h"
#include "scan/files.h"
#include "support/gbk.h"
#include "support/temp_dir.h"

namespace shuhai {
namespace {

// Rows chosen to upset a reader: first characters that a spreadsheet takes for a formula, plus
// commas, quotes, tabs and line breaks inside values.
ExportTable Awkward()
{
    ExportTable table;
    table.fields = { "title", "author" };
    table.rows = {
        { 1, { "=HYPERLINK(\"x\")", "a,b" }, "『=HYPERLINK(\"x\")』" }, { 2, { "+1", "-2" }, "line\r\nbreak" },
        { 3, { "@SUM(A1)", "\ttab" }, "\rreturn" },
        { 4, { "斗破苍穹" }, "『斗破苍穹』" }, // fewer values: the rest empty
    };
    return table;
}

TEST(ExportCsv, SpreadsheetsReadItAndRunNoFormula)
{
    const testing::TempDir dir;
    const std::string path = dir.root() + "list.csv";
    const std::string csv = ExportCsv(Awkward());
    WriteFileAtomic(path, csv);
    // The file opens with the UTF-8 byte order mark. The escape \xBF ends before "rank" because r
    // is no hexadecimal digit.
    EXPECT_TRUE(csv.starts_with("\xEF\xBB\xBFrank,title,author,entry\r\n"));
    // The two are equal only when the first LF has a CR right before it.
    EXPECT_EQ(csv.find("\n", 0), csv.find("\r\n") + 1) << "every row ends in CR LF";
    // The utf-8-sig codec drops the byte order mark, and newline='' hands line breaks inside
    // quoted values to the csv module unchanged.
    const std::string read = testing::PythonCheck(R"py(
import csv, sys
with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:
    for row in csv.reader(f):
        print(repr(row))
)py",
        path);
    // A value that begins with =, +, -, @, a tab or a CR comes back with an apostrophe in front.
    // The entry of the first row has its = after a bracket and stays as it is.
    EXPECT_EQ(read,
        "['rank', 'title', 'author', 'entry']\n"
        "['1', '\\'=HYPERLINK(\"x\")', 'a,b', '『=HYPERLINK(\"x\")』']\n"
        "['2', \"'+1\", \"'-2\", 'line\\r\\nbreak']\n"
        "['3', \"'@SUM(A1)\", \"'\\ttab\", \"'\\rreturn\"]\n"
        "['4', '斗破苍穹', '', '『斗破苍穹』']\n");
}

TEST(ExportJson, OneObjectABookInFieldOrder)
{
    const testing::TempDir dir;
    const std::string path = dir.root() + "list.json";
    WriteFileAtomic(path, ExportJson(Awkward()));
    const std::string read = testing::PythonCheck(R"py(
import json, sys
for row in json.load(open(sys.argv[1], encoding='utf-8')):
    print(list(row.keys()), row['rank'], repr(row['title']), repr(row['entry']))
)py",
        path);
    // JSON carries the values unchanged, without apostrophes. The fourth row still has its
    // "author" key although no value was given.
    EXPECT_EQ(read,
        "['rank', 'title', 'author', 'entry'] 1 '=HYPERLINK(\"x\")' '『=HYPERLINK(\"x\")』'\n"
        "['rank', 'title', 'author', 'entry'] 2 '+1' 'line\\r\\nbreak'\n"
        "['rank', 'title', 'author', 'entry'] 3 '@SUM(A1)' '\\rreturn'\n"
        "['rank', 'title', 'author', 'entry'] 4 '斗破苍穹' '『斗破苍穹』'\n");
    // An empty table is still a valid array.
    EXPECT_EQ(ExportJson({}), "[\n]\n");
}

TEST(ExportTableOf, OneColumnAFieldOfTheSiteInItsOrder)
{
    const BookList entries = { testing::G("1. 斗破苍穹 / 天蚕土豆"), testing::G("【仙侠】『仙逆』 作者:【耳根】") };
    const auto names = std::make_shared<const FieldNames>(FieldNames { "title", "author", "url" });
    EntryFields fields(names);
    const std::string_view first = entries[0];
    // Offsets count GBK bytes, two for each Chinese character: "1. " takes 3, the title 8, " / "
    // another 3, so the author starts at 14.
    const std::optional<std::string_view> values[] = { first.substr(3, 8), first.substr(14), "http://x.invalid/1" };
    fields.Add(first, values);
    // An entry may be added without values; its columns then stay empty and are not filled in from
    // its text.
    fields.Add(entries[1], std::span<const std::string_view> {});
    // The order differs from that of the fields, and "category" is not among them, so its column
    // comes out empty in the first row.
    const auto columns = std::make_shared<const FieldNames>(FieldNames { "url", "title", "category" });
    const ExportTable table = ExportTableOf(entries, fields, columns);
    EXPECT_EQ(table.fields, *columns);
    ASSERT_EQ(table.rows.size(), 2u);
    EXPECT_EQ(table.rows[0].values, (std::vector<std::string> { "http://x.invalid/1", "斗破苍穹", "" }));
    EXPECT_EQ(table.rows[1].values, (std::vector<std::string> { "", "", "" })); // none given
    EXPECT_EQ(table.rows[1].entry, "【仙侠】『仙逆』 作者:【耳根】");
    // With no columns given, the table takes the fields' own names and order.
    EXPECT_EQ(ExportTableOf(entries, fields, nullptr).fields, *names);
    // Without fields, those the texts show.
    const ExportTable shown = ExportTableOf(entries, {}, columns);
    // The title is now read from 『』 and the category from the leading 【】; the text shows no link,
    // so "url" stays empty.
    EXPECT_EQ(shown.rows[1].values, (std::vector<std::string> { "", "仙逆", "仙侠" }));
}

} // namespace
} // namespace shuhai
