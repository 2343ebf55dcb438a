#pragma once

// The real editor core over one tab of a project, with a clock the benchmark moves by hand so
// that slider steps merge into one undo step as a drag does.
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "document/document.h"
#include "tavel_app/editor/core/editor_core.h"
#include "tavel_app/editor/core/test_support.h"

namespace bench {

struct EditorCoreBench {
    explicit EditorCoreBench(document::Document doc) {
        using namespace tavel_app::editor;
        services.dialogs = &dialogs;
        services.executor = &executor;
        services.clock = [this] { return now; };
        core = std::make_unique<core::EditorCore>(editor, monitor, services, std::vector<std::filesystem::path>{});
        core->add_tab(tab::DocumentTab::opened(std::move(doc), "Bench"), tab::kNoGuideTemplate);
    }
    tavel_app::editor::history::Instant now = tavel_app::editor::history::Clock::now();
    tavel_app::editor::tab::Editor editor{[this] { return now; }};
    tavel_app::editor::core::testing::ManualExecutor executor;
    tavel_app::editor::monitor::Monitor monitor{editor,
                                                tavel_app::editor::monitor::MonitorServices{.executor = &executor}};
    tavel_app::editor::core::testing::ScriptedDialogs dialogs;
    tavel_app::editor::core::CoreServices services;
    std::unique_ptr<tavel_app::editor::core::EditorCore> core;
};

}  // namespace bench
