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

// A picture showing its number in eight columns, the lowest bit on the left: a column is white
// where its bit is set and black elsewhere. Blue, green, red, alpha, width × 4 bytes a row.
std::vector<std::uint8_t> counting_picture(std::uint32_t width, std::uint32_t height, std::uint32_t number);
// The number a counting picture shows, read from its luma rows by the middle of each column.
std::uint32_t read_counting_picture(const std::uint8_t* luma, std::size_t stride, std::uint32_t width,
                                    std::uint32_t height);

// The frame rate of the counting movie the export check places.
inline constexpr std::uint32_t kCountingRate = 30;

// Writes a movie of `frames` counting pictures (0, 1, ...) at 30 a second into the folder with the
// movie writer, imports it as the document's next media item and places it on the video track
// from `at` to `end`, its source from `source_in`, over what lies there. The failure's text
// otherwise.
std::expected<void, std::string> add_counting_clip(document::Document& document, const std::filesystem::path& folder,
                                                   std::uint64_t track, std::uint32_t frames,
                                                   document::time::Rational source_in, document::time::Rational at,
                                                   document::time::Rational end);

// Builds the demo project inside the folder (made when missing): four generated stills, a
// narration and a music track written as WAV files, a title, captions, markers and transitions,
// with the texts of the current language. The first failure's text otherwise.
std::expected<document::Document, std::string> selftest_fixture(const std::filesystem::path& folder);

}  // namespace shell::selftest
