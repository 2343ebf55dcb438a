/*
 * Makes title settings from a text and lays a title clip on a track. add_title_clip settles the
 * name first, then edit_active_sequence runs the edit, which builds the clip and hands it to
 * overwrite_clips. An error from any of these steps goes back to the caller.
 */
#include "tavel_app/editor/commands/titles.h"

#include <utility>
#include <vector>

#include "document/clip.h"
#include "tavel_app/editor/commands/title_edit.h"
#include "tavel_app/editor/commands/track_edits.h"

namespace tavel_app::editor::commands {

using document::Clip;
using document::ClipSource;
using document::Document;
using document::Sequence;
using document::TitleSpec;
using document::time::Rational;

TitleSpec title_spec_with_text(std::string text) {
    TitleSpec spec = document::default_title_spec();
    spec.text = std::move(text);
    return spec;
}

std::expected<Edited<uint64_t>, EditError> add_title_clip(const Document& document, uint64_t track_id,
                                                          Rational start, Rational duration,
                                                          const TitleSpec& spec) {
    std::string name = title_clip_name(spec.text);
    if (name.empty())
        name = spec.template_;
    return edit_active_sequence(
        document, [&](Sequence& sequence, IdCounter& ids) -> std::expected<uint64_t, EditError> {
            // A clip without length is no clip; the document checks refuse one.
            if (!(Rational{} < duration))
                return std::unexpected(EditError::nothing_to_change);
            // Taken after the length check and before overwrite_clips, which draws from the same
            // counter for the pieces it cuts: the title gets 1001 and the pieces 1002 and 1003
            // when the last id used was 1000.
            auto id = ids.fresh();
            if (!id)
                return std::unexpected(id.error());
            Clip clip = Clip::make(*id, ClipSource::title(spec.to_json()), start, duration);
            // Moves the captured name out, so the edit is good for one run per call.
            clip.name = std::move(name);
            std::vector<ClipOnTrack> clips;
            clips.emplace_back(std::move(clip), track_id);
            auto placed = overwrite_clips(sequence, ids, std::move(clips));
            if (!placed)
                return std::unexpected(placed.error());
            if (placed->empty())
                return std::unexpected(EditError::nothing_to_change);
            // One clip went in, so the first id is the title's.
            return placed->front();
        });
}

}  // namespace tavel_app::editor::commands
