#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace shell::home {

// A picture ready to draw: straight BGRA, 8 bits a channel, rows without padding.
struct Picture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> bgra;
};
using SharedPicture = std::shared_ptr<const Picture>;

struct PictureSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const PictureSize&) const = default;
};

// Within 480 × 480 keeping the proportions, each side rounded and at least 1; smaller ones stay.
PictureSize preview_size(std::uint32_t width, std::uint32_t height);

// The largest input decoded, the longest side and the decoded memory allowed.
inline constexpr std::size_t kPictureInputCap = 16u << 20;
inline constexpr std::uint32_t kPictureSideCap = 8192;
inline constexpr std::uint64_t kPictureMemoryCap = std::uint64_t{256} << 20;

// Thumbnails, posters and guide pictures: none for more than 16 MiB, a side over 8,192 px, a
// format the still decoders do not know or a damaged file; scaled into 480 × 480.
SharedPicture decode_picture(std::span<const std::uint8_t> bytes);

// The "thumbnail.png" of a project package, or none; never inflates more than 16 MiB whatever
// the entry's header claims. Safe on any thread.
std::optional<std::vector<std::uint8_t>> read_project_thumbnail(const std::string& path);

}  // namespace shell::home
