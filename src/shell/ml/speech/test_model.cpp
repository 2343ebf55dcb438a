/*
 * Writes a tiny speech model file front to back through one Writer: header numbers, the mel filter
 * table, a few words, then named tensors. The loader reads these parts by position, so the order
 * of the calls is the file format. The random values come from one generator with a constant seed
 * inside the Writer, so two runs write the same weights, and moving or adding a tensor changes the
 * values of those after it.
 */
#include "shell/ml/speech/test_model.h"

#include <ggml.h>

#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace shell::ml::speech::testing {
namespace {

// A vocabulary of at least this size is what makes whisper.cpp treat a model as multilingual. It
// also makes the token embedding the largest tensor here: 32 x 51,865 half floats, about 3.3 MB.
constexpr int32_t kVocab = 51'865;
constexpr int32_t kAudioContext = 1'500;
// A short text context bounds every decoding to a few tokens, which keeps the tests quick.
constexpr int32_t kTextContext = 32;
// The width must divide evenly among the heads: 32 / 2 gives 16 values per head.
constexpr int32_t kState = 32;
constexpr int32_t kHeads = 2;
constexpr int32_t kMels = 80;
constexpr int32_t kFft = 201;

class Writer {
  public:
    explicit Writer(const std::filesystem::path& path) : out_(path, std::ios::binary | std::ios::trunc) {}

    // The bytes go out in the machine's own order, with nothing around them.
    void i32(int32_t value) { out_.write(reinterpret_cast<const char*>(&value), sizeof value); }
    void f32(float value) { out_.write(reinterpret_cast<const char*>(&value), sizeof value); }
    void bytes(const std::string& text) { out_.write(text.data(), static_cast<std::streamsize>(text.size())); }

    // A tensor as the loader reads it: dimensions, name, then the values.
    void tensor(const std::string& name, std::vector<int32_t> shape, bool half, float scale, float bias = 0.0f) {
        i32(static_cast<int32_t>(shape.size()));
        i32(static_cast<int32_t>(name.size()));
        // The type of the values that follow: 1 for 16-bit floats, 0 for 32-bit ones. It has to
        // agree with the branch taken in the loop below.
        i32(half ? 1 : 0);
        int64_t count = 1;
        for (int32_t n : shape) {
            i32(n);
            count *= n;
        }
        bytes(name);
        // A new distribution for each tensor holds no spare value from the last one, so random_ is
        // the one thing tensors share.
        std::normal_distribution<float> normal(0.0f, 1.0f);
        for (int64_t i = 0; i < count; ++i) {
            // A scale of 0 gives exactly the bias but still draws a number, so constant tensors
            // move the generator on too.
            float value = bias + scale * normal(random_);
            if (half) {
                ggml_fp16_t h = ggml_fp32_to_fp16(value);
                out_.write(reinterpret_cast<const char*>(&h), sizeof h);
            } else {
                f32(value);
            }
        }
    }

    // A failed stream stays failed and ignores later writes, which is why the single writes are
    // not checked.
    bool ok() const { return static_cast<bool>(out_); }

  private:
    std::ofstream out_;
    std::mt19937 random_{1234};
};

// The prefix must end in a dot, since names are joined as they are: "decoder.blocks.0." gives
// "decoder.blocks.0.cross_attn.query.weight". Only a decoder block sets cross, for the attention
// over the encoder's output.
void layer(Writer& w, const std::string& prefix, bool cross) {
    const int32_t s = kState;
    // Weight 1 and bias 0 make the norm's own scaling and shift do nothing.
    auto norm = [&](const std::string& name) {
        w.tensor(prefix + name + ".weight", {s}, false, 0.0f, 1.0f);
        w.tensor(prefix + name + ".bias", {s}, false, 0.0f);
    };
    auto attention = [&](const std::string& name) {
        w.tensor(prefix + name + ".query.weight", {s, s}, true, 0.1f);
        w.tensor(prefix + name + ".query.bias", {s}, false, 0.01f);
        // The key projection has no bias tensor, unlike query, value and out.
        w.tensor(prefix + name + ".key.weight", {s, s}, true, 0.1f);
        w.tensor(prefix + name + ".value.weight", {s, s}, true, 0.1f);
        w.tensor(prefix + name + ".value.bias", {s}, false, 0.01f);
        w.tensor(prefix + name + ".out.weight", {s, s}, true, 0.1f);
        w.tensor(prefix + name + ".out.bias", {s}, false, 0.01f);
    };
    norm("mlp_ln");
    // The feed-forward part widens 32 to 4 x 32 = 128 and comes back; ggml lists the input
    // dimension first.
    w.tensor(prefix + "mlp.0.weight", {s, 4 * s}, true, 0.1f);
    w.tensor(prefix + "mlp.0.bias", {4 * s}, false, 0.01f);
    w.tensor(prefix + "mlp.2.weight", {4 * s, s}, true, 0.1f);
    w.tensor(prefix + "mlp.2.bias", {s}, false, 0.01f);
    norm("attn_ln");
    attention("attn");
    if (cross) {
        norm("cross_attn_ln");
        attention("cross_attn");
    }
}

}  // namespace

bool write_test_model(const std::filesystem::path& path) {
    Writer w(path);
    w.i32(0x67676d6c);
    // Eleven header values taken by position: the vocabulary, four for the encoder, four for the
    // decoder, the mel bands and the weight type. The last 1 says 16-bit weights, which the
    // tensors written with half set must match.
    for (int32_t value : {kVocab, kAudioContext, kState, kHeads, 1, kTextContext, kState, kHeads, 1, kMels, 1}) {
        w.i32(value);
    }
    w.i32(kMels);
    w.i32(kFft);
    for (int i = 0; i < kMels * kFft; ++i) {
        // One row of kFft values per mel band, with 0.02 on the diagonal: band 3 has its one
        // weight at i = 3 * 201 + 3 = 606.
        w.f32((i % kFft) == (i / kFft) ? 0.02f : 0.0f);
    }
    // A short vocabulary; the loader names the remaining tokens itself. The blank is looked up
    // by the decoder.
    const std::string words[] = {"!", "\"", " ", " the", " a", " Hello", " world", ",", ".", " test", " one"};
    w.i32(static_cast<int32_t>(std::size(words)));
    for (const std::string& word : words) {
        w.i32(static_cast<int32_t>(word.size()));
        w.bytes(word);
    }
    const int32_t s = kState;
    w.tensor("encoder.positional_embedding", {s, kAudioContext}, false, 0.1f);
    w.tensor("encoder.conv1.weight", {3, kMels, s}, true, 0.1f);
    // The bias has a leading dimension of 1 so that it spreads over all time steps of the
    // convolution's output.
    w.tensor("encoder.conv1.bias", {1, s}, false, 0.01f);
    w.tensor("encoder.conv2.weight", {3, s, s}, true, 0.1f);
    w.tensor("encoder.conv2.bias", {1, s}, false, 0.01f);
    w.tensor("encoder.ln_post.weight", {s}, false, 0.0f, 1.0f);
    w.tensor("encoder.ln_post.bias", {s}, false, 0.0f);
    layer(w, "encoder.blocks.0.", false);
    w.tensor("decoder.positional_embedding", {s, kTextContext}, false, 0.1f);
    w.tensor("decoder.token_embedding.weight", {s, kVocab}, true, 0.1f);
    w.tensor("decoder.ln.weight", {s}, false, 0.0f, 1.0f);
    w.tensor("decoder.ln.bias", {s}, false, 0.0f);
    layer(w, "decoder.blocks.0.", true);
    return w.ok();
}

}  // namespace shell::ml::speech::testing
