#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "shell/learn/guide.h"

namespace tavel_app::editor::window {
class EditorWindow;
}
namespace shell::home {
class HomeContent;
class StartScreen;
}  // namespace shell::home
namespace shell::learn {
class LearnPanel;
}

namespace shell::run {

struct LearnHostServices {
    // The window's editor and its start screen while they live.
    std::function<tavel_app::editor::window::EditorWindow*()> editor;
    std::function<home::StartScreen*()> start;
    std::shared_ptr<home::HomeContent> content;
    // The guide table, built anew in the current language.
    std::function<std::vector<learn::Guide>()> guides;
    // Where learned.json lies; none: nothing is remembered across runs.
    std::function<std::optional<std::filesystem::path>()> data_folder;
};

// The editor's learn panel: the guides, the read ones in learned.json, their pictures through the
// start screen's one picture decoder, and Show me, which copies the sample out through the start
// screen, waits for its tab and then prepares the editor and points at where the guide begins.
learn::LearnPanel* make_learn_panel(LearnHostServices services);

// What Show me does once the sample is open: the guide's preparation, then a one-step tour at its
// anchor with its callout.
void show_guide_step(tavel_app::editor::window::EditorWindow& window, const learn::ShowMe& show_me);

}  // namespace shell::run
