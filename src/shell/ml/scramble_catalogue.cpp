// Build tool: writes the catalogue text as a scrambled byte array, so that the program's file
// does not carry it as readable text. Usage: scramble_catalogue <manifest.toml> <out.cpp>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "shell/app/unscramble.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: scramble_catalogue <manifest.toml> <out.cpp>\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 1;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    constexpr std::uint64_t kSeed = 0x5A17C0DE0F5EED19ull;
    std::uint64_t state = kSeed;
    std::ofstream out(argv[2], std::ios::binary);
    out << "// Generated from models/manifest.toml at build time.\n"
           "#include \"shell/ml/catalogue.h\"\n#include \"shell/app/unscramble.h\"\n\n"
           "namespace shell::ml {\nnamespace {\nconstexpr unsigned char kScrambled[] = {0";
    for (unsigned char c : text) {
        out << "," << static_cast<unsigned>(c ^ shell::keystream_byte(state));
    }
    out << "};\n}  // namespace\n\nstd::string builtin_catalogue_text() {\n"
           "    return shell::unscramble_text(kScrambled + 1, sizeof kScrambled - 1, "
        << kSeed << "ull);\n}\n\n}  // namespace shell::ml\n";
    return out ? 0 : 1;
}
