/*
 * Bridges the platform's media reader to the `info` interfaces. Opening a path yields a source
 * that owns its platform reader; the source answers questions about duration and streams by asking
 * that reader each time and translating the reply. Missing values stay missing throughout, and
 * open failures are mapped to the program's own media errors.
 */
#include "tavel_app/media/system/system_reader.h"

#include <fmt/format.h>

#include "tavel_app/media/info/movie_info.h"

namespace tavel_app::media::system {

namespace {

namespace pm = platform::media;
using document::time::Rational;

// Sole owner of the platform reader, which therefore lives exactly as long as the source handed to
// the caller.
class PlatformSource final : public info::SystemSource {
  public:
    explicit PlatformSource(std::unique_ptr<pm::SourceReader> reader) : reader_(std::move(reader)) {}

    std::optional<Rational> duration() override {
        auto ticks = reader_->duration();
        if (!ticks) {
            return std::nullopt;
        }
        // The platform counts in ticks, so the tick rate goes along as the time scale for the
        // conversion to a rational duration.
        return info::media_duration(*ticks, static_cast<uint64_t>(pm::kTicksPerSecond));
    }

    uint64_t stream_count() override { return reader_->stream_count(); }

    std::optional<info::SystemStreamType> native_type(uint64_t index) override {
        // The check runs on the full 64-bit index before the cast below. Without it, an index of
        // 2^32 would narrow to 0 and describe the first stream.
        if (index >= reader_->stream_count()) {
            return std::nullopt;
        }
        auto type = reader_->native_type(static_cast<uint32_t>(index));
        if (!type) {
            return std::nullopt;
        }
        return to_system_stream_type(*type);
    }

  private:
    std::unique_ptr<pm::SourceReader> reader_;
};

class PlatformSystemReader final : public info::SystemReader {
  public:
    std::expected<std::unique_ptr<info::SystemSource>, common::media_error::MediaError> open(
        const std::filesystem::path& path) override {
        auto reader = pm::SourceReader::open(path);
        if (!reader) {
            return std::unexpected(system_failure(reader.error()));
        }
        return std::make_unique<PlatformSource>(std::move(*reader));
    }
};

// Carries numerator and denominator over as they are, with no reduction and no check for a zero
// denominator, so users of the pair must handle that.
std::optional<info::SystemStreamType::Pair> pair(const std::optional<pm::Ratio>& ratio) {
    if (!ratio) {
        return std::nullopt;
    }
    return info::SystemStreamType::Pair{ratio->numerator, ratio->denominator};
}

}  // namespace

info::SystemReader& system_reader() {
    // Built on the first call and shared from then on. It has no members of its own; each `open`
    // returns an independent source.
    static PlatformSystemReader reader;
    return reader;
}

info::SystemStreamType to_system_stream_type(const pm::MediaType& type) {
    info::SystemStreamType out;
    switch (type.major) {
        case pm::MajorType::Video:
            out.major = info::SystemStreamType::Major::Video;
            break;
        case pm::MajorType::Audio:
            out.major = info::SystemStreamType::Major::Audio;
            break;
        case pm::MajorType::Other:
            out.major = info::SystemStreamType::Major::Other;
            break;
    }
    out.subtype = type.subtype;
    // A size needs both sides: if only the width is known, the frame size stays unset rather than
    // half filled.
    if (type.width && type.height) {
        out.frame_size = info::SystemStreamType::Pair{*type.width, *type.height};
    }
    out.frame_rate = pair(type.frame_rate);
    out.pixel_aspect = pair(type.pixel_aspect);
    out.rotation = type.rotation;
    out.primaries = type.primaries;
    out.transfer = type.transfer;
    out.matrix = type.matrix;
    out.full_range = type.full_range;
    out.channels = type.channels;
    out.sample_rate = type.sample_rate;
    return out;
}

common::media_error::MediaError system_failure(const pm::ReaderError& failure) {
    switch (failure.kind) {
        case pm::ReaderError::Kind::Io:
            return common::media_error::MediaError::io(failure.io);
        // Interruption gets its own result so that callers can tell a cancelled read from a broken
        // file.
        case pm::ReaderError::Kind::Interrupted:
            return common::media_error::MediaError::cancelled();
        // Every other kind counts as a decoding failure. Its text joins the system name, the
        // message and, in parentheses, the code.
        default:
            return common::media_error::MediaError::decode(
                fmt::format("{}: {} ({})", kSystemName, failure.message, failure.code_text()));
    }
}

}  // namespace tavel_app::media::system
