/*
 * Small helpers for the editor's operations: one logs an operation that has no answerer, one finds
 * the parameter behind a clip setting, and one gives the scale of a fit choice.
 */
#include "tavel_app/editor/ops/editor_ops.h"

#include "logging/log.h"

namespace tavel_app::editor::ops {

void unanswered(std::string_view name) {
    logging::log(logging::Level::Info, "tavel_app::editor", "{}: nothing was given to answer it", name);
}

document::Param& clip_setting(document::Clip& clip, ClipSetting setting) {
    switch (setting) {
        case ClipSetting::Zoom: return clip.transform.make_writable().scale;
        case ClipSetting::Rotation: return clip.transform.make_writable().rotation;
        case ClipSetting::Opacity: return clip.transform.make_writable().opacity;
        case ClipSetting::Volume: return clip.audio.make_writable().volume_db;
        case ClipSetting::Pan: return clip.audio.make_writable().pan;
    }
    // Reached only by a value outside the enumerators, which then gets the same parameter as Zoom.
    return clip.transform.make_writable().scale;
}

const document::Param& clip_setting(const document::Clip& clip, ClipSetting setting) {
    return clip_setting(const_cast<document::Clip&>(clip), setting);
}

std::optional<double> fit_choice_scale(size_t choice, std::optional<double> fill_zoom) {
    if (choice == 0) return 100.0;
    // An empty fill zoom passes straight through, so the caller gets none here just as for choice
    // 2.
    if (choice == 1) return fill_zoom;
    return std::nullopt;
}

}  // namespace tavel_app::editor::ops
