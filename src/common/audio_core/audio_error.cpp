/*
 * Builds the I/O form of a sound error and gives errors their texts. The display text puts a fixed
 * phrase before the detail, while the debug text uses the kind's name and quotes the detail. Kinds
 * without a detail give a fixed text in both forms.
 */
#include "common/audio_core/audio_error.h"

#include <fmt/format.h>

#include "common/quote.h"

namespace common::audio_core {

AudioError AudioError::io(common::IoError error) {
    // The text is copied into the detail before the error is moved on the next line; the other
    // order would read a moved-from string. Afterwards detail() and io_error()->text hold the same
    // text.
    AudioError out(Kind::Io, error.text);
    out.io_ = std::move(error);
    return out;
}

const char* kind_name(AudioError::Kind kind) {
    switch (kind) {
        case AudioError::Kind::Io: return "Io";
        case AudioError::Kind::Unsupported: return "Unsupported";
        case AudioError::Kind::Damaged: return "Damaged";
        case AudioError::Kind::Limit: return "Limit";
        case AudioError::Kind::CodecUnavailable: return "CodecUnavailable";
        case AudioError::Kind::Invalid: return "Invalid";
        case AudioError::Kind::Device: return "Device";
        case AudioError::Kind::NoDevice: return "NoDevice";
        case AudioError::Kind::PermissionDenied: return "PermissionDenied";
        case AudioError::Kind::Encode: return "Encode";
        case AudioError::Kind::Cancelled: return "Cancelled";
    }
    // Reached only by a value outside the enumerators, since the switch handles each of them. With
    // no default label, compilers can warn when a new kind has no case.
    return "?";
}

std::string to_string(const AudioError& error) {
    const std::string& d = error.detail();
    switch (error.kind()) {
        case AudioError::Kind::Io: return fmt::format("file error: {}", d);
        case AudioError::Kind::Unsupported: return fmt::format("not a supported audio format: {}", d);
        case AudioError::Kind::Damaged: return fmt::format("damaged audio data: {}", d);
        case AudioError::Kind::Limit: return fmt::format("over a limit: {}", d);
        case AudioError::Kind::CodecUnavailable: return fmt::format("codec not available: {}", d);
        case AudioError::Kind::Invalid: return fmt::format("invalid request: {}", d);
        case AudioError::Kind::Device: return fmt::format("audio device: {}", d);
        case AudioError::Kind::NoDevice: return "no audio device";
        case AudioError::Kind::PermissionDenied: return "access to the microphone was not allowed";
        case AudioError::Kind::Encode: return fmt::format("encoder: {}", d);
        case AudioError::Kind::Cancelled: return "cancelled";
    }
    return {};
}

std::string debug_string(const AudioError& error) {
    switch (error.kind()) {
        // These kinds carry no detail, so the bare name is returned; the default branch would
        // print NoDevice("").
        case AudioError::Kind::NoDevice:
        case AudioError::Kind::PermissionDenied:
        case AudioError::Kind::Cancelled: return kind_name(error.kind());
        case AudioError::Kind::Io:
            // Doubled braces are fmt's escape for a literal brace. The pointer can be dereferenced
            // because io_error() is null only for kinds other than Io.
            return fmt::format("Io(Os {{ code: {}, message: {} }})", error.io_error()->code,
                               common::quote_debug(error.detail()));
        default: return fmt::format("{}({})", kind_name(error.kind()), common::quote_debug(error.detail()));
    }
}

}  // namespace common::audio_core
