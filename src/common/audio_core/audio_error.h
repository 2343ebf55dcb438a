#pragma once

#include <string>
#include <variant>

#include "common/io_error.h"

namespace common::audio_core {

// The error of sound decoding and of the audio engine. Kinds are numbered from 0 in this order.
class AudioError {
public:
    enum class Kind : unsigned char {
        Io,
        Unsupported,
        Damaged,
        Limit,
        CodecUnavailable,
        Invalid,
        Device,
        NoDevice,
        PermissionDenied,
        Encode,
        Cancelled,
    };

    static AudioError io(common::IoError error);
    static AudioError unsupported(std::string detail) { return {Kind::Unsupported, std::move(detail)}; }
    static AudioError damaged(std::string detail) { return {Kind::Damaged, std::move(detail)}; }
    static AudioError limit(std::string detail) { return {Kind::Limit, std::move(detail)}; }
    static AudioError codec_unavailable(std::string detail) { return {Kind::CodecUnavailable, std::move(detail)}; }
    static AudioError invalid(std::string detail) { return {Kind::Invalid, std::move(detail)}; }
    static AudioError device(std::string detail) { return {Kind::Device, std::move(detail)}; }
    static AudioError no_device() { return {Kind::NoDevice, {}}; }
    static AudioError permission_denied() { return {Kind::PermissionDenied, {}}; }
    static AudioError encode(std::string detail) { return {Kind::Encode, std::move(detail)}; }
    static AudioError cancelled() { return {Kind::Cancelled, {}}; }

    Kind kind() const { return kind_; }
    // The carried text (empty for the kinds without one; the I/O error's text for Io).
    const std::string& detail() const { return detail_; }
    // The I/O error of an Io error, the cause in the error chain.
    const common::IoError* io_error() const { return kind_ == Kind::Io ? &io_ : nullptr; }

    bool operator==(const AudioError&) const = default;

private:
    AudioError(Kind kind, std::string detail) : kind_(kind), detail_(std::move(detail)) {}

    Kind kind_;
    std::string detail_;
    common::IoError io_;
};

// "damaged audio data: {}", "no audio device", ...
std::string to_string(const AudioError& error);
// The kind's name followed by the detail in parentheses: Invalid("sample rate 0"), NoDevice.
std::string debug_string(const AudioError& error);
const char* kind_name(AudioError::Kind kind);

}  // namespace common::audio_core
