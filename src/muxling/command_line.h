#pragma once

#include <span>
#include <string_view>

namespace muxling {

inline constexpr std::string_view kUsageLine = "usage: muxling --file <path>\n";

enum class Mode { Serve, SelfTest, Usage };

// The arguments after the program name, compared as bytes, exactly.
Mode choose_mode(std::span<const char* const> args);

// The whole program: chooses the mode and returns the exit status.
int muxling_main(int argc, const char* const* argv);

}  // namespace muxling
