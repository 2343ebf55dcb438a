/*
 * Carries out the editor's selection, setting toggles, shuttle, tool keys, default transition and
 * file drops. The work goes through the active tab, the monitor and the services, and larger jobs
 * such as playback, splitting and import are handed to other EditorCore methods. The settings and
 * store functions may be unset, so they are tested before use and a fallback value stands in.
 */
#include <algorithm>
#include <chrono>
#include <cmath>

#include "l10n/editor_text.h"
#include "l10n/catalogue.h"
#include "tavel_app/editor/commands/edited.h"
#include "tavel_app/editor/core/editor_core.h"
#include "tavel_app/media/import/file_types.h"

namespace tavel_app::editor::core {

using l10n::EditorText;

void remove_ids(std::vector<uint64_t>& list, const std::vector<uint64_t>& ids) {
    std::erase_if(list, [&](uint64_t id) { return std::ranges::find(ids, id) != ids.end(); });
}

void EditorCore::select_all() {
    const tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return;
    const document::Sequence* sequence = commands::find_active_sequence(tab->current_project());
    if (sequence == nullptr) return;
    Selection all;
    // Video tracks are walked before audio tracks, so the ids stand in that order. Only clips are
    // gathered, and the old selection is replaced as a whole.
    for (const auto* tracks : {&sequence->video_tracks, &sequence->audio_tracks})
        for (const auto& track : **tracks)
            for (const auto& clip : *track->clips) all.clips.push_back(clip->id);
    editor_.set_selection(std::move(all));
    notify();
}

void EditorCore::deselect() {
    editor_.set_selection({});
    notify();
}

void EditorCore::toggle_snap() {
    const bool snap = services_.settings ? services_.settings().snap : EditorSettings{}.snap;
    if (services_.store_snap) services_.store_snap(!snap);
    // Read again after storing, so the message tells the setting that now holds: with settings but
    // no store_snap, it is still the old one.
    const bool now_on = services_.settings ? services_.settings().snap : !snap;
    toast(std::string(l10n::text(now_on ? EditorText::SnappingOn : EditorText::SnappingOff)));
}

void EditorCore::toggle_linked() {
    const bool linked = services_.settings ? services_.settings().linked : EditorSettings{}.linked;
    if (services_.store_linked) services_.store_linked(!linked);
    notify();
}

void EditorCore::shuttle(bool forwards) {
    if (editor_.active_tab() == nullptr) return;
    const double speed = monitor_.clock ? monitor_.clock->rate : 0.0;
    if (monitor_.clock) {
        const monitor::PlaybackClock& clock = *monitor_.clock;
        const double elapsed = std::chrono::duration<double>(services_.clock() - clock.start_instant).count();
        // Started at 10 s with rate 2, three seconds of playing reach 16 s; in reverse the
        // position stops at 0.
        const double reached = std::max(clock.start_time.to_seconds() + elapsed * speed, 0.0);
        // 9.2e12 times a million is 9.2e18, just below the int64_t limit, so llround stays in
        // range.
        const Rational at = std::isfinite(reached) && reached < 9.2e12
                                ? Rational::make(std::llround(reached * 1e6), 1'000'000)
                                : Rational::max();
        monitor_.set_playhead(at);
    }
    // Forward presses give 1, 2, 4, then 8 and stay there; from rest or reverse they begin at 1.
    // Backwards mirrors this down to -8.
    const double next = forwards ? (speed <= 0.0 ? 1.0 : std::min(2.0 * speed, 8.0))
                                 : (speed >= 0.0 ? -1.0 : std::max(2.0 * speed, -8.0));
    start_playback(next);
}

void EditorCore::tool_key(ops::EditTool tool) {
    // Without the advanced setting, Razor splits instead of becoming the tool, and tools other
    // than Select are ignored.
    const bool advanced = services_.settings && services_.settings().advanced;
    if (tool == ops::EditTool::Select || advanced)
        set_tool(tool);
    else if (tool == ops::EditTool::Razor)
        split(false);
}

void EditorCore::add_default_transition() {
    using Code = document::TransitionKind::Code;
    static constexpr Code kKinds[] = {Code::cross_dissolve, Code::dip_to_black, Code::dip_to_white, Code::wipe,
                                      Code::push};
    const uint8_t chosen = services_.settings ? services_.settings().transition : 0;
    // A number past the table, such as 5, gives cross_dissolve.
    add_transition(document::TransitionKind::of(chosen < std::size(kKinds) ? kKinds[chosen] : Code::cross_dissolve));
}

void EditorCore::files_dropped(const std::vector<std::filesystem::path>& paths, float x, float y) {
    if (paths.empty()) return;
    std::vector<std::filesystem::path> media;
    for (const auto& path : paths) {
        if (media::import::is_media_path(path))
            media.push_back(path);
        else
            open_path(path);
    }
    // Paths that are not media went to open_path in the loop above, before this check for an
    // active tab.
    if (!media.empty()) {
        if (editor_.active_tab() == nullptr) new_project();
        const std::optional<tab::AreaBounds>& bounds = editor_.timeline_bounds;
        const bool place = bounds && x >= bounds->x && x <= bounds->x + bounds->width && y >= bounds->y &&
                           y <= bounds->y + bounds->height;
        import_files(std::move(media), place);
    }
    notify();
}

}  // namespace tavel_app::editor::core
