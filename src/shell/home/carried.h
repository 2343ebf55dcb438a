#pragma once

#include <cstdint>

// Assembles a file of the build folder into the program as symbol[] .. symbol_end[].
#define ZVP_CARRY(symbol, file)                                                                   \
    asm(".section .rodata\n.balign 16\n.global " #symbol "\n" #symbol ":\n.incbin \"" file "\"\n" \
        ".global " #symbol "_end\n" #symbol "_end:\n.previous\n");                                \
    extern "C" const std::uint8_t symbol[];                                                       \
    extern "C" const std::uint8_t symbol##_end[];
