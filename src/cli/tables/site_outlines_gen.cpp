// Build-time tool: loads the built-in sites and writes their outlines (page, key,
// caption, folder, number of lists, source) as a table, so that the verbs that only name
// the sites build none of them.
//
//   site_outlines_gen OUTPUT
#include <iostream>
#include <sstream>

#include "sites/site_table.h"
#include "sites/tables/generated_source.h"

int main(int argc, char** argv)
{
    using shuhai::generated::Literal;
    if (argc != 2) {
        std::cerr << "usage: site_outlines_gen OUTPUT\n";
        return 2;
    }
    std::ostringstream out;
    out << "// Generated from the built-in sites by site_outlines_gen; do not edit.\n"
           "#include \"cli/site_outlines.h\"\n\nnamespace shuhai::cli {\nnamespace {\n\n"
           "using namespace std::string_view_literals;\n\nconstexpr SiteOutline kOutlines[] = {\n";
    for (const shuhai::Site& site : shuhai::LoadSites({}).sites)
        out << "    { " << site.page << ", " << Literal(site.key) << "sv, " << Literal(site.caption) << "sv, "
            << Literal(site.folder) << "sv, " << site.lists.size() << ", " << Literal(site.source) << "sv },\n";
    out << "};\n\n} // namespace\n\nstd::span<const SiteOutline> BuiltInOutlines()\n{\n    return kOutlines;\n}\n\n"
           "} // namespace shuhai::cli\n";
    return shuhai::generated::WriteIfChanged(argv[1], out.str()) ? 0 : 1;
}
