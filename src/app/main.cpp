// shuhai: start-up of the window.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("shuhai %s\n", SHUHAI_VERSION);
            return 0;
        }
    }
    std::fprintf(stderr, "shuhai: the window is not built yet\n");
    return 1;
}
