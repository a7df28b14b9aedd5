// shuhai-bench-pages: writes the generated page of every parse mode, as the site sends
// it, for timing whole programs on them.
//
//   shuhai-bench-pages DIR MEGABYTES
//
// Each page becomes DIR/KEY.INDEX.html (KEY and INDEX as shuhai-cli parse takes them).
#include <cstdio>
#include <string>

#include "bench/pages.h"
#include "scan/files.h"

int main(int argc, char** argv)
{
    using namespace shuhai;
    if (argc != 3) {
        std::fprintf(stderr, "usage: shuhai-bench-pages DIR MEGABYTES\n");
        return 2;
    }
    const std::string dir = argv[1];
    const size_t bytes = static_cast<size_t>(std::stod(argv[2]) * (1 << 20));
    try {
        MakeFolders(dir);
        for (const bench::PageForm& page : bench::PageForms(bytes))
            WriteFileAtomic(dir + "/" + page.key + "." + std::to_string(page.index) + ".html", page.body);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "shuhai-bench-pages: %s\n", e.what());
        return 2;
    }
    return 0;
}
