// A synthetic project of 10,000 clips on 50 tracks: document.json text to a validated Document,
// the Document back to text, and nlohmann-json parsing the same text for comparison.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "json/json.h"
#include "tavel_app/document/document_json.h"
#include "tavel_app/document/validate.h"

namespace {

using namespace tavel_app::document;
using time::Rational;

constexpr int kTracks = 50;
constexpr int kClipsPerTrack = 200;
constexpr int kMedia = 100;

Document synthetic_document() {
    uint64_t next = 0;
    std::vector<MediaItem> media;
    for (int m = 0; m < kMedia; ++m) {
        MediaItem item;
        item.id = ++next;
        item.name = fmt::format("clip {:03}.mp4", m);
        item.path = fmt::format("/home/user/Videos/shoot/clip {:03}.mp4", m);
        item.fingerprint.size = 100'000'000 + static_cast<uint64_t>(m);
        item.fingerprint.modified_ns = 1'700'000'000'000'000'000 + m;
        item.fingerprint.hash.fill(static_cast<uint8_t>(m));
        item.duration = Rational::integer(600);
        item.rate = time::FrameRate{30000, 1001};
        item.width = 1920;
        item.height = 1080;
        item.audio_channels = 2;
        media.push_back(std::move(item));
    }
    Sequence sequence = Sequence::make(++next, "Sequence 1", VideoFormat{1920, 1080, {30000, 1001}, false, {}});
    std::vector<Track> video, audio;
    for (int t = 0; t < kTracks; ++t) {
        Track track;
        track.id = ++next;
        track.kind = t % 2 == 0 ? TrackKind::video : TrackKind::audio;
        track.name = fmt::format("{}{}", t % 2 == 0 ? 'V' : 'A', t / 2 + 1);
        std::vector<Clip> clips;
        for (int c = 0; c < kClipsPerTrack; ++c) {
            Clip clip = Clip::make(++next, ClipSource::media(1 + static_cast<uint64_t>((t * 7 + c) % kMedia)),
                                   Rational::make(c * 2002, 1000), Rational::make(1001, 1000));
            clip.name = fmt::format("shot {}", c);
            clip.source_in = Rational::make(c % 30, 1);
            clips.push_back(std::move(clip));
        }
        track.clips = make_shared_list(std::move(clips));
        (track.kind == TrackKind::video ? video : audio).push_back(std::move(track));
    }
    sequence.video_tracks = make_shared_list(std::move(video));
    sequence.audio_tracks = make_shared_list(std::move(audio));
    Document document;
    document.timeline.media = make_shared_list(std::move(media));
    document.timeline.sequences = make_shared_list(std::vector<Sequence>{std::move(sequence)});
    document.timeline.next_id = next;
    document.active = document.timeline.sequences->front()->id;
    return document;
}

const std::string& document_text() {
    static const std::string text = [] {
        auto value = write_document_json(synthetic_document());
        if (!value) std::abort();
        std::string out = json::to_text(*value, json::Style::Compact);
        // The benchmark is only meaningful if the text reads back into a valid document.
        auto parsed = json::parse(out);
        if (!parsed || !read_document_json(*parsed)) {
            std::fprintf(stderr, "the synthetic document does not read back\n");
            std::abort();
        }
        return out;
    }();
    return text;
}

void BM_ReadAndValidate(benchmark::State& state) {
    const std::string& text = document_text();
    for (auto _ : state) {
        auto value = json::parse(text);
        auto document = read_document_json(*value);
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadAndValidate)->Unit(benchmark::kMillisecond);

void BM_ParseOnly(benchmark::State& state) {
    const std::string& text = document_text();
    for (auto _ : state) benchmark::DoNotOptimize(json::parse(text));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);

void BM_BaselineNlohmannParse(benchmark::State& state) {
    const std::string& text = document_text();
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::ordered_json::parse(text));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_BaselineNlohmannParse)->Unit(benchmark::kMillisecond);

void BM_BaselineNlohmannUnorderedParse(benchmark::State& state) {
    const std::string& text = document_text();
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_BaselineNlohmannUnorderedParse)->Unit(benchmark::kMillisecond);

void BM_Validate(benchmark::State& state) {
    const Document document = synthetic_document();
    for (auto _ : state) benchmark::DoNotOptimize(validate_document(document));
}
BENCHMARK(BM_Validate)->Unit(benchmark::kMillisecond);

void BM_Write(benchmark::State& state) {
    const Document document = synthetic_document();
    for (auto _ : state) {
        auto value = write_document_json(document);
        benchmark::DoNotOptimize(json::to_text(*value, json::Style::Compact));
    }
}
BENCHMARK(BM_Write)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
