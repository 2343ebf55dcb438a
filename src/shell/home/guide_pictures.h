#pragma once

#include <cstdint>
#include <span>

// The guide pictures made at build time from the sample videos and carried in the program
// (JPEG, 640 × 400).
namespace shell::home::guide_pictures {

std::span<const std::uint8_t> start();
std::span<const std::uint8_t> play();
std::span<const std::uint8_t> cut();
std::span<const std::uint8_t> export_video();
std::span<const std::uint8_t> captions();
std::span<const std::uint8_t> words();
std::span<const std::uint8_t> colour();
std::span<const std::uint8_t> vertical();
std::span<const std::uint8_t> effects();
std::span<const std::uint8_t> speed();
std::span<const std::uint8_t> music();
std::span<const std::uint8_t> volume();

}  // namespace shell::home::guide_pictures
