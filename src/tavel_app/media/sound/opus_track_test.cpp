#include "tavel_app/media/sound/opus_track.h"

#include <cmath>

#include <gtest/gtest.h>
#include <opus/opus.h>

namespace tavel_app::media::sound {
namespace {

// Packets of a 440 Hz tone from libopus's own encoder, `frames` frames each.
std::vector<std::vector<uint8_t>> encode(int frames, int count) {
    int rc = 0;
    OpusEncoder* encoder = opus_encoder_create(48'000, 1, OPUS_APPLICATION_AUDIO, &rc);
    EXPECT_EQ(rc, OPUS_OK);
    std::vector<std::vector<uint8_t>> packets;
    std::vector<float> pcm(static_cast<size_t>(frames));
    for (int p = 0; p < count; ++p) {
        for (int i = 0; i < frames; ++i) {
            pcm[static_cast<size_t>(i)] =
                0.25f * std::sin(2.0f * 3.14159265f * 440.0f * (p * frames + i) / 48'000.0f);
        }
        std::vector<uint8_t> packet(1500);
        int n = opus_encode_float(encoder, pcm.data(), frames, packet.data(),
                                  static_cast<opus_int32>(packet.size()));
        EXPECT_GT(n, 0);
        packet.resize(static_cast<size_t>(n));
        packets.push_back(std::move(packet));
    }
    opus_encoder_destroy(encoder);
    return packets;
}

TEST(OpusTrack, TheLeadingDelayIsSpreadOverAsManyPacketsAsNeeded) {
    auto track = OpusTrack::create(1, 1'200).value();
    auto packets = encode(480, 4);
    EXPECT_EQ(track.decode(packets[0], std::nullopt, 0, 0).size(), 0u);
    EXPECT_EQ(track.decode(packets[1], std::nullopt, 0, 0).size(), 0u);
    EXPECT_EQ(track.decode(packets[2], std::nullopt, 0, 0).size(), 240u);
    EXPECT_EQ(track.decode(packets[3], std::nullopt, 0, 0).size(), 480u);
    EXPECT_EQ(track.pre_skip_left(), 0u);
}

TEST(OpusTrack, AContainerStartTrimCountsAgainstTheDelay) {
    // The container already trims the 312 frames of delay on the first packet: not twice.
    auto track = OpusTrack::create(1, 312).value();
    auto packets = encode(960, 2);
    EXPECT_EQ(track.decode(packets[0], std::nullopt, 312, 0).size(), 648u);
    EXPECT_EQ(track.decode(packets[1], std::nullopt, 0, 600).size(), 360u);
}

TEST(OpusTrack, ABrokenPacketIsSilenceAsLongAsThePacket) {
    auto track = OpusTrack::create(1, 0).value();
    auto packets = encode(480, 3);
    EXPECT_EQ(track.decode(packets[0], std::nullopt, 0, 0).size(), 480u);
    // A code-3 packet claiming more frames than it can hold: libopus refuses it. Its table of
    // contents says nothing usable either, so the container's 480 frames are its length, not 960.
    std::vector<uint8_t> broken = {static_cast<uint8_t>((packets[1][0] & 0xFC) | 3), 0x3F};
    auto silence = track.decode(broken, 480, 0, 0);
    ASSERT_EQ(silence.size(), 480u);
    for (float v : silence) {
        EXPECT_EQ(v, 0.0f);
    }
    // Two 2.5 ms frames of different sizes whose size byte is cut away: broken, 240 frames long
    // by its table of contents.
    const uint8_t cut[] = {28 << 3 | 2};
    auto short_silence = track.decode(cut, 960, 0, 0);
    EXPECT_EQ(short_silence.size(), 240u);
    // A lost packet (no data) is concealed for as long as the container says it lasted.
    EXPECT_EQ(track.decode({}, 240, 0, 0).size(), 240u);
    // Without any length, 20 ms.
    EXPECT_EQ(track.decode({}, std::nullopt, 0, 0).size(), 960u);
}

TEST(OpusTrack, DecodesStereo) {
    auto track = OpusTrack::create(2, 0).value();
    EXPECT_EQ(track.channels(), 2);
    int rc = 0;
    OpusEncoder* encoder = opus_encoder_create(48'000, 2, OPUS_APPLICATION_AUDIO, &rc);
    std::vector<float> pcm(960 * 2, 0.1f);
    std::vector<uint8_t> packet(1500);
    int n = opus_encode_float(encoder, pcm.data(), 960, packet.data(), 1500);
    opus_encoder_destroy(encoder);
    packet.resize(static_cast<size_t>(n));
    EXPECT_EQ(track.decode(packet, std::nullopt, 0, 0).size(), 1920u);
    EXPECT_EQ(OpusTrack::create(3, 0).error().detail(), "opus_decoder_create: invalid argument");
}

}  // namespace
}  // namespace tavel_app::media::sound
