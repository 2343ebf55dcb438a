#pragma once

#include <cstdint>
#include <string>

namespace shell::update {

// A failure of an update or model download; kinds in this order, with fixed English texts.
struct UpdateError {
    enum class Kind : uint8_t {
        NotReadable,
        UnknownKey,
        BadSignature,
        OtherProduct,
        NotSecure,
        SizeMismatch,
        ChecksumMismatch,
        ServerStatus,
        Network,
        FileError,
        Cancelled,
    };

    Kind kind = Kind::NotReadable;
    std::string text;     // NotReadable, Network, FileError
    uint16_t status = 0;  // ServerStatus

    static UpdateError of(Kind kind) { return {kind, {}, 0}; }
    static UpdateError with_text(Kind kind, std::string text) { return {kind, std::move(text), 0}; }
    static UpdateError server_status(uint16_t status) { return {Kind::ServerStatus, {}, status}; }

    bool operator==(const UpdateError&) const = default;
};

std::string to_string(const UpdateError& error);

}  // namespace shell::update
