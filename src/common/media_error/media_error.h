#pragma once

#include <string>
#include <string_view>

#include "common/audio_core/audio_error.h"
#include "common/io_error.h"

namespace common::media_error {

// The one error of every media reader, decoder and writer. Kinds in this order.
class MediaError {
public:
    enum class Kind : unsigned char {
        Io,
        Unsupported,
        Damaged,
        Limit,
        CodecUnavailable,
        Invalid,
        Parse,
        Encode,
        Decode,
        Timeout,
        Helper,
        Audio,
        Image,
        Cancelled,
    };

    static MediaError io(common::IoError error);
    static MediaError unsupported(std::string text) { return {Kind::Unsupported, std::move(text)}; }
    static MediaError damaged(std::string text) { return {Kind::Damaged, std::move(text)}; }
    static MediaError limit(std::string text) { return {Kind::Limit, std::move(text)}; }
    static MediaError codec_unavailable(std::string text) { return {Kind::CodecUnavailable, std::move(text)}; }
    static MediaError invalid(std::string text) { return {Kind::Invalid, std::move(text)}; }
    static MediaError parse(std::string text) { return {Kind::Parse, std::move(text)}; }
    static MediaError encode(std::string text) { return {Kind::Encode, std::move(text)}; }
    static MediaError decode(std::string text) { return {Kind::Decode, std::move(text)}; }
    static MediaError timeout(std::string text) { return {Kind::Timeout, std::move(text)}; }
    static MediaError helper(std::string text) { return {Kind::Helper, std::move(text)}; }
    static MediaError image(std::string text) { return {Kind::Image, std::move(text)}; }
    static MediaError cancelled() { return {Kind::Cancelled, {}}; }
    // A sound failure passes through unchanged: "audio: " and the audio error's own text.
    MediaError(common::audio_core::AudioError error);  // NOLINT(google-explicit-constructor): the one conversion

    Kind kind() const { return kind_; }
    // The carried text of the text kinds; empty otherwise.
    const std::string& text() const { return text_; }
    // The cause chain: the I/O error of Io, the audio error of Audio, nothing for the others.
    const common::IoError* io_source() const { return kind_ == Kind::Io ? &io_ : nullptr; }
    const common::audio_core::AudioError* audio_source() const { return kind_ == Kind::Audio ? &audio_ : nullptr; }

    // The I/O error of kind "other" that carries this error; its text is this error's display text.
    common::IoError into_io_error() const;

    bool operator==(const MediaError&) const = default;

private:
    MediaError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}

    Kind kind_;
    std::string text_;
    common::IoError io_;
    common::audio_core::AudioError audio_ = common::audio_core::AudioError::cancelled();
};

// "damaged media data: a box is cut short", "cancelled", ...
std::string to_string(const MediaError& error);
// Limit("too many boxes"), Cancelled, Audio(Invalid("sample rate 0")).
std::string debug_string(const MediaError& error);
// The multi-line debug form: the payload on its own indented line followed by a comma.
std::string debug_string_pretty(const MediaError& error);
const char* kind_name(MediaError::Kind kind);

// The error of a time text that does not read: Parse with "{} is not a time", the text quoted.
MediaError time_text_error(std::string_view text);

}  // namespace common::media_error
