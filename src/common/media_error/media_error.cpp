/*
 * Builds the media errors that wrap another error and gives media errors their display and debug
 * texts. A wrapped I/O or audio error keeps its own object and leaves text() empty, so the
 * formatting functions branch on the kind and ask the cause for its text. Both debug forms share
 * one payload helper and differ only in layout.
 */
#include "common/media_error/media_error.h"

#include <fmt/format.h>

#include "common/quote.h"

namespace common::media_error {

MediaError MediaError::io(common::IoError error) {
    // The text stays empty, unlike in AudioError::io; to_string reads the message from the stored
    // I/O error instead.
    MediaError out(Kind::Io, {});
    out.io_ = std::move(error);
    return out;
}

MediaError::MediaError(common::audio_core::AudioError error) : kind_(Kind::Audio), audio_(std::move(error)) {}

// Only the display text survives: the kind and any wrapped cause are dropped, and the resulting
// code is 0 even if this error wraps a system error with an errno.
common::IoError MediaError::into_io_error() const { return common::IoError::other(to_string(*this)); }

const char* kind_name(MediaError::Kind kind) {
    using K = MediaError::Kind;
    switch (kind) {
        case K::Io: return "Io";
        case K::Unsupported: return "Unsupported";
        case K::Damaged: return "Damaged";
        case K::Limit: return "Limit";
        case K::CodecUnavailable: return "CodecUnavailable";
        case K::Invalid: return "Invalid";
        case K::Parse: return "Parse";
        case K::Encode: return "Encode";
        case K::Decode: return "Decode";
        case K::Timeout: return "Timeout";
        case K::Helper: return "Helper";
        case K::Audio: return "Audio";
        case K::Image: return "Image";
        case K::Cancelled: return "Cancelled";
    }
    return "?";
}

std::string to_string(const MediaError& error) {
    using K = MediaError::Kind;
    const std::string& t = error.text();
    switch (error.kind()) {
        // The dereference relies on the kind just matched, as io_source() is null for other kinds;
        // the same holds for audio_source() below.
        case K::Io: return fmt::format("file error: {}", common::to_string(*error.io_source()));
        case K::Unsupported: return fmt::format("not a supported media format: {}", t);
        case K::Damaged: return fmt::format("damaged media data: {}", t);
        case K::Limit: return fmt::format("over a limit: {}", t);
        case K::CodecUnavailable: return fmt::format("the operating system has no codec for this: {}", t);
        case K::Invalid: return fmt::format("invalid request: {}", t);
        case K::Parse: return fmt::format("could not parse: {}", t);
        case K::Encode: return fmt::format("encoder: {}", t);
        case K::Decode: return fmt::format("decoder: {}", t);
        case K::Timeout: return fmt::format("took too long: {}", t);
        case K::Helper: return fmt::format("codec helper: {}", t);
        case K::Audio: return fmt::format("audio: {}", common::audio_core::to_string(*error.audio_source()));
        case K::Image: return fmt::format("image: {}", t);
        case K::Cancelled: return "cancelled";
    }
    return {};
}

namespace {

// Gives what stands between the parentheses of the debug forms. Cancelled must be handled by the
// caller, since it would come out here as an empty quoted string.
std::string payload_debug(const MediaError& error) {
    switch (error.kind()) {
        case MediaError::Kind::Io: {
            const common::IoError& io = *error.io_source();
            // Code 0 marks an "other" error, which has no errno to show, so it is printed as
            // Custom rather than Os.
            if (io.code == 0) return fmt::format("Custom {{ kind: Other, error: {} }}", common::quote_debug(io.text));
            return fmt::format("Os {{ code: {}, message: {} }}", io.code, common::quote_debug(io.text));
        }
        case MediaError::Kind::Audio: return common::audio_core::debug_string(*error.audio_source());
        default: return common::quote_debug(error.text());
    }
}

}  // namespace

std::string debug_string(const MediaError& error) {
    if (error.kind() == MediaError::Kind::Cancelled) return "Cancelled";
    return fmt::format("{}({})", kind_name(error.kind()), payload_debug(error));
}

// Only the outermost level is broken over lines: a wrapped audio error stays on one line, as in
// Audio, then an indented Invalid("sample rate 0") with its comma.
std::string debug_string_pretty(const MediaError& error) {
    if (error.kind() == MediaError::Kind::Cancelled) return "Cancelled";
    return fmt::format("{}(\n    {},\n)", kind_name(error.kind()), payload_debug(error));
}

MediaError time_text_error(std::string_view text) {
    // Quoting escapes the given text, so tabs, quotes and line ends show up in the message.
    return MediaError::parse(fmt::format("{} is not a time", common::quote_debug(text)));
}

}  // namespace common::media_error
