// 60 s of espeak-ng speech through transcribe_samples with the tiny test model. (whisper.cpp's own
// whisper-cli, the intended baseline, cannot be added to this tree: its examples define a target
// named like our common module.)
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <fmt/format.h>

#include "shell/ml/speech/loading.h"
#include "shell/ml/speech/recognizer.h"
#include "shell/ml/speech/test_model.h"

namespace {

namespace fs = std::filesystem;
using namespace shell::ml::speech;

// The static is filled on the first call only. A folder left by an earlier run is accepted, since
// create_directories does not fail on one that exists.
fs::path work() {
    static const fs::path folder = [] {
        fs::path f = fs::temp_directory_path() / "zvp-speech-bench";
        fs::create_directories(f);
        return f;
    }();
    return folder;
}

// Empty `samples` mean that the speech could not be made, which the benchmark tests before it
// starts.
struct Input {
    fs::path model;
    fs::path wav;
    std::vector<float> samples;
};

// The sentence spoken again and again, cut to 60 s of 16 kHz mono.
const Input& input() {
    static const Input made = [] {
        Input in;
        in.model = work() / "tiny-test-model.bin";
        in.wav = work() / "speech.wav";
        testing::write_test_model(in.model);
        std::string text;
        for (int i = 0; i < 30; ++i) {
            text += "The quick brown fox jumps over the lazy dog while the editor writes down every word. ";
        }
        fs::path spoken = work() / "spoken.wav";
        fs::path raw = work() / "speech.f32";
        // The && chain stops at the first tool that fails, so a missing espeak-ng or sox gives a
        // nonzero status and `samples` stays empty. The last step writes bare 32-bit floats with
        // no header, so the file can be read straight into the vector.
        std::string make = fmt::format(
            "espeak-ng -w '{0}' '{1}' && sox '{0}' -r 16000 -c 1 -b 16 '{2}' trim 0 60 && "
            "sox '{2}' -t f32 '{3}'",
            spoken.string(), text, in.wav.string(), raw.string());
        if (std::system(make.c_str()) == 0) {
            // A full 60 s gives 60 x 16,000 = 960,000 samples from 3,840,000 bytes.
            in.samples.resize(fs::file_size(raw) / sizeof(float));
            std::ifstream(raw, std::ios::binary)
                .read(reinterpret_cast<char*>(in.samples.data()),
                      static_cast<std::streamsize>(in.samples.size() * sizeof(float)));
        }
        return in;
    }();
    return made;
}

// Drops progress and never asks to cancel, so the sink cannot cut a timed run short.
class NoStop final : public jobs::ProgressSink {
  public:
    void set_progress(float) override {}
    bool is_cancelled() const override { return false; }
};

void BM_TranscribeSamples(benchmark::State& state) {
    const Input& in = input();
    // Opened before the loop, so loading the model is not part of the time.
    auto recognizer = open_recognizer(in.model);
    if (in.samples.empty() || !recognizer) {
        state.SkipWithError("no speech or no model");
        return;
    }
    for (auto _ : state) {
        NoStop sink;
        benchmark::DoNotOptimize((*recognizer)->transcribe_samples(in.samples, "en", sink));
    }
}

// Wall time is reported because the default CPU time covers the benchmark's own thread and would
// miss work done on others.
BENCHMARK(BM_TranscribeSamples)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
