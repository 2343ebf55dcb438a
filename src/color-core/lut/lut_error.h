#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace color_core::lut {

// The largest colour look-up-table file that is read: 96 MiB.
inline constexpr std::uint64_t kCubeFileByteLimit = 100'663'296;

// Why a colour look-up-table file was refused: it is too large (carrying the byte limit), or it
// could not be read (carrying one fixed message such as "a table size is missing").
class LutError {
  public:
    enum class Kind : unsigned char { TooLarge, Unreadable };

    static LutError too_large(std::uint64_t limit) { return {Kind::TooLarge, limit, {}}; }
    static LutError unreadable(std::string message) { return {Kind::Unreadable, 0, std::move(message)}; }

    Kind kind() const { return kind_; }
    // The byte limit of TooLarge; 0 otherwise.
    std::uint64_t limit() const { return limit_; }
    // The fixed message of Unreadable; empty otherwise.
    const std::string& message() const { return message_; }

    bool operator==(const LutError&) const = default;

  private:
    LutError(Kind kind, std::uint64_t limit, std::string message)
        : kind_(kind), limit_(limit), message_(std::move(message)) {}

    Kind kind_;
    std::uint64_t limit_;
    std::string message_;
};

// "the colour lookup table is larger than 100663296 bytes",
// "the colour lookup table could not be read: the file is not text".
std::string to_string(const LutError& error);

}  // namespace color_core::lut
