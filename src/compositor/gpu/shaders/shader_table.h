#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace compositor::gpu::shaders {

// One compiled entry of the compositor's kernels: SPIR-V words made by the build.
struct ShaderEntry {
    std::string_view name;
    std::span<const uint32_t> code;
};

// The entry of this name, or null.
const ShaderEntry* find_shader(std::string_view name);

}  // namespace compositor::gpu::shaders
