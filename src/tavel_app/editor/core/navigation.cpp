/*
 * Moves the playhead to cuts, marks and the end, adjusts the loudness of clips, and asks where to
 * save an exported timeline. Loudness works in two halves: adjust_loudness collects requests and
 * has them measured in the background, then apply_loudness turns the posted results into gains and
 * commits them. Tabs may be switched or closed in between, so the results carry a session id. The
 * posted result and the save dialog's callback both check a weak pointer to alive_ before they use
 * the core.
 */
#include "tavel_app/editor/core/editor_core.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

#include "document/edit_points.h"
#include "document/package/paths.h"
#include "l10n/catalogue.h"
#include "logging/log.h"
#include "tavel_app/editor/commands/clip_volume.h"
#include "tavel_app/editor/commands/clip_walks.h"
#include "tavel_app/editor/commands/edited.h"
#include "tavel_app/editor/commands/lookup.h"
#include "tavel_app/editor/tab/recording.h"

namespace tavel_app::editor::core {
namespace {

namespace fs = std::filesystem;
using l10n::EditorText;

// The monitor's budget, for a cache the monitor then goes on using.
constexpr uint64_t kMeasureCacheBudget = 805'306'368;

}  // namespace

void EditorCore::go_to_cut(bool forwards) {
    monitor_.stop_playback();
    const tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return;
    const document::Sequence* sequence = commands::find_active_sequence(tab->current_project());
    if (sequence == nullptr) return;
    std::vector<Rational> points;
    document::EditPoints walk(*sequence);
    while (auto point = walk.next()) points.push_back(*point);
    // The binary searches below need the points in order. Repeated points do no harm.
    std::ranges::sort(points);
    const Rational playhead = tab->playhead;
    std::optional<Rational> chosen;
    // Both searches leave out the playhead's own position, so repeated presses keep moving. With
    // cuts at 0, 2 and 4 and the playhead at 2, forwards gives 4 and backwards gives 0.
    if (forwards) {
        auto it = std::ranges::upper_bound(points, playhead);
        if (it != points.end()) chosen = *it;
    } else {
        auto it = std::ranges::lower_bound(points, playhead);
        if (it != points.begin()) chosen = *std::prev(it);
    }
    // Past the last cut, or before the first, the playhead stays where it is, though playback has
    // already stopped.
    if (chosen) set_playhead(*chosen);
}

void EditorCore::go_to_end() {
    monitor_.stop_playback();
    const tab::DocumentTab* tab = editor_.active_tab();
    const document::Sequence* sequence = tab ? commands::find_active_sequence(tab->current_project()) : nullptr;
    set_playhead(sequence ? sequence->duration() : Rational{});
}

void EditorCore::go_to_mark(bool out) {
    const tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return;
    // Stays empty when there is no source or no marked range, and then the playhead does not move.
    std::optional<Rational> time;
    if (tab->source_mode) {
        if (tab->source) time = out ? tab->source->out : tab->source->in;
    } else if (const document::Sequence* sequence = commands::find_active_sequence(tab->current_project())) {
        if (sequence->in_out) time = out ? sequence->in_out->end() : sequence->in_out->start;
    }
    if (time) set_playhead(*time);
}

void EditorCore::adjust_loudness(bool normalize) {
    tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return;
    const document::Sequence* sequence = commands::find_active_sequence(tab->current_project());
    if (sequence == nullptr) return;
    std::vector<audio::loudness::ClipSoundRequest> requests;
    auto walk = commands::loudness_clips(sequence->video_tracks, sequence->audio_tracks, tab->selection.clips);
    while (auto clip = walk.next()) {
        // The clip itself goes too: it is measured as the sequence mixes it, at its speed and pan.
        // So does its track: what the listener hears of it has passed the track's fader and effects.
        const document::Clip* found = commands::clip_by_id(sequence->video_tracks, sequence->audio_tracks, clip->clip_id);
        std::optional<document::Track> track;
        for (const auto& t : *sequence->audio_tracks)
            if (t->find_clip(clip->clip_id)) track = *t;
        // Clip and track are copied into the request, so the background task holds no pointers
        // into a project that may be edited meanwhile. A clip on none of the audio tracks goes
        // without a track.
        requests.push_back({clip->source_in, clip->source_length, clip->clip_id, clip->media_id, clip->volume_db,
                            found ? std::optional<document::Clip>(*found) : std::nullopt, std::move(track)});
    }
    if (requests.empty()) {
        toast(std::string(l10n::text(EditorText::SelectSoundClip)));
        return;
    }
    // The cache is made at the first need and then kept by the tab. The media paths are set only
    // when it is made here.
    if (!tab->media_cache) {
        tab->media_cache = media::cache::MediaCache::create(kMeasureCacheBudget);
        std::unordered_map<uint64_t, fs::path> paths;
        for (const auto& m : *tab->current_project().timeline.media) paths.emplace(m->id, m->path);
        tab->media_cache->set_paths(std::move(paths));
    }
    monitor::Executor* executor = services_.executor;
    if (executor == nullptr) return;
    std::weak_ptr<bool> alive = alive_;
    // The task takes the requests and its own handle to the cache, so it does not go back to the
    // tab while it measures.
    executor->run_in_background([this, alive, executor, cache = tab->media_cache, requests = std::move(requests),
                                 session = tab->session_id, normalize] {
        auto levels = audio::loudness::measure_clip_sound(requests, *cache);
        // Back on the UI side, the core may already be gone. It is used only if the lock succeeds.
        executor->post_to_ui([this, alive, session, normalize, levels = std::move(levels)] {
            if (alive.lock()) apply_loudness(session, levels, normalize);
        });
    });
}

void EditorCore::apply_loudness(uint32_t session_id, const std::vector<audio::loudness::ClipSoundLevel>& levels,
                                bool normalize) {
    // The gains belong to the clips of the tab that was measured: ids are per project.
    const auto index = index_of(session_id);
    // The measured tab has been closed, so the results are dropped without a message.
    if (!index) return;
    // The switch must come first: the adjustment and the commit below work on the active tab.
    switch_tab(*index);
    const std::string unmeasured(l10n::text(EditorText::LoudnessNotMeasured));
    if (levels.empty()) {
        toast(unmeasured);
        notify();
        return;
    }
    // Digital silence has no peak to bring up: it stays as it is, and the user is told.
    const auto silent = [](const audio::loudness::ClipSoundLevel& level) {
        // Taking the clip's volume off the peak tells silence from sound that is merely turned
        // down. A peak of -163 at volume -3 gives -160 and is silent; the same peak at volume -20
        // gives -143 and is not.
        return level.peak - level.volume_db <= -160.0;
    };
    const bool any_silent = std::ranges::any_of(levels, silent);
    std::vector<commands::ClipGain> gains;
    if (normalize) {
        // Brings each peak to -1 dB: a peak of -7 gets a gain of 6, and one of -0.5 is lowered by
        // 0.5.
        for (const auto& level : levels)
            if (!silent(level)) gains.emplace_back(level.clip, -1.0 - level.peak);
        if (gains.empty()) {
            toast(std::string(l10n::text(EditorText::SilentClipsLeft)));
            notify();
            return;
        }
    } else {
        std::vector<double> values;
        for (const auto& level : levels)
            if (level.loudness) values.push_back(*level.loudness);
        if (values.empty()) {
            toast(unmeasured);
            notify();
            return;
        }
        std::ranges::sort(values);
        // The median, so one very loud or quiet clip does not pull the target. With an even count
        // it is the upper of the middle two: -20 and -10 give -10.
        const double target = values[values.size() / 2];
        for (const auto& level : levels) {
            if (!level.loudness) continue;
            const double ceiling = -1.0 - level.peak;
            const double wanted = target - *level.loudness;
            // The peak may not pass -1 dB, even if the clip then stays quieter than the target.
            // With target -14, loudness -30 and peak -4, the clip wants 16 but gets 3. A NaN peak
            // sets no ceiling.
            gains.emplace_back(level.clip, std::isnan(ceiling) ? wanted : std::min(wanted, ceiling));
        }
    }
    // A clip whose volume would go past the volume range stops at its edge, short of the target:
    // the user is told rather than left to find it out.
    bool out_of_reach = false;
    for (const auto& [clip, gain] : gains)
        for (const auto& level : levels)
            if (level.clip == clip) {
                // The gain is added to the volume at the time of measuring: 0 + 39 is past the
                // upper limit of 24. This only decides on the toast and leaves the gains as they
                // are.
                const double volume = level.volume_db + gain;
                out_of_reach = out_of_reach || volume > commands::kMaxClipVolumeDb || volume < commands::kMinClipVolumeDb;
            }
    tab::DocumentTab* tab = editor_.active_tab();
    auto adjusted = commands::adjust_clip_volumes(tab->current_project(), gains);
    // On an error nothing is committed, and the refusal gives its reason.
    if (!adjusted) {
        report_refusal(commands::edit_error_text(adjusted.error()));
        return;
    }
    // At most one of the two messages is shown, and a clip out of reach comes before silent ones.
    if (out_of_reach) toast(std::string(l10n::text(EditorText::LoudnessOutOfReach)));
    else if (any_silent) toast(std::string(l10n::text(EditorText::SilentClipsLeft)));
    // The tour moves on only if the commit reports success. Gains that change nothing do not count
    // as a step.
    if (commit_command(l10n::text(normalize ? EditorText::MakeLoud : EditorText::EqualLoudness), std::move(*adjusted),
                       tab->selection))
        tour_step("music");
}

void EditorCore::export_timeline(std::string_view format) {
    const tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr || services_.dialogs == nullptr) return;
    // The copy is taken before the dialog opens, so edits made while it is open do not get into
    // the exported file.
    document::Document snapshot = tab->current_project();
    fs::path folder;
    // The dialog starts beside the project if it has a folder, then in the documents folder, and
    // last in the temporary folder. That last lookup reports failure through the error code
    // instead of throwing, and the folder is then empty.
    if (auto from = document::package::document_folder(tab->path))
        folder = *from;
    else if (services_.documents_folder)
        folder = *services_.documents_folder;
    else {
        std::error_code error;
        folder = fs::temp_directory_path(error);
    }
    // Drops the extension of the tab's name before adding the format: a tab named "trip.old"
    // exported as "xml" is offered as "trip.xml".
    std::string stem = fs::path(tab->name).stem().string();
    if (stem.empty()) stem = "timeline";
    std::weak_ptr<bool> alive = alive_;
    services_.dialogs->ask_save_path(
        folder, stem + "." + std::string(format),
        [this, alive, snapshot = std::move(snapshot)](std::optional<fs::path> chosen) mutable {
            // No path means that the user cancelled. The snapshot is moved out below, so the
            // callback can write it only once.
            if (!alive.lock() || !chosen) return;
            write_timeline(std::move(snapshot), std::move(*chosen));
        });
}

}  // namespace tavel_app::editor::core
