// The floor of one call: open each file named on the command line, read it and exit. Whatever
// pelorin spends beyond this is its own work.
#include <cstdio>

int main(int argc, char** argv) {
    static char buffer[1 << 16];
    unsigned long bytes = 0;
    for (int i = 1; i < argc; ++i) {
        std::FILE* file = std::fopen(argv[i], "r");
        if (file == nullptr) {
            return 1;
        }
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
            bytes += n;
        }
        std::fclose(file);
    }
    return bytes == 0 ? 1 : 0;
}
