// The editor's headers come before Qt's: Qt's keywords are macros that the sound engine's names
// would meet.
#include "tavel_app/editor/commands/edited.h"
#include "tavel_app/editor/window/editor_window.h"

#include "shell/run/learn_host.h"

#include <QPointer>

#include "shell/app/app_info.h"
#include "shell/home/home_content.h"
#include "shell/home/picture.h"
#include "shell/home/start_screen.h"
#include "shell/learn/learn_panel.h"
#include "shell/learn/show_me.h"
#include "ui/components/tour/tour.h"

namespace shell::run {
namespace {

using EditorWindow = tavel_app::editor::window::EditorWindow;
namespace ops = tavel_app::editor::ops;

// Decodes picture bytes for the panel; bytes that can't be decoded give a null QImage. The QImage
// made here only wraps the decoder's buffer, which the local shared picture keeps alive, so copy()
// is needed to give the result its own pixels before that picture goes out of scope. A row is
// width times four bytes: 640 pixels take 2560.
QImage image_of(const std::vector<std::uint8_t>& bytes) {
    const home::SharedPicture picture = home::decode_picture(bytes);
    if (!picture)
        return {};
    // The picture's BGRA bytes are the 32-bit ARGB words of a little-endian machine.
    return QImage(picture->bgra.data(), static_cast<int>(picture->width), static_cast<int>(picture->height),
                  static_cast<int>(picture->width) * 4, QImage::Format_ARGB32)
        .copy();
}

// Makes the first clip of the active sequence whose source is a media item passing the test the
// whole selection; nothing changes without such a clip.
void select_first_media_clip(EditorWindow& window, bool wide_only) {
    auto& editor = window.entity().editor();
    const auto* tab = editor.active_tab();
    if (!tab)
        return;
    const document::Document& doc = tab->current_project();
    const document::Sequence* sequence = tavel_app::editor::commands::find_active_sequence(doc);
    if (!sequence)
        return;
    // First means track order, then clip order within the track, not time: a match late on the
    // first track wins over an earlier clip on the second.
    for (const auto& track : *sequence->video_tracks)
        for (const auto& clip : *track->clips) {
            const auto* media = std::get_if<document::ClipSource::Media>(&clip->source.value);
            if (!media)
                continue;
            // The clip holds only the media id, so the size comes from the media item with that
            // id. Wide is strict: 1920 by 1080 passes, 1080 by 1080 does not.
            for (const auto& item : *doc.timeline.media)
                if (item->id == media->media && (!wide_only || item->width > item->height)) {
                    tavel_app::editor::history::Selection selection;
                    selection.clips = {clip->id};
                    editor.set_selection(std::move(selection));
                    return;
                }
        }
}

// Puts the editor in the state a guide's preparation word asks for. The words are matched exactly,
// and an unknown or empty one changes nothing.
void prepare(EditorWindow& window, std::string_view preparation) {
    auto& o = window.ops();
    if (preparation == "edit") {
        o.set_workspace(ops::Workspace::Edit);
    } else if (preparation == "sound") {
        o.set_workspace(ops::Workspace::Sound);
    } else if (preparation == "titles tab" || preparation == "effects tab") {
        o.set_workspace(ops::Workspace::Edit);
        o.set_left_tab(preparation == "titles tab" ? 1 : 2);
    } else if (preparation == "clip tab" || preparation == "wide clip") {
        // If no clip matches, the previous selection stays, yet the workspace and the inspector
        // tab are still switched.
        o.set_workspace(ops::Workspace::Edit);
        select_first_media_clip(window, preparation == "wide clip");
        o.set_inspector_tab(0);
    } else if (preparation == "colour") {
        // Unlike the clip tab case, the selection comes before the workspace, so the clip is
        // already selected when the switch reports its step.
        select_first_media_clip(window, false);
        o.set_workspace(ops::Workspace::Colour);  // which reports the "colour" step to a guided document
    } else if (preparation == "captions") {
        o.set_workspace(ops::Workspace::Captions);  // and "captions"
    }
}

}  // namespace

// The action captures the window by reference, so the step must not outlive it. The texts callback
// ignores the language it is given.
void show_guide_step(EditorWindow& window, const learn::ShowMe& show_me) {
    // The guide's texts were made in the current language when the catalogue was asked for.
    window.show_guide_step({
        .action = [&window, preparation = show_me.prepare](tavel_app::editor::core::EditorCore&) {
            prepare(window, preparation);
        },
        .texts = [title = show_me.callout_title, text = show_me.callout_text](l10n::Language) {
            return std::pair{title, text};
        },
        .element = show_me.anchor,
    });
}

// Builds the panel and its hooks. The hooks keep the lookup functions rather than pointers, so
// each call asks again and sees null once the window is gone. The editor lookup must be set, as it
// is called unchecked; the start lookup and the content may be empty.
learn::LearnPanel* make_learn_panel(LearnHostServices services) {
    learn::LearnSource source;
    source.guides = services.guides;
    source.product_name = std::string(app().product_name);
    source.decode_picture = image_of;
    auto folder = services.data_folder;
    auto* panel = new learn::LearnPanel(std::move(source), learn::LearnedGuides(std::move(folder)));
    const auto editor = services.editor;
    learn::ShowMeHooks hooks;
    hooks.window_alive = [editor] { return editor() != nullptr; };
    // A missing window counts as zero tabs.
    hooks.tab_count = [editor]() -> std::size_t {
        EditorWindow* window = editor();
        return window ? window->entity().editor().tabs().size() : 0;
    };
    // True means that a sample with this key was found and its opening was asked for, not that its
    // tab exists yet. No start screen, no content or an unknown key gives false.
    hooks.copy_out_sample = [start = services.start, content = services.content](const std::string& key) {
        home::StartScreen* screen = start ? start() : nullptr;
        if (!screen || !content)
            return false;
        for (const home::Sample& sample : content->samples())
            if (sample.key == key) {
                screen->open_sample(sample);
                return true;
            }
        return false;
    };
    hooks.prepare_and_point = [editor](const learn::ShowMe& show_me) {
        if (EditorWindow* window = editor())
            show_guide_step(*window, show_me);
    };
    // The click callback below keeps this plain pointer, so the runner must live as long as the
    // panel can call it.
    auto* runner = new learn::ShowMeRunner(std::move(hooks), panel);
    panel->set_show_me([runner](const learn::Guide& guide) { runner->run(guide.show_me); });
    return panel;
}

}  // namespace shell::run
