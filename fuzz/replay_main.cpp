// Runs a fuzz target over saved inputs without libFuzzer, so that the seeds and every
// input a fuzzer ever found run as an ordinary test under any compiler.
//
//   fuzz_TARGET [--name-index] PATH...
//
// A PATH is a file or a folder (read recursively, in name order). With --name-index,
// a file whose name starts with a number (a fixture "NN-name.html") gets that number
// as one byte in front of its bytes: the list-index byte of the parse targets.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> Inputs(const fs::path& path)
{
    std::vector<fs::path> files;
    if (fs::is_directory(path)) {
        for (const auto& entry : fs::recursive_directory_iterator(path))
            if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
    } else if (fs::is_regular_file(path)) {
        files.push_back(path);
    }
    return files;
}

} // namespace

int main(int argc, char** argv)
{
    bool nameIndex = false;
    size_t count = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--name-index") {
            nameIndex = true;
            continue;
        }
        if (!fs::exists(arg)) {
            // A target without saved findings has no folder of them yet.
            std::printf("%s: not present, skipped\n", arg.c_str());
            continue;
        }
        for (const fs::path& file : Inputs(arg)) {
            std::ifstream in(file, std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (!in.good() && !in.eof()) {
                std::fprintf(stderr, "cannot read %s\n", file.c_str());
                return 1;
            }
            const std::string name = file.filename().string();
            if (nameIndex && !name.empty() && name[0] >= '0' && name[0] <= '9')
                bytes.insert(bytes.begin(), static_cast<char>(std::atoi(name.c_str()) & 0xFF));
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            ++count;
        }
    }
    std::printf("%zu inputs replayed\n", count);
    return 0;
}
