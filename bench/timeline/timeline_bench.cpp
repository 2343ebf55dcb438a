// The timeline area's repaint of 10,000 clips on 20 tracks (10 video with pictures, 10 sound with
// waveforms) at 1920 x 400 while it scrolls at 60 frames a second, beside a bare fill of the same
// picture, against the goal of 8 ms a frame; snap_time among 20,000 edit points beside a plain
// sort of them; and the picture job over a minute of 1080p H.264 at zoom 40 beside ffmpeg
// extracting the same frames at 224 x 56. Run offscreen; the clip is made with ffmpeg into the
// build folder.
#include "tavel_app/editor/window/timeline_area.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <vector>

#include "../side_by_side.h"
#include "l10n/language.h"
#include "platform/media/testing/test_media.h"
#include "tavel_app/editor/commands/new_project.h"
#include "tavel_app/editor/timeline/clip_pictures.h"
#include "tavel_app/editor/timeline/picture_reader.h"
#include "tavel_app/editor/timeline/snap.h"
#include "ui/kit/theme.h"
#include "ui/kit/type_scale.h"
#include "ui/palette/palette.h"

namespace {

using namespace tavel_app::editor;
using document::time::Rational;

constexpr uint64_t kVideo = 7;
constexpr uint64_t kSound = 8;

// 20 tracks of 500 clips of 2 s each, the video ones of a 16:9 item, the sound ones of a sound.
document::Document many_clips() {
    document::Document doc = commands::new_project_document("Bench", {1920, 1080, {25, 1}, false, {1, 1}});
    document::Sequence sequence = *doc.timeline.sequences->front();
    std::vector<document::Track> video, audio;
    uint64_t id = 1000;
    for (int t = 0; t < 20; ++t) {
        document::Track track;
        track.id = id++;
        track.kind = t < 10 ? document::TrackKind::video : document::TrackKind::audio;
        std::vector<document::Clip> clips;
        for (int i = 0; i < 500; ++i)
            clips.push_back(document::Clip::make(id++, document::ClipSource::media(t < 10 ? kVideo : kSound),
                                                 Rational::integer(2 * i), Rational::integer(2)));
        track.clips = document::make_shared_list(std::move(clips));
        (t < 10 ? video : audio).push_back(std::move(track));
    }
    sequence.video_tracks = document::make_shared_list(std::move(video));
    sequence.audio_tracks = document::make_shared_list(std::move(audio));
    doc.timeline.sequences = document::make_shared_list(std::vector<document::Sequence>{sequence});
    document::MediaItem v;
    v.id = kVideo;
    v.path = "/bench/video.mp4";
    v.width = 1920;
    v.height = 1080;
    v.duration = Rational::integer(2);
    document::MediaItem s = v;
    s.id = kSound;
    s.kind = document::MediaKind::audio;
    s.path = "/bench/sound.wav";
    doc.timeline.media = document::make_shared_list(std::vector<document::MediaItem>{v, s});
    doc.timeline.next_id = id;
    return doc;
}

// Pictures that come at once, a grey shade per time.
class ShadeReader final : public timeline::PictureReader {
  public:
    double duration() const override { return 2; }
    std::expected<std::optional<timeline::Picture>, std::string> picture_at(double t) override {
        return timeline::Picture{99, 56, std::vector<uint8_t>(99 * 56 * 4, static_cast<uint8_t>(40 + t * 50)), true};
    }
};

std::shared_ptr<const tavel_app::media::waveform::Waveform> busy_waveform() {
    std::mt19937 random(7);
    std::vector<uint32_t> values(2 * 48000 / 256);
    for (auto& v : values) {
        const auto a = static_cast<int16_t>(random() % 30000);
        v = tavel_app::media::waveform::pack(static_cast<int16_t>(-a), a);
    }
    return std::make_shared<const tavel_app::media::waveform::Waveform>(
        tavel_app::media::waveform::Waveform::from_peaks({values}, 2 * 48000, 48000));
}

struct Scene {
    tab::Editor editor;
    tab::DocumentTab* tab = nullptr;
    QWidget fonts;
    timeline::PaintList list;

    Scene() {
        tab = &editor.open_project_tab(many_clips(), "Bench", tab::kNoGuideTemplate);
        tab->media_cache = tavel_app::media::cache::MediaCache::create(1 << 20);
        tab->media_cache->set_paths({{kVideo, "/bench/video.mp4"}, {kSound, "/bench/sound.wav"}});
        tab->caches.waveforms[kSound] = busy_waveform();
        tab->view.zoom = 40;
        tab->view.width = 1920 - 216;
        tab->view.fitted = true;
        // The last video lanes and the first sound lanes in view.
        tab->view.vertical_scroll = 470;
    }

    // Builds and paints one frame; the pictures a frame misses are made at once, outside the
    // frame's own work, as the job would bring them a little later.
    void frame(QImage& image) {
        const document::Sequence& sequence = *tab->current_project().timeline.sequences->front();
        timeline::ClipContents contents(*tab, tab->current_project(), tab->view.zoom);
        timeline::PaintInput input;
        input.sequence = &sequence;
        input.view = tab->view;
        input.width = 1920;
        input.height = 400;
        input.playhead = tab->playhead;
        input.selection = &tab->selection;
        static const std::unordered_set<uint64_t> none;
        input.missing_media = &none;
        input.palette = &ui::palette::theme_variant_style(false);
        input.measure = {[this](std::string_view s) { return ui::kit::ui_text_width(s, &fonts); },
                         [this](std::string_view s) { return ui::kit::mono_text_width(s, &fonts); }};
        input.contents = [&contents](const timeline::ClipBox& b, std::vector<timeline::TimelineShape>& out) {
            contents(b, out);
        };
        timeline::build_paint_list(input, list);
        QPainter painter(&image);
        painter.fillRect(image.rect(), Qt::white);
        window::TimelineArea::paint(painter, list, &fonts);
        painter.end();
        pending = std::move(contents.requests());
    }
    void fill_missing() {
        if (pending.empty()) return;
        timeline::run_picture_job(std::move(pending), *tab->caches.pictures,
                                  [](const std::filesystem::path&) -> std::expected<std::unique_ptr<timeline::PictureReader>, std::string> {
                                      return std::make_unique<ShadeReader>();
                                  });
        pending.clear();
    }
    std::vector<timeline::PictureRequest> pending;
};

void BM_ScrolledRepaintOf10000Clips(benchmark::State& state) {
    Scene scene;
    QImage image(1920, 400, QImage::Format_ARGB32_Premultiplied);
    QImage bare(1920, 400, QImage::Format_ARGB32_Premultiplied);
    scene.frame(image);
    scene.fill_missing();
    bench::SideBySide timer;
    std::vector<double> frames;
    for (auto _ : state) {
        // 60 frames a second scrolling at 2 s of timeline a second.
        scene.tab->view.start += 2.0 / 60.0;
        frames.push_back(timer.time(0, [&] { scene.frame(image); }) * 1000);
        scene.fill_missing();
        timer.time(1, [&] {
            QPainter painter(&bare);
            painter.fillRect(bare.rect(), QColor(240, 240, 240));
        });
    }
    std::sort(frames.begin(), frames.end());
    state.counters["frame_ms"] = timer.mean_ms(0, state);
    state.counters["frame_p95_ms"] = frames[frames.size() * 95 / 100];
    state.counters["bare_fill_ms"] = timer.mean_ms(1, state);
    state.counters["shapes"] = static_cast<double>(scene.list.shapes.size());
    state.counters["goal_ms"] = 8;
}
BENCHMARK(BM_ScrolledRepaintOf10000Clips)->Iterations(600)->Unit(benchmark::kMillisecond);

void BM_SnapAmong20000EditPoints(benchmark::State& state) {
    Scene scene;
    std::vector<Rational> points;
    for (const auto& list : {scene.tab->current_project().timeline.sequences->front()->video_tracks,
                             scene.tab->current_project().timeline.sequences->front()->audio_tracks})
        for (const auto& track : *list)
            for (const auto& clip : *track->clips) {
                points.push_back(clip->start);
                points.push_back(clip->end());
            }
    bench::SideBySide timer;
    int64_t i = 0;
    for (auto _ : state) {
        const Rational t = Rational::make((i++ * 7919) % 1'000'000, 1000);
        timer.time(0, [&] { benchmark::DoNotOptimize(timeline::snap_time(scene.editor, t, {}, true)); });
        timer.time(1, [&] {
            std::vector<Rational> sorted = points;
            std::sort(sorted.begin(), sorted.end());
            benchmark::DoNotOptimize(sorted.data());
        });
    }
    state.counters["snap_ms"] = timer.mean_ms(0, state);
    state.counters["sort_20000_ms"] = timer.mean_ms(1, state);
}
BENCHMARK(BM_SnapAmong20000EditPoints)->Iterations(200)->Unit(benchmark::kMillisecond);

void BM_PictureJobOnAMinuteOf1080p(benchmark::State& state) {
    static const platform::media::testing::TestMedia media(ZVP_BENCH_OUTPUT "/media");
    const std::filesystem::path clip = media.make(
        "minute_1080p.mp4", {"-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=25:d=60", "-c:v", "libx264", "-preset",
                             "veryfast", "-pix_fmt", "yuv420p"});
    // At zoom 40 a 16:9 picture is level 1: a picture every 2 s, indices 0 to 29.
    std::vector<uint64_t> indices(30);
    for (uint64_t j = 0; j < indices.size(); ++j) indices[j] = j;
    bench::SideBySide timer;
    size_t stored = 0;
    for (auto _ : state) {
        tab::SharedPictures shared;
        timer.time(0, [&] {
            benchmark::DoNotOptimize(timeline::run_picture_job({{clip, 1, 1, indices}}, shared,
                                                               timeline::system_picture_reader()));
        });
        stored = shared.cache.size();
        timer.time(1, [&] {
            const auto run = platform::media::testing::run_ffmpeg(
                {"-i", clip.string(), "-vf", "select='not(mod(n\\,50))',scale=224:56:force_original_aspect_ratio=decrease",
                 "-vsync", "vfr", "-f", "null", "-"});
            if (!run.ok()) state.SkipWithError("ffmpeg failed");
        });
    }
    state.counters["job_ms"] = timer.mean_ms(0, state);
    state.counters["ffmpeg_ms"] = timer.mean_ms(1, state);
    state.counters["pictures"] = static_cast<double>(stored);
}
BENCHMARK(BM_PictureJobOnAMinuteOf1080p)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    l10n::set_language(l10n::Language::English);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
