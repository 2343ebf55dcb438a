/*
 * Applies new title settings to a clip and names the clip after the first line of its text. The
 * given document is left unchanged: the answer is an edited copy, or an equal one when the clip is
 * not a title.
 */
#include "tavel_app/editor/commands/title_edit.h"

#include "common/truncate.h"
#include "tavel_app/editor/commands/edited.h"
#include "tavel_app/editor/commands/lookup.h"

namespace tavel_app::editor::commands {

using document::Clip;
using document::Document;
using document::Sequence;
using document::TitleSpec;

std::string title_clip_name(std::string_view text) {
    std::string_view line = text.substr(0, text.find('\n'));
    // The '\r' is dropped just where a line break followed: "Hi\r\nyou" gives "Hi", while a lone
    // "Hi\r" keeps it.
    if (line.size() < text.size() && line.ends_with('\r'))
        line.remove_suffix(1);
    return common::truncate_chars(line, kTitleNameChars);
}

std::expected<Document, EditError> set_title_spec(const Document& document, uint64_t clip_id,
                                                  const TitleSpec& spec) {
    TitleSpec clamped = spec;
    clamped.clamp();
    std::string name = title_clip_name(clamped.text);

    const Sequence* sequence = find_active_sequence(document);
    if (!sequence)
        return std::unexpected(EditError::nothing_to_change);
    auto place = find_clip_place(sequence->video_tracks, sequence->audio_tracks, clip_id);
    if (!place)
        return std::unexpected(EditError::nothing_to_change);
    if (place->track->locked)
        return std::unexpected(EditError::track_locked);
    if (!place->clip->source.as_title())
        return document;

    Document edited = document;
    // `place` belongs to the original document, so the clip is found again in the copy.
    Clip& target = *clip_for_edit(*active_sequence_for_edit(edited), clip_id);
    clamped.merge_into(target.source.as_title()->fields);
    // Text such as "\nHello" has an empty first line, and the clip then keeps its old name.
    if (!name.empty())
        target.name = std::move(name);
    return edited;
}

}  // namespace tavel_app::editor::commands
