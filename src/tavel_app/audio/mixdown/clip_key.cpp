/*
 * Builds the key a rendered clip sound is cached under: a JSON text of the settings that shape it,
 * and a 64-bit hash. stretch_clip_audio makes the text first, adds the run's text for a piece of a
 * longer run, then hashes the result and looks the sound up by both.
 */
#include "tavel_app/audio/mixdown/clip_key.h"

#include <cstring>

#include "json/write.h"
#include "document/keyframe_json.h"

namespace tavel_app::audio::mixdown {
namespace {

uint64_t rotl(uint64_t x, int b) {
    return (x << b) | (x >> (64 - b));
}

struct SipState {
    uint64_t v0 = 0x736f6d6570736575ULL;
    uint64_t v1 = 0x646f72616e646f6dULL;
    uint64_t v2 = 0x6c7967656e657261ULL;
    uint64_t v3 = 0x7465646279746573ULL;

    void round() {
        v0 += v1, v1 = rotl(v1, 13), v1 ^= v0, v0 = rotl(v0, 32);
        v2 += v3, v3 = rotl(v3, 16), v3 ^= v2;
        v0 += v3, v3 = rotl(v3, 21), v3 ^= v0;
        v2 += v1, v1 = rotl(v1, 17), v1 ^= v2, v2 = rotl(v2, 32);
    }
    void compress(uint64_t m) {
        v3 ^= m;
        round();
        v0 ^= m;
    }
};

}  // namespace

uint64_t clip_key_hash(std::string_view text) {
    std::string message(8, '\0');
    uint64_t length = text.size();
    for (int i = 0; i < 8; ++i) message[i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    message.append(text);
    SipState s;  // keys zero: the initial words are the constants alone
    const size_t whole = message.size() / 8 * 8;
    for (size_t at = 0; at < whole; at += 8) {
        uint64_t m = 0;
        // Without the unsigned cast a byte over 0x7F could be sign-extended and set all the higher
        // bits.
        for (int i = 0; i < 8; ++i) m |= uint64_t{static_cast<unsigned char>(message[at + i])} << (8 * i);
        s.compress(m);
    }
    // The top byte is the message length modulo 256, prefix included. At most 7 bytes are left
    // over, so they never reach it: a 5-byte text makes 13 bytes, one whole word and 5 left.
    uint64_t last = uint64_t{message.size() & 0xFF} << 56;
    for (size_t i = whole; i < message.size(); ++i)
        last |= uint64_t{static_cast<unsigned char>(message[i])} << (8 * (i - whole));
    s.compress(last);
    s.v2 ^= 0xFF;
    for (int i = 0; i < 3; ++i) s.round();
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

// The clip's start and fades stay out, so a moved clip keeps its text. A setting that comes to
// alter the rendered samples must be added here, or a stale sound is found.
std::string clip_key_text(uint64_t media, uint32_t rate, const document::Clip& clip) {
    std::string out;
    json::Writer w(out);
    w.begin_array();
    w.number(media);
    w.number(rate);
    w.string(clip.source_in.to_text());
    w.string(clip.duration.to_text());
    w.begin_object();
    w.key("ratio");
    w.number(clip.speed.ratio);
    w.key("reverse");
    w.boolean(clip.speed.reverse);
    w.key("keep_pitch");
    w.boolean(clip.speed.keep_pitch);
    w.end_object();
    document::write_keyframes_json(w, clip.audio->volume_db);
    document::write_keyframes_json(w, clip.audio->pan);
    w.end_array();
    return out;
}

}  // namespace tavel_app::audio::mixdown
