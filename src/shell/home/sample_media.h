/*
 * Gives read-only views of the bytes that the sample catalogue turns into files, companions and
 * posters.
 */
#pragma once

#include <cstdint>
#include <span>

// The sample files made at build time and carried in the program.
namespace shell::home::sample_media {

std::span<const std::uint8_t> coast();
// A poster belongs to a catalogue entry of its own; wildlife, valley, vertical and music go out
// just as companions and have none.
std::span<const std::uint8_t> coast_poster();
std::span<const std::uint8_t> waterfall();
std::span<const std::uint8_t> waterfall_poster();
std::span<const std::uint8_t> earth();
std::span<const std::uint8_t> earth_poster();
std::span<const std::uint8_t> talk();
std::span<const std::uint8_t> talk_poster();
std::span<const std::uint8_t> wildlife();
std::span<const std::uint8_t> valley();
std::span<const std::uint8_t> vertical();
std::span<const std::uint8_t> music();
// The project file itself; its media are the separate views above.
std::span<const std::uint8_t> trip();
std::span<const std::uint8_t> trip_poster();
std::span<const std::uint8_t> vertical_short();
std::span<const std::uint8_t> short_poster();

}  // namespace shell::home::sample_media
