/*
 * Puts a colour table file on a clip as an effect. The clip is picked before the file dialog opens
 * and travels as an id through three steps: the dialog's answer, a background job that reads and
 * checks the file, and a task posted back to the UI that makes the edit. The steps that touch the
 * core first check that it still exists.
 */
#include "tavel_app/editor/core/lut.h"

#include "color-core/lut/cube_lut.h"
#include "common/utf8.h"
#include "l10n/catalogue.h"
#include "platform/files/regular_file.h"
#include "tavel_app/editor/core/editor_core.h"
#include "tavel_app/editor/commands/edit_error.h"
#include "tavel_app/editor/commands/edited.h"
#include "tavel_app/editor/commands/lookup.h"
#include "l10n/placeholders.h"

namespace tavel_app::editor::core {

using l10n::EditorText;

std::expected<std::string, std::string> read_lut_file(const std::filesystem::path& path) {
    using platform::files::ReadAllError;
    auto bytes = platform::files::read_regular_file(path, kLargestLutFile);
    if (!bytes) {
        // Only an Io error carries its own text; the other kinds share the "too large" message,
        // running out of memory included.
        switch (bytes.error().kind) {
            case ReadAllError::Kind::TooLarge:
            case ReadAllError::Kind::Grew:
            case ReadAllError::Kind::NoMemory: return std::unexpected(std::string(l10n::text(EditorText::ColourFileTooLarge)));
            case ReadAllError::Kind::Io: break;
        }
        return std::unexpected(bytes.error().io.text);
    }
    std::string text(bytes->begin(), bytes->end());
    if (!common::is_valid_utf8(text)) return std::unexpected(std::string("stream did not contain valid UTF-8"));
    // The parsed table serves as a check and is dropped; the caller gets the text itself, which
    // apply_lut stores.
    auto table = color_core::lut::parse_cube_lut(std::string_view(text));
    if (!table) return std::unexpected(color_core::lut::to_string(table.error()));
    return text;
}

void EditorCore::load_lut() {
    const tab::DocumentTab* tab = editor_.active_tab();
    const document::Sequence* sequence = tab ? commands::find_active_sequence(tab->current_project()) : nullptr;
    // A missing tab leaves sequence null, so that test must come before tab->selection is read.
    // Only the first selected clip gets the table.
    if (sequence == nullptr || tab->selection.clips.empty() ||
        commands::find_clip(*sequence, tab->selection.clips.front()) == nullptr) {
        toast(std::string(l10n::text(EditorText::SelectVideoClip)));
        return;
    }
    if (services_.dialogs == nullptr || services_.executor == nullptr) return;
    const uint64_t clip = tab->selection.clips.front();
    std::weak_ptr<bool> alive = alive_;
    // Taken out of services_ here so that the background job need not reach through this, which
    // may be gone by then.
    monitor::Executor* executor = services_.executor;
    services_.dialogs->ask_open_paths(
        std::string(l10n::text(EditorText::UseColourFile)),
        [this, alive, executor, clip](std::vector<std::filesystem::path> paths) {
            if (paths.empty() || !alive.lock()) return;
            executor->run_in_background([this, alive, executor, clip, path = std::move(paths.front())] {
                auto read = read_lut_file(path);
                executor->post_to_ui([this, alive, clip, read = std::move(read)] {
                    if (alive.lock()) apply_lut(read, clip);
                });
            });
        });
}

void EditorCore::apply_lut(const std::expected<std::string, std::string>& read, uint64_t clip) {
    if (!read) {
        toast(l10n::fill_placeholders(l10n::text(EditorText::ColourFileNotUsed), {{"reason", read.error()}}));
        return;
    }
    change_clip(clip, l10n::text(EditorText::ColourStep), false,
                [&](document::Clip& c, commands::IdCounter& ids, Rational) -> std::expected<bool, commands::EditError> {
                    // Taken before the effects are touched, so running out of ids leaves the
                    // clip's list as it was.
                    auto id = ids.fresh();
                    if (!id) return std::unexpected(id.error());
                    auto& effects = c.effects.make_writable();
                    // A clip keeps one colour table: loading a second file replaces the first, and
                    // the new effect goes to the end of the list.
                    std::erase_if(effects, [](const auto& e) { return e->kind == "color.lut"; });
                    document::Effect lut{*id, "color.lut", true, {}};
                    lut.params.emplace("cube", document::Param::constant(document::ParamValue::text(*read)));
                    lut.params.emplace("amount", document::Param::constant(document::ParamValue::number(100)));
                    effects.emplace_back(std::move(lut));
                    return true;
                });
}

}  // namespace tavel_app::editor::core
