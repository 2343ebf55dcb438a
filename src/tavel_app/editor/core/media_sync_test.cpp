/*
 * Exercises MediaSync through a real editor tab, with the file lookup, the poster maker and the
 * waveform reader replaced by functions that write down what they are asked. Background work and
 * its UI callbacks wait in two queues until a test runs them, so a test can look at the state
 * before, between and after. open() builds one project and makes the first sync. edit() then
 * records a change as an undo step and syncs again, which is how the tests show what a later sync
 * repeats and what it leaves alone.
 */
#include "tavel_app/editor/core/media_sync.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "l10n/language.h"
#include "tavel_app/editor/tab/recording.h"
#include "tavel_app/editor/timeline/test_fixture.h"

namespace tavel_app::editor::core {
namespace {

using namespace timeline::testing;
using document::MediaKind;

// An executor that runs nothing by itself: both kinds of work are kept in order until run_all() is
// called on the test's own thread.
class Held final : public monitor::Executor {
  public:
    void run_in_background(std::function<void()> work) override { background.push_back(std::move(work)); }
    void post_to_ui(std::function<void()> c) override { ui.push_back(std::move(c)); }
    void run_all() {
        while (!background.empty() || !ui.empty()) {
            // Each queue is swapped for an empty one before its work runs, because that work may
            // queue more and would otherwise grow the vector being walked. Callbacks posted by
            // this loop run in the same pass; work queued by a callback takes another turn of the
            // outer loop.
            for (auto& w : std::exchange(background, {})) w();
            for (auto& c : std::exchange(ui, {})) c();
        }
    }
    std::vector<std::function<void()>> background;
    std::vector<std::function<void()>> ui;
};

// The path follows from the id, so item 4 is "/media/4"; the waveform reader and the path checks
// below count on that. No such file has to exist.
document::MediaItem item(uint64_t id, MediaKind kind, int64_t seconds = 20) {
    document::MediaItem m;
    m.id = id;
    m.kind = kind;
    m.path = "/media/" + std::to_string(id);
    m.duration = r(seconds);
    return m;
}

media::cache::MediaReaders one_second_sound() {
    media::cache::MediaReaders readers;
    // Any path decodes to the same 48000 samples at 48000 Hz, which is one second. Even the image,
    // item 2, therefore has a sound to load.
    readers.decode_sound = [](const std::filesystem::path&) {
        return common::audio_core::AudioBuffer::make({std::vector<float>(48000, 0.1f)}, 48000);
    };
    return readers;
}

class MediaSyncTest : public ::testing::Test {
  protected:
    MediaSyncTest() {
        // The toasts are compared with English text.
        l10n::set_language(l10n::Language::English);
        MediaSyncServices s;
        s.executor = &held;
        s.toast = [this](std::string m) { toasts.push_back(std::move(m)); };
        s.notify = [this] { ++notified; };
        // Finds every item at its own path except those in `gone`, which are reported missing in
        // the order of the media list.
        s.locate = [this](std::span<const document::Shared<document::MediaItem>> media,
                          const std::optional<std::filesystem::path>& folder) {
            ++located;
            folders.push_back(folder);
            commands::MediaLocations out;
            for (const auto& m : media) {
                if (gone.contains(m->id))
                    out.missing.push_back(m->id);
                else
                    out.found[m->id] = m->path;
            }
            return out;
        };
        s.posters = [this](media::cache::MediaCache&, const std::vector<PosterRequest>& batch) {
            batches.push_back(batch);
            std::vector<Poster> out;
            // Each request gets an image of one pixel whose first byte is 1, the value the poster
            // test reads back.
            for (const auto& r : batch)
                out.push_back({r.media, std::make_shared<const tab::Picture>(tab::Picture{1, 1, {1, 2, 3, 255}}), {}});
            return out;
        };
        s.waveform = [this](const std::filesystem::path& p) -> std::optional<std::shared_ptr<const media::waveform::Waveform>> {
            waveform_paths.push_back(p);
            // File 4 plays the unreadable sound; the other paths give an empty waveform.
            if (p == "/media/4") return std::nullopt;
            return std::make_shared<const media::waveform::Waveform>();
        };
        s.make_cache = [] { return std::make_shared<media::cache::MediaCache>(1 << 20, one_second_sound()); };
        sync = std::make_unique<MediaSync>(editor, std::move(s));
    }

    // Videos 1 and 6 on V1, image 2 unused, sound 3 on A1, sound 4 on A2, and sound 5 on A1 of a
    // second sequence.
    tab::DocumentTab& open() {
        Sequence s = four_tracks();
        Clip v = clip(100, r(0), r(4));
        v.source = ClipSource::media(1);
        Clip six = clip(101, r(4), r(4));
        six.source = ClipSource::media(6);
        video_track(s, 0).clips = make_shared_list(std::vector<Clip>{v, six});
        Clip a = clip(102, r(0), r(4));
        a.source = ClipSource::media(3);
        audio_track(s, 0).clips = make_shared_list(std::vector<Clip>{a});
        Clip b = clip(103, r(0), r(4));
        b.source = ClipSource::media(4);
        audio_track(s, 1).clips = make_shared_list(std::vector<Clip>{b});
        Sequence other = four_tracks();
        // Both sequences come from four_tracks(), so the second needs an id of its own.
        other.id = 2;
        Clip c = clip(104, r(0), r(4));
        c.source = ClipSource::media(5);
        audio_track(other, 0).clips = make_shared_list(std::vector<Clip>{c});
        Document d = document_of(std::move(s));
        d.timeline.sequences.make_writable().push_back(document::Shared<Sequence>(std::move(other)));
        d.timeline.media = make_shared_list(std::vector<document::MediaItem>{
            item(1, MediaKind::video), item(2, MediaKind::image), item(3, MediaKind::audio),
            item(4, MediaKind::audio), item(5, MediaKind::audio), item(6, MediaKind::video, 5)});
        tab::DocumentTab& tab = editor.open_project_tab(std::move(d), "Test", tab::kNoGuideTemplate);
        // The tests drive the editor directly, so the sync after opening has to be called by hand.
        sync->sync();
        return tab;
    }
    // An edit of the active document, then the synchronisation that follows it.
    void edit(const std::function<void(Document&)>& change) {
        tab::DocumentTab& tab = *editor.active_tab();
        Document d = tab.current_project();
        change(d);
        // A failed ASSERT leaves only this helper, not the test that called it; the sync below is
        // then skipped.
        ASSERT_TRUE(tab::history_record_step(tab, "Edit", std::move(d), tab.selection, history::Clock::now()));
        sync->sync();
    }

    // Declared before `sync`, as is the executor: MediaSync keeps a reference to the one and a
    // pointer to the other, and members are destroyed in reverse order.
    tab::Editor editor;
    Held held;
    std::unique_ptr<MediaSync> sync;
    std::vector<std::string> toasts;
    int notified = 0;
    int located = 0;
    std::vector<std::optional<std::filesystem::path>> folders;
    std::set<uint64_t> gone;
    std::vector<std::vector<PosterRequest>> batches;
    std::vector<std::filesystem::path> waveform_paths;
};

const std::string kMissing = "Some media files are missing. Use Find missing files to point the project at them.";

TEST_F(MediaSyncTest, MissingFilesAreToldOnceUntilAllAreFoundAgain) {
    gone = {1, 3};
    tab::DocumentTab& tab = open();
    EXPECT_EQ(tab.missing_media, (std::vector<uint64_t>{1, 3}));
    // Two files are missing, but they share one toast.
    EXPECT_EQ(toasts, std::vector<std::string>{kMissing});
    EXPECT_EQ(tab.media_cache->path_of(2), std::filesystem::path("/media/2"));
    EXPECT_FALSE(tab.media_cache->path_of(1));
    // Edits that keep the media list look nothing up again; a third file going missing is not told.
    edit([](Document& d) { d.timeline.next_id += 1; });
    EXPECT_EQ(located, 1);
    gone.insert(6);
    edit([](Document& d) { d.timeline.media.make_writable().push_back(document::Shared(item(7, MediaKind::video))); });
    EXPECT_EQ(located, 2);
    EXPECT_EQ(tab.missing_media, (std::vector<uint64_t>{1, 3, 6}));
    EXPECT_EQ(toasts.size(), 1u);
    // Find missing files found them all: the key is cleared and the next sync looks again.
    gone.clear();
    // The media list has not changed since the last sync, so without clearing the key the lookup
    // would be skipped and the old missing list would stay. This is the third lookup.
    tab.media_sync_key.reset();
    sync->sync();
    EXPECT_TRUE(tab.missing_media.empty());
    gone = {2};
    // Removing item 7 changes the list and brings the fourth lookup. The missing list goes from
    // empty to {2}, so the toast comes again.
    edit([](Document& d) { d.timeline.media.make_writable().pop_back(); });
    EXPECT_EQ(toasts.size(), 2u);
    // Another project folder is a full synchronisation at the next call; the same one is not.
    tab.path = "/work/a/project.tavel";
    // The tab now has a folder where it had none: the fifth lookup.
    sync->sync();
    tab.path = "/work/a//project2.tavel";
    // Another file name and a doubled slash still give the same folder, so the count stays at
    // five.
    sync->sync();
    EXPECT_EQ(located, 5);
    EXPECT_EQ(folders.back(), std::filesystem::path("/work/a"));
    // No tab: nothing at all.
    editor.close_tab(0);
    sync->sync();
    EXPECT_EQ(located, 5);
}

TEST_F(MediaSyncTest, PostersComeInOneBatchWithoutSoundsAndAreAskedOnce) {
    gone = {6};
    tab::DocumentTab& tab = open();
    ASSERT_EQ(batches.size(), 0u);  // not yet run
    held.run_all();
    ASSERT_EQ(batches.size(), 1u);
    std::vector<uint64_t> ids;
    for (const auto& r : batches[0]) ids.push_back(r.media);
    EXPECT_EQ(ids, (std::vector<uint64_t>{1, 2}));  // no sound, nothing missing
    EXPECT_DOUBLE_EQ(batches[0][0].time, 1.0);       // a tenth of 20 s, at most 1 s
    // Five seconds give 0.5, below the limit of one second.
    EXPECT_EQ(poster_time(item(9, MediaKind::video, 5)), 0.5);
    EXPECT_EQ(tab.caches.posters.size(), 2u);
    EXPECT_EQ(tab.caches.posters.at(2)->bgra[0], 1);
    edit([](Document& d) { d.timeline.next_id += 1; });
    held.run_all();
    EXPECT_EQ(batches.size(), 1u);
    // Results for a tab closed meanwhile are dropped.
    edit([](Document& d) { d.timeline.media.make_writable().push_back(document::Shared(item(8, MediaKind::image))); });
    // The tab goes away between queuing the job and running it.
    editor.close_tab(0);
    EXPECT_NO_THROW(held.run_all());
    // The job for item 8 still runs, which makes the second batch; only its result finds no tab.
    EXPECT_EQ(batches.size(), 2u);
}

TEST_F(MediaSyncTest, WaveformsOfTheSequenceInViewOneJobPerFile) {
    tab::DocumentTab& tab = open();
    EXPECT_EQ(held.background.size(), 3u);  // posters, and files 3 and 4
    held.run_all();
    EXPECT_EQ(waveform_paths, (std::vector<std::filesystem::path>{"/media/3", "/media/4"}));
    EXPECT_TRUE(tab.caches.waveforms.at(3).has_value());
    EXPECT_FALSE(tab.caches.waveforms.at(4).has_value());  // unreadable: kept empty, not asked again
    // The failed file has to leave the pending set as well.
    EXPECT_TRUE(tab.caches.waveforms_pending.empty());
    EXPECT_FALSE(tab.caches.waveforms.contains(5));  // only in another sequence
    EXPECT_FALSE(tab.caches.waveforms.contains(1));  // only on a video track
    edit([](Document& d) { d.timeline.next_id += 1; });
    held.run_all();
    // The empty entry of file 4 counts as an answer, so neither file is read again.
    EXPECT_EQ(waveform_paths.size(), 2u);
}

TEST_F(MediaSyncTest, SoundsNoClipUsesAreDropped) {
    tab::DocumentTab& tab = open();
    // Asking for a sound loads it into the cache, which then holds 3, 5 and 2.
    ASSERT_TRUE(tab.media_cache->audio(3));
    ASSERT_TRUE(tab.media_cache->audio(5));
    ASSERT_TRUE(tab.media_cache->audio(2));
    tab.source = tab::SourceMonitor{2};
    sync->sync();
    EXPECT_EQ(tab.media_cache->sound_ids().size(), 3u);  // 5 in another sequence, 2 in the source monitor
    tab.source.reset();
    edit([](Document& d) {
        auto& seq = d.timeline.sequences.make_writable()[0].make_writable();
        seq.audio_tracks.make_writable()[0].make_writable().clips = make_shared_list(std::vector<Clip>{});
    });
    // Item 3 lost its only clip and item 2 left the source monitor; 5 is still used by the second
    // sequence. The ids are sorted so that the check does not depend on the cache's order.
    std::vector<uint64_t> kept = tab.media_cache->sound_ids();
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<uint64_t>{5}));
}

}  // namespace
}  // namespace tavel_app::editor::core
