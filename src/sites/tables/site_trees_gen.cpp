// Build-time tool: reads the built-in site files and writes each as C++ that builds its
// TOML tree directly, so that the programs never parse TOML for them. A file that is not
// TOML stops the build with its place.
//
//   site_trees_gen OUTPUT NAME=FILE...
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#define TOML_HEADER_ONLY 1
#include <toml++/toml.h>

namespace {

// A C++ string literal of the bytes, every byte outside plain ASCII as an octal escape
// (which, unlike a hex one, cannot run on into the next character).
std::string Literal(std::string_view bytes)
{
    std::string out = "\"";
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F && c != '"' && c != '\\' && c != '?') {
            out += c;
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\%03o", u);
            out += escaped;
        }
    }
    return out + '"';
}

void WriteNode(std::ostream& out, const toml::node& node);

void WriteTable(std::ostream& out, const toml::table& table)
{
    out << "toml::table{";
    for (const auto& [key, value] : table) {
        out << "{" << Literal(key.str()) << ", ";
        WriteNode(out, value);
        out << "},";
    }
    out << "}";
}

void WriteNode(std::ostream& out, const toml::node& node)
{
    if (const toml::table* table = node.as_table()) {
        WriteTable(out, *table);
    } else if (const toml::array* array = node.as_array()) {
        out << "Array(";
        for (size_t i = 0; i < array->size(); ++i) {
            out << (i ? ", " : "");
            WriteNode(out, *array->get(i));
        }
        out << ")";
    } else if (const auto* text = node.as_string()) {
        out << "std::string(" << Literal(text->get()) << ")";
    } else if (const auto* number = node.as_integer()) {
        out << "int64_t{" << number->get() << "}";
    } else if (const auto* flag = node.as_boolean()) {
        out << (flag->get() ? "true" : "false");
    } else {
        // The loader takes no other kind of value; a float or a date is its error to name,
        // which a file of the source tree must not hold.
        throw std::runtime_error("a value that is not a table, array, string, integer or boolean");
    }
}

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
           // Appended one by one: braces around a lone array would copy it, not nest it.
           "template <typename... Items>\ntoml::array Array(Items&&... items)\n{\n    toml::array array;\n"
           "    (array.push_back(std::forward<Items>(items)), ...);\n    return array;\n}\n\n";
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
            out << "toml::table Tree" << i << "()\n{\n    return ";
            WriteTable(out, root);
            out << ";\n}\n\n";
        } catch (const toml::parse_error& e) {
            std::cerr << path << ':' << e.source().begin.line << ':' << e.source().begin.column << ": "
                      << e.description() << '\n';
            return 1;
        } catch (const std::exception& e) {
            std::cerr << path << ": " << e.what() << '\n';
            return 1;
        }
        table += "        { " + Literal("sites/" + name + ".toml") + ", &Tree" + std::to_string(i) + " },\n";
    }
    out << "} // namespace\n\nconst std::vector<BuiltInSiteFile>& BuiltInSiteFiles()\n{\n"
           "    static const std::vector<BuiltInSiteFile> files = {\n"
        << table << "    };\n    return files;\n}\n\n} // namespace shuhai\n";
    const std::string output = argv[1];
    std::ifstream old(output, std::ios::binary);
    std::stringstream oldText;
    oldText << old.rdbuf();
    if (old && oldText.str() == out.str())
        return 0; // unchanged: what includes it is not rebuilt
    std::ofstream written(output, std::ios::binary);
    written << out.str();
    return written ? 0 : 1;
}
