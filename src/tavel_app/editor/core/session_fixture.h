#pragma once

// The editor over a session folder of the test's own, with scripted dialogs, background work run by
// hand, a hand-moved clock and the recent list it stores.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "l10n/language.h"
#include "tavel_app/editor/core/editor_core.h"
#include "tavel_app/editor/core/test_support.h"
#include "tavel_app/editor/tab/test_fixture.h"

namespace tavel_app::editor::core::testing {

class SessionTest : public ::testing::Test {
  protected:
    // The session lives in a folder of this name under the test output, emptied first.
    explicit SessionTest(std::string_view name) : folder(std::filesystem::path(ZVP_TEST_OUTPUT) / name) {
        ::setenv("TAVEL_NO_AUDIO", "", 1);
        l10n::set_language(l10n::Language::English);
        std::error_code error;
        std::filesystem::remove_all(folder, error);
        std::filesystem::create_directories(folder / "session");
        services.dialogs = &dialogs;
        services.executor = &executor;
        services.journal = &journal;
        services.settings = [this] { return settings; };
        services.store_recent = [this](const std::vector<std::filesystem::path>& list) { stored_recent = list; };
        services.save_folders = {folder};
        services.clock = [this] { return now; };
    }

    EditorCore& core(std::vector<std::filesystem::path> recent = {}) {
        if (!core_) core_ = std::make_unique<EditorCore>(editor, monitor, services, std::move(recent));
        return *core_;
    }
    tab::DocumentTab& add_sample(std::string name = "Demo") {
        return core().add_tab(tab::DocumentTab::opened(tab::testing::sample_document(), std::move(name)),
                              tab::kNoGuideTemplate);
    }

    const std::filesystem::path folder;
    history::Instant now = tab::testing::at_ms(100000);
    tab::Editor editor{[this] { return now; }};
    monitor::Monitor monitor{editor, {}};
    ManualExecutor executor;
    ScriptedDialogs dialogs;
    FolderRecovery recovery{folder / "session"};
    JournalWriter journal{recovery, executor, [] { return int64_t{1700000000}; }};
    EditorSettings settings;
    std::vector<std::filesystem::path> stored_recent;
    CoreServices services;
    std::unique_ptr<EditorCore> core_;
};

}  // namespace tavel_app::editor::core::testing
