/*
 * Turns the four-character type code of a track's sample entry into a codec value, with one table
 * for video and one for audio. Both lookups walk their table in order, pack each row's text with
 * info::fourcc and compare it with the code. A match gives the row's kind, and a code found in no
 * row still gives a value that carries its text, so neither lookup reports failure.
 */
#include "tavel_app/media/boxes/track_codecs.h"

#include <string_view>

namespace tavel_app::media::boxes {

namespace {

template <typename Kind>
struct CodeEntry {
    std::string_view code;
    Kind kind;
};

}  // namespace

info::SourceVideoCodec video_codec_of(info::FourCc code) {
    using Codec = info::SourceVideoCodec;
    using Kind = Codec::Kind;
    // Codes are case-sensitive and four characters long, so the trailing space in "png " belongs
    // to the code.
    static constexpr CodeEntry<Kind> kTable[] = {
        {"avc1", Kind::H264},   {"avc3", Kind::H264},   {"hvc1", Kind::Hevc},       {"hev1", Kind::Hevc},
        {"dvh1", Kind::Hevc},   {"dvhe", Kind::Hevc},   {"apch", Kind::ProRes},     {"apcn", Kind::ProRes},
        {"apcs", Kind::ProRes}, {"apco", Kind::ProRes}, {"ap4h", Kind::ProRes},     {"ap4x", Kind::ProRes},
        {"av01", Kind::Av1},    {"vp08", Kind::Vp8},    {"vp09", Kind::Vp9},        {"jpeg", Kind::Mjpeg},
        {"mjpa", Kind::Mjpeg},  {"mjpb", Kind::Mjpeg},  {"AVDJ", Kind::Mjpeg},      {"mp2v", Kind::Mpeg2},
        {"xd5c", Kind::Mpeg2},  {"xdvc", Kind::Mpeg2},  {"mp4v", Kind::Mpeg4Part2}, {"AVdn", Kind::DnxHd},
        {"AVdh", Kind::DnxHd},  {"png ", Kind::Png},
    };
    for (const auto& entry : kTable) {
        if (info::fourcc(entry.code) == code)
            return Codec::known(entry.kind);
    }
    return Codec::other(info::fourcc_text(code));
}

info::SourceAudioCodec audio_codec_of(info::FourCc code) {
    using Codec = info::SourceAudioCodec;
    using Kind = Codec::Kind;
    // Case counts here too: "Opus" and "opus" are different codes of the same kind and need a row
    // each.
    static constexpr CodeEntry<Kind> kTable[] = {
        {"mp4a", Kind::Aac},  {"aac ", Kind::Aac}, {"lpcm", Kind::Pcm},  {"ipcm", Kind::Pcm},
        {"fpcm", Kind::Pcm},  {"sowt", Kind::Pcm}, {"twos", Kind::Pcm},  {"raw ", Kind::Pcm},
        {"in24", Kind::Pcm},  {"in32", Kind::Pcm}, {"fl32", Kind::Pcm},  {"fl64", Kind::Pcm},
        {"alac", Kind::Alac}, {".mp3", Kind::Mp3}, {"mp3 ", Kind::Mp3},  {"Opus", Kind::Opus},
        {"opus", Kind::Opus}, {"ac-3", Kind::Ac3}, {"ec-3", Kind::Eac3}, {"fLaC", Kind::Flac},
    };
    for (const auto& entry : kTable) {
        if (info::fourcc(entry.code) == code)
            return Codec::known(entry.kind);
    }
    return Codec::other(info::fourcc_text(code));
}

}  // namespace tavel_app::media::boxes
