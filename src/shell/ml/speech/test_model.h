#pragma once

#include <filesystem>

namespace shell::ml::speech::testing {

// Writes the smallest file whisper.cpp's loader takes as a multilingual model: one encoder and one
// decoder layer of width 32, f16 weights from a fixed seed, a short vocabulary. Its texts are a
// few tokens long and mean nothing; its name matches no alignment preset. False when it could not
// be written.
bool write_test_model(const std::filesystem::path& path);

}  // namespace shell::ml::speech::testing
