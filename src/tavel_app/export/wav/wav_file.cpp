/*
 * Writes sound as 16-bit PCM WAVE files. write_wav_file runs write_content inside an atomic file
 * replacement; that builds the whole header from the channel and frame counts first, then dithers,
 * rounds and interleaves the samples in blocks. Because the sizes stand ahead of the data, the
 * frame count must be final before the first byte goes out. Bytes pass through BufferedWriter,
 * which has to be flushed by hand at the end, and a fresh Dither per file makes equal input give
 * equal output.
 */
#include "tavel_app/export/wav/wav_file.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "common/fatal.h"
#include "platform/files/write_file_atomically.h"

namespace tavel_app::export_::wav {
namespace {

using common::audio_core::AudioBuffer;
using common::audio_core::AudioError;
using platform::files::OutputFile;

constexpr const char* kTooLarge = "WAV files cannot pass 4 GB; choose FLAC or a shorter range";
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// Copied as it stands to the end of the extensible format body, which it brings to 40 bytes.
constexpr std::array<uint8_t, 16> kSubtypePcm = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                                 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

constexpr size_t kBlockBytes = 64 * 1024;
// Lies below kBlockBytes by more than one frame, so fullness can be tested once per frame instead
// of once per sample.
constexpr size_t kBlockFlushAt = 61'440;
constexpr size_t kWriterBytes = 8 * 1024;

void put_u16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put_u32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

void put_code(std::vector<uint8_t>& out, std::string_view code) {
    if (code.size() != 4)
        common::fatal("a RIFF chunk code has four characters");
    out.insert(out.end(), code.begin(), code.end());
}

// Writes pass through a small buffer; a write at least as large as the buffer goes straight on.
class BufferedWriter {
  public:
    // Keeps a reference, so the file must outlive the writer. There is no flush on destruction:
    // bytes still held are lost unless flush is called.
    explicit BufferedWriter(OutputFile& file) : file_(file) {}

    std::expected<void, common::IoError> write(std::span<const uint8_t> bytes) {
        // Held bytes go out before anything that does not fit beside them, which keeps the file in
        // order. A 44-byte header is held, then flushed when the first 61,440-byte block arrives,
        // and the block goes straight to the file.
        if (used_ + bytes.size() > buffer_.size()) {
            if (auto flushed = flush(); !flushed)
                return flushed;
        }
        if (bytes.size() >= buffer_.size())
            return file_.write_all(bytes);
        std::copy(bytes.begin(), bytes.end(), buffer_.begin() + static_cast<ptrdiff_t>(used_));
        used_ += bytes.size();
        return {};
    }

    std::expected<void, common::IoError> flush() {
        if (used_ == 0)
            return {};
        auto written = file_.write_all({buffer_.data(), used_});
        // Cleared even when the write failed, so the same bytes are never sent twice.
        used_ = 0;
        return written;
    }

  private:
    OutputFile& file_;
    std::array<uint8_t, kWriterBytes> buffer_{};
    size_t used_ = 0;
};

// xorshift32 from a fixed start for every file.
class Dither {
  public:
    float next() {
        // Dropping 8 bits leaves 24, which a float holds exactly, so u1 and u2 lie in [0, 1).
        // Their difference lies between -1 and 1, centred on 0. Separate statements fix which draw
        // comes first.
        float u1 = static_cast<float>(draw() >> 8) * 0x1p-24f;
        float u2 = static_cast<float>(draw() >> 8) * 0x1p-24f;
        return u1 - u2;
    }

  private:
    uint32_t draw() {
        x_ ^= x_ << 13;
        x_ ^= x_ >> 17;
        x_ ^= x_ << 5;
        return x_;
    }
    // Must not be zero, since xorshift would then give zeros for ever; from any other start it
    // never reaches zero.
    uint32_t x_ = 0x9E3779B9u;
};

int16_t to_sample(float s, Dither& dither) {
    // NaN and both infinities become silence. They still take a dither value, so the noise on
    // later samples does not depend on them.
    if (!std::isfinite(s))
        s = 0.0f;
    float d = dither.next();
    double value = std::round(static_cast<double>(s) * 32768.0 + static_cast<double>(d));
    // Clamped before the cast, because 1.0 scales to 32768, one more than an int16_t holds.
    return static_cast<int16_t>(std::clamp(value, -32768.0, 32767.0));
}

std::expected<void, AudioError> write_content(OutputFile& file, const AudioBuffer& sound) {
    // Built before any output, so an unsuitable sound is refused with nothing written.
    auto header = wav_header(sound.channel_count(), sound.frames(), sound.sample_rate());
    if (!header)
        return std::unexpected(std::move(header.error()));
    BufferedWriter out(file);
    auto io = [](common::IoError error) { return std::unexpected(AudioError::io(std::move(error))); };
    if (auto written = out.write(*header); !written)
        return io(std::move(written.error()));

    const auto& channels = sound.channels();
    const size_t frames = sound.frames();
    // One generator serves all channels, drawn in file order; changing the loop order would change
    // the bytes written.
    Dither dither;
    std::array<uint8_t, kBlockBytes> block;
    size_t used = 0;
    for (size_t frame = 0; frame < frames; ++frame) {
        for (const auto& channel : channels) {
            auto value = static_cast<uint16_t>(to_sample(channel[frame], dither));
            block[used++] = static_cast<uint8_t>(value);
            block[used++] = static_cast<uint8_t>(value >> 8);
        }
        // A frame is at most 64 bytes, so a block never holds more than 61,503.
        if (used >= kBlockFlushAt) {
            if (auto written = out.write({block.data(), used}); !written)
                return io(std::move(written.error()));
            used = 0;
        }
    }
    // The last, partly filled block, which may be empty. A short sound may still sit wholly in the
    // writer, and the flush below sends it on.
    if (auto written = out.write({block.data(), used}); !written)
        return io(std::move(written.error()));
    if (auto flushed = out.flush(); !flushed)
        return io(std::move(flushed.error()));
    return {};
}

}  // namespace

void write_riff_chunk(std::vector<uint8_t>& out, std::string_view code, std::span<const uint8_t> data) {
    if (data.size() > std::numeric_limits<uint32_t>::max())
        common::fatal("a RIFF chunk's data fits 32 bits");
    put_code(out, code);
    put_u32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    // The padding byte is not counted in the length field, which keeps the true data size.
    if (data.size() % 2 != 0)
        out.push_back(0);
}

std::expected<std::vector<uint8_t>, AudioError> wav_header(uint64_t channels, uint64_t frames,
                                                           uint32_t sample_rate) {
    if (channels == 0)
        return std::unexpected(AudioError::invalid("no channels to write"));
    // Comes before the narrowing below: 32,768 channels would give a block align of 65,536, which
    // is 0 in 16 bits.
    if (channels > kMaxChannels)
        return std::unexpected(AudioError::invalid("too many channels"));
    const auto block_align = static_cast<uint16_t>(channels * 2);
    // Worked out in 64 bits so that the limit can be tested: 32 channels at 67,108,864 Hz give
    // exactly 2^32, one too many.
    const uint64_t byte_rate = uint64_t{sample_rate} * block_align;
    if (byte_rate > std::numeric_limits<uint32_t>::max())
        return std::unexpected(AudioError::limit(fmt::format("sample rate {} Hz", sample_rate)));

    const bool extensible = channels > 2;
    std::vector<uint8_t> body;
    put_u16(body, extensible ? kFormatExtensible : kFormatPcm);
    put_u16(body, static_cast<uint16_t>(channels));
    put_u32(body, sample_rate);
    put_u32(body, static_cast<uint32_t>(byte_rate));
    put_u16(body, block_align);
    put_u16(body, 16);
    if (extensible) {
        // The number of bytes that follow in the body: 2 for the valid bits, 4 for the speaker
        // mask, 16 for the subtype.
        put_u16(body, 22);
        put_u16(body, 16);
        put_u32(body, 0);
        body.insert(body.end(), kSubtypePcm.begin(), kSubtypePcm.end());
    }
    std::vector<uint8_t> format;
    write_riff_chunk(format, "fmt ", body);

    uint64_t data_size = 0;
    uint64_t riff_size = 0;
    // The 20 are "WAVE" (4) and the two chunk headers (8 each); "RIFF" and its size field do not
    // count. One second of mono at 48,000 Hz gives 96,000 + 16 + 20 = 96,036. The checked
    // arithmetic keeps a huge frame count from wrapping to a small size that passes.
    if (__builtin_mul_overflow(frames, uint64_t{block_align}, &data_size) ||
        __builtin_add_overflow(data_size, body.size() + 20, &riff_size) ||
        riff_size > std::numeric_limits<uint32_t>::max()) {
        return std::unexpected(AudioError::limit(kTooLarge));
    }

    std::vector<uint8_t> header;
    header.reserve(12 + format.size() + 8);
    put_code(header, "RIFF");
    put_u32(header, static_cast<uint32_t>(riff_size));
    put_code(header, "WAVE");
    header.insert(header.end(), format.begin(), format.end());
    put_code(header, "data");
    put_u32(header, static_cast<uint32_t>(data_size));
    return header;
}

std::expected<void, std::string> write_wav_file(const std::filesystem::path& target,
                                                const AudioBuffer& sound) {
    // Asked before any file work, so this refusal comes first even when the target's folder does
    // not exist.
    if (sound.channel_count() == 0)
        return std::unexpected(to_string(AudioError::invalid("no channels to write")));
    auto written = platform::files::write_file_atomically(
        target, [&](OutputFile& file) { return write_content(file, sound); });
    if (!written)
        return std::unexpected(to_string(written.error()));
    return {};
}

}  // namespace tavel_app::export_::wav
