// Reading and writing JSON texts shaped like a large project document (10,000 clips with their
// transforms, sound settings and keyframed effects) and a flat object of 200,000 members, beside
// nlohmann-json (its std::map objects and its insertion-ordered objects) as the baseline.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <nlohmann/json.hpp>
#include <string>

#include "json/json.h"

namespace {

// Compares this JSON library with nlohmann-json on parsing, writing, and copying with comparison.
// The small builders make points, parameters and clips, document_text assembles them into one
// tree, and the library's own writer turns that into the text both sides read. The texts are built
// once, on first use, and shared by the benchmarks. Template arguments choose the text, the
// nlohmann type and the layout, so one body serves several registrations. The writing and copying
// benchmarks parse the document before their loop starts.
json::Value point(double x, double y) {
    return json::Array{x, y};
}

// With no keys the object holds the value alone, without a "keys" member.
json::Value param(double value, int keys) {
    json::Object p;
    p.insert("value", value);
    if (keys > 0) {
        json::Array list;
        for (int k = 0; k < keys; ++k) {
            json::Object ease;
            ease.insert("influence", 0.3333333333333333);
            ease.insert("speed", 1.0);
            json::Object key;
            // Times are written unreduced: three keys give "0/2", "1/2" and "2/2".
            key.insert("time", fmt::format("{}/2", k));
            // Grows with the key's index: param(4.5, 2) gives 0 and 4.5. Interpolation alternates,
            // beginning with "linear".
            key.insert("value", value * k);
            key.insert("interpolation", k % 2 ? "bezier" : "linear");
            // Passed without a move because the same ease is inserted again on the next line.
            key.insert("ease_in", ease);
            key.insert("ease_out", ease);
            list.push_back(std::move(key));
        }
        p.insert("keys", std::move(list));
    }
    return p;
}

// The id decides how clips differ, so the text is the same on each run while its shapes still
// vary.
json::Value clip(std::uint64_t id) {
    json::Object source;
    source.insert("kind", "media");
    // Stays within 1 to 200, the media ids that document_text creates: clip 1000 refers to 1, clip
    // 1199 to 200.
    source.insert("media", id % 200 + 1);
    json::Object speed;
    speed.insert("ratio", 1.0);
    speed.insert("reverse", false);
    speed.insert("keep_pitch", true);
    json::Object transform;
    transform.insert("position", point(960.5, 540.25));
    transform.insert("scale", point(1.0, 1.0));
    // Each fifth clip has three rotation keys, the others a plain value.
    transform.insert("rotation", param(0.0, id % 5 == 0 ? 3 : 0));
    transform.insert("anchor", point(0.5, 0.5));
    transform.insert("opacity", param(1.0, 0));
    transform.insert("flip_h", false);
    transform.insert("flip_v", false);
    transform.insert("crop", json::Array{0.0, 0.0, 0.0, 0.0});
    json::Object audio;
    audio.insert("volume_db", -3.5);
    audio.insert("pan", 0.0);
    audio.insert("mute", false);
    audio.insert("fade_in", "0");
    audio.insert("fade_out", "1001/30000");
    json::Array effects;
    // Each third clip carries one blur with a two-key radius; the others keep an empty list.
    if (id % 3 == 0) {
        json::Object params;
        params.insert("radius", param(4.5, 2));
        json::Object effect;
        effect.insert("id", id * 10);
        effect.insert("kind", "blur.gaussian");
        effect.insert("enabled", true);
        effect.insert("params", std::move(params));
        effects.push_back(std::move(effect));
    }
    json::Object c;
    c.insert("id", id);
    // The accented letter puts a character outside ASCII into each clip's name.
    c.insert("name", fmt::format("Interview take {} \u00e9", id));
    c.insert("source", std::move(source));
    // Left unreduced: clip 1000 starts at "1001000/30".
    c.insert("start", fmt::format("{}/30", id * 1001));
    c.insert("duration", "1001/10");
    c.insert("source_in", "1001/30000");
    c.insert("speed", std::move(speed));
    c.insert("conform", "fit");
    c.insert("enabled", true);
    // Odd ids give a number and even ids null. Both sides are spelled as Value because the
    // conditional needs a common type.
    c.insert("link", id % 2 ? json::Value(id) : json::Value());
    c.insert("transform", std::move(transform));
    c.insert("blend", "normal");
    c.insert("audio", std::move(audio));
    c.insert("effects", std::move(effects));
    c.insert("time_remap", nullptr);
    return c;
}

// Makes 200 media entries and ten tracks of 1000 clips, then nests them from the inside out,
// moving each finished part into its parent to avoid deep copies.
std::string document_text() {
    json::Array media;
    for (std::uint64_t i = 1; i <= 200; ++i) {
        json::Object fingerprint;
        fingerprint.insert("size", i * 1234567);
        // From the fifth entry on, the number exceeds 32 bits (5 × 1000000007 = 5000000035), so
        // integers must be kept in 64.
        fingerprint.insert("modified_ns", i * 1000000007);
        fingerprint.insert("hash", std::string(64, 'a'));
        json::Object m;
        m.insert("id", i);
        m.insert("name", fmt::format("clip{}.mov", i));
        m.insert("path", fmt::format("/home/editor/Videos/project/footage/clip{}.mov", i));
        m.insert("fingerprint", std::move(fingerprint));
        m.insert("kind", "video");
        m.insert("duration", "3003/100");
        m.insert("rate", "30000/1001");
        m.insert("width", 1920);
        m.insert("height", 1080);
        m.insert("audio_channels", 2);
        media.push_back(std::move(m));
    }
    json::Array tracks;
    // Runs on across the tracks, so clips get ids 1000 to 10999 without repeats.
    std::uint64_t id = 1000;
    for (int t = 0; t < 10; ++t) {
        json::Array clips;
        for (int c = 0; c < 1000; ++c)
            clips.push_back(clip(id++));
        json::Object track;
        track.insert("id", 100 + t);
        track.insert("kind", "video");
        track.insert("name", fmt::format("V{}", t + 1));
        track.insert("clips", std::move(clips));
        track.insert("transitions", json::Array{});
        track.insert("locked", false);
        track.insert("muted", false);
        track.insert("solo", false);
        track.insert("volume_db", 0.0);
        track.insert("pan", 0.0);
        track.insert("role", "none");
        tracks.push_back(std::move(track));
    }
    json::Object sequence;
    sequence.insert("id", 1);
    sequence.insert("name", "Main");
    sequence.insert("video_tracks", std::move(tracks));
    sequence.insert("audio_tracks", json::Array{});
    json::Object timeline;
    timeline.insert("media", std::move(media));
    timeline.insert("sequences", json::Array{std::move(sequence)});
    // After the last clip the counter stands at 11000, one past the highest clip id.
    timeline.insert("next_id", id);
    json::Object doc;
    doc.insert("timeline", std::move(timeline));
    doc.insert("active", 1);
    doc.insert("bins", json::Array{});
    return json::to_text(json::Value(std::move(doc)));
}

// All members sit in one object with distinct names, so the cost of storing many keys shows here,
// while the document text has many small objects.
std::string flat_text() {
    json::Object o;
    for (int i = 0; i < 200000; ++i)
        o.insert(fmt::format("member_{}", i), i);
    return json::to_text(json::Value(std::move(o)));
}

// A function and not a variable, so it can be a template argument and the text is built only when
// first needed.
const std::string& doc() {
    static const std::string text = document_text();
    return text;
}

const std::string& flat() {
    static const std::string text = flat_text();
    return text;
}

template <const std::string& (*Text)()>
void BM_ParseOurs(benchmark::State& state) {
    // Fetched before the loop, so building the text is not timed.
    const std::string& text = Text();
    for (auto _ : state) {
        // The parsed value is destroyed at the end of each iteration, so releasing the tree counts
        // as well; the same holds for the nlohmann version.
        auto v = json::parse(text);
        if (!v)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(v);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

template <class Json, const std::string& (*Text)()>
void BM_ParseNlohmann(benchmark::State& state) {
    const std::string& text = Text();
    for (auto _ : state) {
        // No check is needed: by default this parse throws on bad text.
        auto v = Json::parse(text);
        benchmark::DoNotOptimize(v);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

template <json::Style S>
void BM_WriteOurs(benchmark::State& state) {
    auto v = *json::parse(doc());
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string out = json::to_text(v, S);
        // The size of the output, which depends on the layout. Throughput is reckoned from it and
        // not from the text parsed above.
        bytes = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}

template <class Json, int Indent>
void BM_WriteNlohmann(benchmark::State& state) {
    auto v = Json::parse(doc());
    std::size_t bytes = 0;
    for (auto _ : state) {
        // An indent of -1 gives a single line; 2 gives a new line for each member with two spaces
        // a level.
        std::string out = v.dump(Indent);
        bytes = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}

void BM_CopyAndCompareOurs(benchmark::State& state) {
    auto v = *json::parse(doc());
    for (auto _ : state) {
        json::Value copy = v;
        // The copy equals its source, so the comparison meets no difference at which it could stop
        // early.
        benchmark::DoNotOptimize(copy == v);
    }
}

void BM_CopyAndCompareNlohmannOrdered(benchmark::State& state) {
    auto v = nlohmann::ordered_json::parse(doc());
    for (auto _ : state) {
        nlohmann::ordered_json copy = v;
        benchmark::DoNotOptimize(copy == v);
    }
}

// Names have the form task/library, so filtering on "parse_document" runs all three parsers on the
// same text.
BENCHMARK(BM_ParseOurs<doc>)->Name("parse_document/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseNlohmann<nlohmann::json, doc>)
    ->Name("parse_document/nlohmann")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseNlohmann<nlohmann::ordered_json, doc>)
    ->Name("parse_document/nlohmann_ordered")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteOurs<json::Style::Compact>)->Name("write_compact/ours")->Unit(benchmark::kMillisecond);
// The ordered type keeps members in the order of the text; the plain one would write them sorted
// by key.
BENCHMARK(BM_WriteNlohmann<nlohmann::ordered_json, -1>)
    ->Name("write_compact/nlohmann_ordered")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteOurs<json::Style::Pretty>)->Name("write_pretty/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteNlohmann<nlohmann::ordered_json, 2>)
    ->Name("write_pretty/nlohmann_ordered")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyAndCompareOurs)->Name("copy_compare/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyAndCompareNlohmannOrdered)
    ->Name("copy_compare/nlohmann_ordered")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseOurs<flat>)->Name("parse_flat_200k/ours")->Unit(benchmark::kMillisecond);
// ordered_json finds keys by a linear scan, so adding it here would mean about 200,000² / 2, or 20
// billion, key comparisons for one parse.
BENCHMARK(BM_ParseNlohmann<nlohmann::json, flat>)
    ->Name("parse_flat_200k/nlohmann")
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
