#include <fmt/format.h>

#include <string_view>

int main(int argc, char** argv) {
    // The window, the MCP server and the self-test are not part of this build yet; say so plainly
    // instead of pretending to start.
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--version") {
            fmt::print("Zorvik Video Pro 0.1.0\n");
            return 0;
        }
    }
    fmt::print(stderr, "Zorvik Video Pro 0.1.0: the editor window is not available in this build yet.\n");
    return 0;
}
