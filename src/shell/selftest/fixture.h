#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "document/document.h"

namespace shell::selftest {

// The active sequence's video tracks 1 and 2 and sound tracks 1 and 2, or why they are not there.
struct FixtureTracks {
    std::uint64_t v1, v2, a1, a2;
};
std::expected<FixtureTracks, std::string> fixture_tracks(const document::Document& document);

// One shot of the demo: 1280 × 720 RGB bytes of a night sky with an aurora band over land and a lake.
std::vector<std::uint8_t> shot_still(int n, float aurora_tint, float dawn_glow);

// Builds the demo project inside the folder (made when missing): four generated stills, a
// narration and a music track written as WAV files, a title, captions, markers and transitions,
// with the texts of the current language. The first failure's text otherwise.
std::expected<document::Document, std::string> selftest_fixture(const std::filesystem::path& folder);

}  // namespace shell::selftest
