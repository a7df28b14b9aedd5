// Build-time tool: reads the built-in site files and writes each as a table of the steps
// that build its TOML tree (BuildSiteTree) beside the text of its keys and strings, so
// that the programs never parse TOML for them.
// A table of constants rather than code that builds the tree: it compiles in a moment,
// where nested initialisers took minutes under the sanitizers. A file that is not TOML
// stops the build with its place.
//
//   site_trees_gen OUTPUT NAME=FILE...
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>

#include <toml++/toml.h>

#include "sites/tables/generated_source.h"

namespace {

using shuhai::generated::Literal;

// Writes a file's steps, every key and string kept once in the file's text and named by
// its place there: the table holds no pointers, so the program relocates nothing of it.
class TreeWriter {
public:
    explicit TreeWriter(std::ostream& out)
        : out_(out)
    {
    }

    void Table(std::string_view key, const toml::table& table)
    {
        Step("Table", key);
        for (const auto& [name, value] : table)
            Node(name.str(), value);
        Step("End", {});
    }

    const std::string& text() const { return text_; }

private:
    // Writes the steps that build `node`, a value under `key` (empty in an array).
    void Node(std::string_view key, const toml::node& node)
    {
        if (const toml::table* table = node.as_table()) {
            Table(key, *table);
        } else if (const toml::array* array = node.as_array()) {
            Step("Array", key);
            for (const toml::node& item : *array)
                Node({}, item);
            Step("End", {});
        } else if (const auto* text = node.as_string()) {
            Step("String", key, ", " + Place(text->get()));
        } else if (const auto* number = node.as_integer()) {
            Step("Integer", key, ", {}, " + std::to_string(number->get()));
        } else if (const auto* flag = node.as_boolean()) {
            Step("Boolean", key, flag->get() ? ", {}, 1" : ", {}, 0");
        } else {
            // The loader takes no other kind of value; a float or a date is its error to
            // name, which a file of the source tree must not hold.
            throw std::runtime_error("a value that is not a table, array, string, integer or boolean");
        }
    }

    void Step(std::string_view kind, std::string_view key, std::string_view rest = {})
    {
        out_ << "    { SiteTreeStep::" << kind << ", " << Place(key) << rest << " },\n";
    }

    // "{ at, size }" of `bytes` in the text, added the first time they come.
    std::string Place(std::string_view bytes)
    {
        auto [it, added] = places_.try_emplace(std::string(bytes), text_.size());
        if (added)
            text_ += bytes;
        return "{ " + std::to_string(it->second) + ", " + std::to_string(bytes.size()) + " }";
    }

    std::ostream& out_;
    std::string text_;
    std::map<std::string, size_t> places_;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: site_trees_gen OUTPUT NAME=FILE...\n";
        return 2;
    }
    std::ostringstream out;
    out << "// Generated from sites/*.toml by site_trees_gen; do not edit.\n"
           "#include \"sites/builtin_sites.h\"\n\nnamespace shuhai {\nnamespace {\n\n"
           "using namespace std::string_view_literals;\n\n";
    std::string table;
    for (int i = 2; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const size_t eq = arg.find('=');
        const std::string name(arg.substr(0, eq));
        const std::string path(arg.substr(eq + 1));
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        if (!file) {
            std::cerr << path << ": cannot be read\n";
            return 1;
        }
        try {
            const toml::table root = toml::parse(text.str(), path);
            std::ostringstream steps;
            TreeWriter writer(steps);
            writer.Table({}, root);
            out << "constexpr char kText" << i << "[] = " << Literal(writer.text()) << ";\n\n";
            out << "constexpr SiteTreeStep kTree" << i << "[] = {\n" << steps.str() << "};\n\n";
        } catch (const toml::parse_error& e) {
            std::cerr << path << ':' << e.source().begin.line << ':' << e.source().begin.column << ": "
                      << e.description() << '\n';
            return 1;
        } catch (const std::exception& e) {
            std::cerr << path << ": " << e.what() << '\n';
            return 1;
        }
        const std::string n = std::to_string(i);
        table += "        { " + Literal("sites/" + name + ".toml") + "sv, { kText" + n + ", sizeof kText" + n
            + " - 1 }, kTree" + n + " },\n";
    }
    out << "} // namespace\n\nconst std::vector<BuiltInSiteFile>& BuiltInSiteFiles()\n{\n"
           "    static const std::vector<BuiltInSiteFile> files = {\n"
        << table << "    };\n    return files;\n}\n\n} // namespace shuhai\n";
    return shuhai::generated::WriteIfChanged(argv[1], out.str()) ? 0 : 1;
}
