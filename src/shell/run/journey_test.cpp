// The main journey of a new user, walked in the real main window with pointer and key events:
// a new project, an import, drags from the bin onto the lanes, a split, a linked trim, a title,
// undo and redo, a theme switch there and back, and an export read back frame by frame.
#include "document/time/frame_rate.h"
#include "platform/media/source_reader.h"
#include "platform/media/testing/test_media.h"
#include "platform/test_watchdog/watchdog.h"
#include "tavel_app/editor/commands/lookup.h"
#include "tavel_app/editor/core/test_support.h"
#include "tavel_app/editor/panels/media_bin.h"
#include "tavel_app/editor/panels/media_drag.h"
#include "tavel_app/editor/sheets/sheets.h"
#include "tavel_app/editor/timeline/lanes.h"
#include "tavel_app/editor/window/editor_window.h"
#include "tavel_app/editor/window/timeline_area.h"

#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "l10n/language.h"
#include "shell/actions/actions.h"
#include "shell/app/app_info.h"
#include "shell/menus/menus.h"
#include "shell/run/main_window.h"
#include "ui/components/button/button.h"
#include "ui/kit/flags.h"
#include "ui/kit/keymap.h"
#include "ui/kit/theme.h"

namespace shell::run {
namespace {

namespace fs = std::filesystem;
namespace window = tavel_app::editor::window;
namespace core = tavel_app::editor::core;
namespace tab = tavel_app::editor::tab;
namespace timeline = tavel_app::editor::timeline;
namespace commands = tavel_app::editor::commands;
namespace panels = tavel_app::editor::panels;
using core::testing::ScriptedDialogs;
using document::time::Rational;
using namespace std::chrono_literals;

const platform::media::testing::TestMedia& media() {
    static platform::media::testing::TestMedia m(fs::path(ZVP_TEST_OUTPUT) / "journey-media");
    return m;
}

// Eight seconds at 30 fps whose frames carry their index as eight blocks across the top 32 lines
// (block k white when bit k is set), with a tone as long as the picture.
fs::path counted_movie() {
    const std::string picture =
        "color=c=gray:s=128x72:r=30:d=8,format=yuv420p"
        ",geq=lum='if(lt(Y\\,32)\\,if(bitand(N\\,pow(2\\,floor(X/16)))\\,235\\,16)\\,128)':cb=128:cr=128";
    return media().make("counted.mp4", {"-f", "lavfi", "-i", picture, "-f", "lavfi", "-i",
                                        "sine=frequency=440:sample_rate=48000:duration=8", "-c:v", "libx264",
                                        "-preset", "ultrafast", "-g", "30", "-pix_fmt", "yuv420p", "-c:a", "aac",
                                        "-shortest"});
}

// The frame index read back from a luma plane of any size showing a counted picture whole.
int frame_index(const unsigned char* luma, size_t stride, unsigned width, unsigned height) {
    const double sx = width / 128.0;
    const double sy = height / 72.0;
    int code = 0;
    for (int k = 0; k < 8; ++k) {
        const auto x = static_cast<size_t>((k * 16 + 8) * sx);
        const auto y = static_cast<size_t>(16 * sy);
        if (luma[y * stride + x] > 128) code |= 1 << k;
    }
    return code;
}

// WCAG contrast of two colours.
double contrast(QColor a, QColor b) {
    auto lum = [](QColor c) {
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = lum(a), lb = lum(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The label's text against its background as the window shows it: the most common colour is the
// background, the colour farthest from it the text.
double shown_contrast(QWidget* top, QLabel* label) {
    const QImage picture =
        top->grab(QRect(label->mapTo(top, QPoint(0, 0)), label->size())).toImage().convertToFormat(QImage::Format_RGB32);
    std::map<QRgb, int> counts;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) ++counts[picture.pixel(x, y)];
    if (counts.empty()) return 21.0;
    const QRgb background = std::ranges::max_element(counts, {}, [](const auto& e) { return e.second; })->first;
    double best = 1.0;
    for (const auto& [rgb, n] : counts) best = std::max(best, contrast(QColor(rgb), QColor(background)));
    return best;
}

class Journey : public ::testing::Test {
  protected:
    Journey() {
        ::setenv("TAVEL_NO_AUDIO", "", 1);
        l10n::set_language(l10n::Language::English);
        ui::kit::AppFlags::instance().set_advanced(false);
        static bool keys = false;
        if (!keys) {
            keys = true;
            set_app(zorvik_app_info());
            actions::register_all_actions();
            ui::kit::install_key_map(actions::default_key_map());
            ui::kit::install_key_map(actions::global_key_bindings());
        }
        window::WindowServices s;
        auto owned = std::make_unique<ScriptedDialogs>();
        dialogs = owned.get();
        s.dialogs = std::move(owned);
        s.tick_timer = false;
        s.settings = [] {
            core::EditorSettings settings;
            settings.advanced = ui::kit::AppFlags::instance().advanced();
            return settings;
        };
        main = std::make_unique<MainWindow>(std::nullopt, [] {});
        editor = new window::EditorWindow(std::move(s));
        main->setCentralWidget(editor);
        main->set_menus(menus::build_app_menus({}, "Zorvik Video Pro"));
        main->resize(1400, 900);
        main->show();
        QApplication::setActiveWindow(main.get());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        settle();
    }
    ~Journey() override {
        if (QDialog* sheet = editor->sheet()) delete sheet;
        ui::kit::show_dark_theme(false);
    }
    void settle() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        editor->entity().executor().wait_idle();
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    // Waits for the condition while the program runs, as long as the test run allows: a loaded
    // machine may take long, and the watchdog names a step that never comes.
    bool wait_until(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + platform::test_watchdog::run_limit();
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            settle();
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }
    // A key typed into the widget after a click has put the focus there.
    void key(QWidget* at, Qt::Key k, Qt::KeyboardModifiers mods = {}) {
        at->setFocus(Qt::MouseFocusReason);
        settle();
        QTest::keyClick(at, k, mods);
        settle();
    }
    // A key typed wherever the focus is now, as the keyboard does.
    void key_where_focus_is(Qt::Key k, Qt::KeyboardModifiers mods = {}) {
        QWidget* at = QApplication::focusWidget();
        QTest::keyClick(at ? at : static_cast<QWidget*>(main.get()), k, mods);
        settle();
    }
    void click(QWidget* w) {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        settle();
    }
    tab::DocumentTab* active() { return editor->entity().editor().active_tab(); }
    const document::Sequence& sequence() { return *commands::find_active_sequence(active()->current_project()); }
    std::vector<const document::Clip*> clips_on(bool audio, size_t index) {
        std::vector<const document::Clip*> out;
        const auto& tracks = *(audio ? sequence().audio_tracks : sequence().video_tracks);
        if (index < tracks.size())
            for (const auto& c : *tracks[index]->clips) out.push_back(&*c);
        return out;
    }
    // The timeline area's point over the time on the middle of the lane of a track.
    QPoint lane_point(double seconds, bool audio, size_t index) {
        const tab::TimelineView& view = active()->view;
        for (const auto& lane : timeline::lane_layout(sequence(), false))
            if (lane.kind == timeline::LaneKind::Track && lane.audio == audio && lane.index == index)
                return QPoint(static_cast<int>(std::lround(timeline::kHeaderWidth + (seconds - view.start) * view.zoom)),
                              static_cast<int>(timeline::kRulerHeight + lane.top + lane.height / 2 - view.vertical_scroll));
        ADD_FAILURE() << "no lane";
        return {};
    }
    // Drags the bin's tile of the media named onto the timeline point, with the pointer.
    void drag_tile(const std::string& name, QPoint to) {
        // The tile is the parent of its name (shortened to the tile's width); the bin shows a new
        // file's tile at its next refresh after the import.
        QWidget* tile = nullptr;
        wait_until([&] {
            for (QLabel* label : editor->findChildren<QLabel*>("media-name"))
                if (label->isVisible() && label->text().startsWith(QString::fromStdString(name).left(4)))
                    tile = label->parentWidget();
            return tile != nullptr;
        });
        ASSERT_NE(tile, nullptr) << "no tile for " << name;
        QWindow* top = main->windowHandle();
        const QPoint target = editor->timeline()->mapTo(main.get(), to);
        // The drag runs a loop of its own; the pointer's way to the lane and its release come in it.
        QTimer::singleShot(30, [top, target] {
            QTest::mouseMove(top, target - QPoint(20, 0));
            QTest::mouseMove(top, target);
            QTest::mouseRelease(top, Qt::LeftButton, {}, target);
        });
        const QByteArray payload = tile_payload(tile);
        const QPoint start = tile->rect().center();
        QTest::mousePress(tile, Qt::LeftButton, {}, start);
        // The move with the button held starts the drag, which returns once the pointer let go.
        const QPoint moved = start + QPoint(30, 30);
        QMouseEvent move(QEvent::MouseMove, moved, tile->mapToGlobal(moved), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tile, &move);
        settle();
        // The offscreen platform ends every drag at once without a drop (it has no drag and drop
        // of its own); there the drop reaches the timeline's drop listener the way the area hands
        // it on, at the same window point, with the tile's own payload.
        if (QGuiApplication::platformName() == "offscreen") {
            const auto media = panels::parse_media_drag(payload);
            ASSERT_TRUE(media);
            const tavel_app::editor::ops::TimelinePointer at{static_cast<float>(target.x()), static_cast<float>(target.y())};
            editor->ops().timeline_drop_hover(media->media, at);
            settle();
            editor->ops().timeline_drop(media->media, media->name, at);
            settle();
        }
    }
    // What a drag of the tile carries.
    static QByteArray tile_payload(QWidget* tile) {
        auto* media_tile = dynamic_cast<panels::MediaTile*>(tile);
        if (media_tile == nullptr) return {};
        std::unique_ptr<QMimeData> data(media_tile->drag_data());
        return data->data(panels::kMediaDragType);
    }

    ScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<MainWindow> main;
    window::EditorWindow* editor = nullptr;
};

TEST_F(Journey, ANewUserMakesAndExportsAVideo) {
    const fs::path movie = counted_movie();
    const fs::path tone = media().make("tone.wav", {"-f", "lavfi", "-i", "sine=frequency=660:sample_rate=48000:duration=5",
                                                    "-c:a", "pcm_s16le"});
    const fs::path still = media().make("still.png", {"-f", "lavfi", "-i", "color=c=blue:s=320x180:d=0.04",
                                                      "-frames:v", "1"});

    // A new project from the sequence sheet.
    key(editor, Qt::Key_N, Qt::ControlModifier);
    ASSERT_NE(editor->sheet(), nullptr) << "Ctrl+N opened no sheet";
    click(editor->sheet()->findChild<ui::components::button::Button*>("sheet-ok"));
    ASSERT_TRUE(wait_until([&] { return editor->sheet() == nullptr && active() != nullptr; }));

    // Three files through the import dialog.
    key_where_focus_is(Qt::Key_I, Qt::ControlModifier);
    EXPECT_TRUE(dialogs->open_answer) << "Ctrl+I right after the sheet closed asked for no files";
    // Walking on as the user would after a click into the editor.
    if (!dialogs->open_answer) {
        QApplication::setActiveWindow(main.get());
        key(editor, Qt::Key_I, Qt::ControlModifier);
    }
    ASSERT_TRUE(dialogs->open_answer) << "Ctrl+I asked for no files";
    std::exchange(dialogs->open_answer, nullptr)({movie, tone, still});
    ASSERT_TRUE(wait_until([&] { return active()->current_project().timeline.media->size() == 3 && active()->imports_pending == 0; }))
        << "the import did not finish";
    ASSERT_GE(sequence().audio_tracks->size(), 2u);

    // The tone onto A2 and the movie onto V1, both let go just after 0: they land there, at 0.
    drag_tile(tone.filename().string(), lane_point(0.04, true, 1));
    ASSERT_EQ(clips_on(true, 1).size(), 1u) << "the tone did not land on A2";
    EXPECT_EQ(clips_on(true, 1)[0]->start, Rational{});
    EXPECT_TRUE(clips_on(true, 0).empty()) << "the tone went to A1";
    drag_tile(movie.filename().string(), lane_point(0.05, false, 0));
    ASSERT_EQ(clips_on(false, 0).size(), 1u) << "the movie did not land on V1";
    EXPECT_EQ(clips_on(false, 0)[0]->start, Rational{});
    ASSERT_EQ(clips_on(true, 0).size(), 1u) << "the movie's sound is not on A1";
    EXPECT_EQ(clips_on(true, 1).size(), 1u) << "the tone on A2 was touched";

    // The playhead to 2 s on the ruler, then Ctrl+K splits picture and sound there.
    window::TimelineArea* area = editor->timeline();
    const QPoint ruler(lane_point(2.0, false, 0).x(), 15);
    QTest::mouseClick(area, Qt::LeftButton, {}, ruler);
    settle();
    EXPECT_EQ(active()->playhead, Rational::integer(2));
    key(area, Qt::Key_K, Qt::ControlModifier);
    ASSERT_EQ(clips_on(false, 0).size(), 2u) << "Ctrl+K split no picture";
    ASSERT_EQ(clips_on(true, 0).size(), 2u) << "Ctrl+K split no sound";

    // The end of the second picture piece dragged from 8 s to 6 s: its sound follows.
    const QPoint end_edge = lane_point(8.0, false, 0) - QPoint(3, 0);
    QTest::mousePress(area, Qt::LeftButton, {}, end_edge);
    QTest::mouseMove(area, lane_point(7.0, false, 0));
    QTest::mouseMove(area, lane_point(6.0, false, 0));
    QTest::mouseRelease(area, Qt::LeftButton, {}, lane_point(6.0, false, 0));
    settle();
    // At a fit zoom a pixel can be wider than a frame: the edge lands on the frame under the pointer.
    const double pixel = 1.0 / active()->view.zoom;
    EXPECT_NEAR(clips_on(false, 0).back()->end().to_seconds(), 6.0, pixel);
    EXPECT_EQ(clips_on(true, 0).back()->end(), clips_on(false, 0).back()->end())
        << "the linked sound was not trimmed with it";

    // A title at the playhead (put back to 1.5 s on the ruler), undone and done again.
    auto titles = [&] {
        size_t n = 0;
        for (const auto& track : *sequence().video_tracks)
            for (const auto& c : *track->clips) n += c->source.kind() == document::ClipSource::Kind::Title;
        return n;
    };
    QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(lane_point(1.5, false, 0).x(), 15));
    settle();
    key(editor, Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(titles(), 1u);
    key(editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(titles(), 0u);
    key(editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(titles(), 1u);

    // Dark and back: every label's text stays readable on what the window shows behind it.
    for (bool dark : {true, false}) {
        ui::kit::show_dark_theme(dark);
        ui::kit::redraw_all_windows();
        settle();
        for (QLabel* label : main->findChildren<QLabel*>()) {
            // Only labels shown whole: one scrolled out of its panel is not on the screen.
            if (!label->isVisible() || label->text().trimmed().isEmpty() || label->width() < 8 || label->height() < 8 ||
                label->visibleRegion().boundingRect() != label->rect())
                continue;
            EXPECT_GE(shown_contrast(main.get(), label), 4.5)
                << (dark ? "dark: " : "light: ") << label->objectName().toStdString() << " \""
                << label->text().toStdString() << "\"";
        }
    }

    // The export sheet's own button, the file chosen, the export finished.
    key(editor, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_NE(editor->sheet(), nullptr) << "Ctrl+Shift+E opened no sheet";
    click(editor->sheet()->findChild<ui::components::button::Button*>("sheet-ok"));
    ASSERT_TRUE(dialogs->save_answer) << "the export asked for no file";
    const fs::path out = fs::path(ZVP_TEST_OUTPUT) / "journey.mp4";
    fs::remove(out);
    dialogs->answer_save(out);
    ASSERT_TRUE(wait_until([&] {
        return std::ranges::any_of(dialogs->toasts, [](const std::string& t) { return t.starts_with("Export finished"); });
    })) << "the export did not finish";

    // The file read back: the source frames at 0, 1 and 5 s, and sound as long as the picture.
    auto reader = platform::media::SourceReader::open(out);
    ASSERT_TRUE(reader.has_value());
    auto& r = **reader;
    ASSERT_TRUE(r.set_picture_output(platform::media::kFirstVideoStream).has_value());
    for (int second : {0, 1, 5}) {
        ASSERT_TRUE(r.seek(static_cast<int64_t>(second) * 10'000'000).has_value());
        // Decoding runs on from the key frame before; the first picture at the time is the one.
        std::optional<int> found;
        for (int i = 0; i < 400 && !found; ++i) {
            auto sample = r.read_sample(platform::media::kFirstVideoStream);
            ASSERT_TRUE(sample.has_value());
            if (sample->end_of_stream) break;
            if (!sample->picture || !sample->timestamp) continue;
            if (*sample->timestamp + 1'000'000 / 6 < static_cast<int64_t>(second) * 10'000'000) continue;
            const auto& p = *sample->picture;
            found = frame_index(p.luma.data(), p.luma_stride, p.width, p.height);
        }
        ASSERT_TRUE(found) << "no picture at " << second << " s";
        EXPECT_EQ(*found, second * 30) << "at " << second << " s";
    }
    const auto picture = r.native_type(platform::media::kFirstVideoStream);
    const auto sound = r.native_type(platform::media::kFirstAudioStream);
    ASSERT_TRUE(picture.has_value());
    ASSERT_TRUE(sound.has_value()) << "the export has no sound";
    ASSERT_TRUE(r.duration().has_value());
    EXPECT_NEAR(static_cast<double>(*r.duration()) / 1e7, 6.0, 0.1) << "the export is not as long as the edit";
    // The last sound ends where the last picture does.
    auto stream_end = [&](bool sound) -> std::optional<int64_t> {
        auto opened = platform::media::SourceReader::open(out);
        if (!opened) return std::nullopt;
        auto& one = **opened;
        const uint32_t stream = sound ? platform::media::kFirstAudioStream : platform::media::kFirstVideoStream;
        if (!one.select_only(stream)) return std::nullopt;
        if (!(sound ? one.set_sound_output(stream, 2, 48000) : one.set_picture_output(stream))) return std::nullopt;
        if (!one.seek(50'000'000)) return std::nullopt;
        std::optional<int64_t> end;
        for (int i = 0; i < 2000; ++i) {
            auto sample = one.read_sample(stream);
            if (!sample || sample->end_of_stream) break;
            if (sample->timestamp) end = *sample->timestamp + sample->duration.value_or(0);
        }
        return end;
    };
    const std::optional<int64_t> picture_end = stream_end(false);
    const std::optional<int64_t> sound_end = stream_end(true);
    ASSERT_TRUE(picture_end.has_value());
    ASSERT_TRUE(sound_end.has_value());
    EXPECT_NEAR(static_cast<double>(*sound_end - *picture_end) / 1e7, 0.0, 0.05) << "the sound does not end with the picture";
}

// Nothing the user did not aim at changes: play stopped between two frames leaves the playhead, and
// the split at it, on a frame; a video dropped over a cut on V2, and one dropped on the sound lane
// over the picture, cover neither the sound nor the picture under them; a roll in Advanced mode
// moves the sound's cut with the picture's.
TEST_F(Journey, DropsRollsAndPausesKeepPictureAndSoundTogether) {
    const fs::path movie = counted_movie();
    key(editor, Qt::Key_N, Qt::ControlModifier);
    ASSERT_NE(editor->sheet(), nullptr) << "Ctrl+N opened no sheet";
    click(editor->sheet()->findChild<ui::components::button::Button*>("sheet-ok"));
    ASSERT_TRUE(wait_until([&] { return editor->sheet() == nullptr && active() != nullptr; }));
    key(editor, Qt::Key_I, Qt::ControlModifier);
    ASSERT_TRUE(dialogs->open_answer) << "Ctrl+I asked for no files";
    std::exchange(dialogs->open_answer, nullptr)({movie});
    ASSERT_TRUE(wait_until([&] { return active()->current_project().timeline.media->size() == 1 && active()->imports_pending == 0; }))
        << "the import did not finish";
    ASSERT_GE(sequence().audio_tracks->size(), 2u);
    drag_tile(movie.filename().string(), lane_point(0.05, false, 0));
    ASSERT_EQ(clips_on(false, 0).size(), 1u) << "the movie did not land on V1";
    ASSERT_EQ(clips_on(true, 0).size(), 1u) << "the movie's sound is not on A1";
    const auto rate = sequence().video.rate;
    auto on_frame = [&](Rational t) {
        return document::time::frame_to_time(rate, document::time::time_to_frame(rate, t, false)) == t;
    };

    // Space, the clock run on between two frames, Space: the playhead rests on the frame shown, and
    // Ctrl+K cuts there.
    window::TimelineArea* area = editor->timeline();
    key(area, Qt::Key_Space);
    ASSERT_TRUE(editor->entity().monitor().playing());
    const auto played = std::chrono::steady_clock::now();
    while (active()->playhead < Rational::make(1, 2) && std::chrono::steady_clock::now() - played < platform::test_watchdog::run_limit()) {
        std::this_thread::sleep_for(7ms);
        editor->entity().monitor().tick();
        settle();
    }
    key(area, Qt::Key_Space);
    ASSERT_FALSE(editor->entity().monitor().playing());
    const Rational paused = active()->playhead;
    EXPECT_TRUE(on_frame(paused)) << "paused at " << paused.numerator << "/" << paused.denominator;
    key(area, Qt::Key_K, Qt::ControlModifier);
    ASSERT_EQ(clips_on(false, 0).size(), 2u) << "Ctrl+K split no picture";
    ASSERT_EQ(clips_on(true, 0).size(), 2u) << "Ctrl+K split no sound";
    const Rational cut = clips_on(false, 0)[0]->end();
    EXPECT_EQ(cut, paused);
    EXPECT_TRUE(on_frame(cut));

    // The movie on the empty V2 over the cut: its sound does not replace A1's.
    auto spans = [&](bool audio, size_t index) {
        std::vector<std::pair<Rational, Rational>> out;
        for (const document::Clip* c : clips_on(audio, index)) out.emplace_back(c->start, c->end());
        return out;
    };
    const auto picture_before = spans(false, 0);
    const auto sound_before = spans(true, 0);
    drag_tile(movie.filename().string(), lane_point(0.3, false, 1));
    ASSERT_EQ(clips_on(false, 1).size(), 1u) << "the movie did not land on V2";
    EXPECT_EQ(spans(true, 0), sound_before) << "the drop on V2 covered the sound on A1";
    ASSERT_EQ(clips_on(true, 1).size(), 1u) << "the movie's sound is not on the free A2";
    // The movie on the sound lane A2, over V1's and V2's pictures: its picture goes to a new track.
    const size_t video_tracks = sequence().video_tracks->size();
    drag_tile(movie.filename().string(), lane_point(0.6, true, 1));
    EXPECT_EQ(spans(false, 0), picture_before) << "the drop on A2 covered the picture on V1";
    EXPECT_EQ(clips_on(false, 1).size(), 1u) << "the drop on A2 covered the picture on V2";
    ASSERT_EQ(sequence().video_tracks->size(), video_tracks + 1) << "no track was made for the picture";
    EXPECT_EQ(clips_on(false, video_tracks).size(), 1u);

    // Advanced mode, N, and V1's cut dragged one second later: A1's cut goes with it, on a frame.
    ui::kit::AppFlags::instance().set_advanced(true);
    settle();
    key(area, Qt::Key_N);
    EXPECT_EQ(editor->ops().view.tool, tavel_app::editor::ops::EditTool::Roll);
    const double at = cut.to_seconds();
    const QPoint grab = lane_point(at, false, 0) - QPoint(2, 0);
    QTest::mousePress(area, Qt::LeftButton, {}, grab);
    QTest::mouseMove(area, lane_point(at + 0.5, false, 0));
    QTest::mouseMove(area, lane_point(at + 1.0, false, 0));
    QTest::mouseRelease(area, Qt::LeftButton, {}, lane_point(at + 1.0, false, 0));
    settle();
    const Rational rolled = clips_on(false, 0)[0]->end();
    EXPECT_GT(rolled, cut) << "the roll did not move V1's cut";
    EXPECT_TRUE(on_frame(rolled));
    EXPECT_EQ(clips_on(true, 0)[0]->end(), rolled) << "A1's cut stayed behind";
    EXPECT_EQ(clips_on(true, 0)[1]->start, rolled);
    ui::kit::AppFlags::instance().set_advanced(false);
}

}  // namespace
}  // namespace shell::run
