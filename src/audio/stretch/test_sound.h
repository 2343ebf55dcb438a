#pragma once

// Test helpers for sound: signals, frequency and level estimates, and running sox on raw 32-bit
// float files. Used by the audio modules' tests only.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "audio/stretch/stretch.h"
#include "platform/test_tools/tool_run.h"

namespace audio::testing {

// What a growing sound has made, in one buffer a channel (unmade frames as they are stored).
inline std::vector<std::vector<float>> gathered(const stretch::GrowingStretch& sound) {
    std::vector<std::vector<float>> out(std::min<size_t>(sound.channels(), 2), std::vector<float>(sound.frames(), 0.0f));
    for (uint64_t at = 0; at < sound.frames();) {
        const uint64_t end = sound.final_until(at, sound.frames());
        if (end == at) {
            ++at;
            continue;
        }
        const auto piece = sound.piece(at);
        const uint64_t to = std::min(end, piece.end);
        for (size_t c = 0; c < out.size(); ++c)
            std::copy(piece.channels[c] + (at - piece.begin), piece.channels[c] + (to - piece.begin), out[c].begin() + at);
        at = to;
    }
    return out;
}

inline std::vector<float> sine(double hz, double rate, size_t frames, double amplitude = 0.5, double phase = 0.0) {
    std::vector<float> out(frames);
    for (size_t i = 0; i < frames; ++i)
        out[i] = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * hz * i / rate + phase));
    return out;
}

// The frequency of a tone from its rising zero crossings (interpolated) over [from, to).
inline double measured_hz(const std::vector<float>& x, double rate, size_t from, size_t to) {
    double first = -1, last = -1;
    int crossings = 0;
    for (size_t i = from + 1; i < to && i < x.size(); ++i) {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
            const double t = (i - 1) + x[i - 1] / (x[i - 1] - x[i]);
            if (first < 0) first = t;
            else ++crossings;
            last = t;
        }
    }
    return crossings == 0 ? 0.0 : crossings * rate / (last - first);
}

inline double rms(const std::vector<float>& x, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += double{x[i]} * x[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

inline std::filesystem::path scratch(const std::string& name) {
    const std::filesystem::path folder = std::filesystem::path(ZVP_TEST_OUTPUT);
    std::filesystem::create_directories(folder);
    return folder / name;
}

inline void write_raw(const std::filesystem::path& path, const std::vector<float>& interleaved) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(interleaved.data()),
              static_cast<std::streamsize>(interleaved.size() * sizeof(float)));
}

inline std::vector<float> read_raw(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::vector<float> out(static_cast<size_t>(in.tellg()) / sizeof(float));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size() * sizeof(float)));
    return out;
}

// A path as one word of a shell command.
inline std::string q(const std::filesystem::path& path) {
    return platform::test_tools::shell_quote(path.string());
}

// Runs a shell command; the test stops with a clear message when the tool fails.
inline void run_tool(const std::string& command) {
    const int status = std::system(command.c_str());
    ASSERT_EQ(status, 0) << "the tool failed, so the test has no fixture: " << command;
}

// sox on raw float files: input interleaved with `channels`, output as written by the effect.
inline std::vector<float> sox_raw(const std::vector<float>& input, int rate, int channels, const std::string& effects,
                                  int out_channels = 0, const std::string& name = "sox") {
    const auto in = scratch(name + "-in.f32");
    const auto out = scratch(name + "-out.f32");
    write_raw(in, input);
    const std::string fmt = "-t f32 -r " + std::to_string(rate) + " -c ";
    run_tool("sox -D " + fmt + std::to_string(channels) + " " + q(in) + " " + fmt +
             std::to_string(out_channels ? out_channels : channels) + " " + q(out) + " " + effects);
    return read_raw(out);
}

inline std::vector<float> interleave(const std::vector<std::vector<float>>& channels) {
    std::vector<float> out;
    for (size_t i = 0; i < channels[0].size(); ++i)
        for (const auto& c : channels) out.push_back(c[i]);
    return out;
}

}  // namespace audio::testing
