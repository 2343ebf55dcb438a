#pragma once

// The editor's operations over documents built in code, with scripted dialogs, a hand-moved clock,
// the tour steps and the refusal log lines kept for the tests.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "l10n/language.h"
#include "logging/log.h"
#include "tavel_app/editor/commands/edit_test_fixture.h"
#include "tavel_app/editor/core/editor_core.h"
#include "tavel_app/editor/core/test_support.h"
#include "tavel_app/editor/tab/test_fixture.h"

namespace tavel_app::editor::core::testing {

using namespace commands::fixture;
using std::chrono::milliseconds;

class LogLines final : public logging::RecordSink {
  public:
    void write(logging::Level, std::string_view, std::string_view line) override {
        std::lock_guard lock(mutex);
        lines.emplace_back(line);
    }
    std::mutex mutex;
    std::vector<std::string> lines;
};

class CommandTest : public ::testing::Test {
  protected:
    CommandTest() {
        ::setenv("TAVEL_NO_AUDIO", "", 1);
        l10n::set_language(l10n::Language::English);
        logging::set_max_level(logging::Level::Info);
        previous_sink_ = logging::set_record_sink(log_);
        services.dialogs = &dialogs;
        services.executor = &executor;
        services.settings = [this] { return settings; };
        services.clock = [this] { return now; };
        services.notify = [this] { ++notified; };
        services.tour_step = [this](std::string_view step) { tour.emplace_back(step); };
    }
    ~CommandTest() override { logging::set_record_sink(previous_sink_); }

    EditorCore& core() {
        if (!core_) core_ = std::make_unique<EditorCore>(editor, monitor, services, std::vector<std::filesystem::path>{});
        return *core_;
    }
    // The documents made here name media files that are not on this disk; the media upkeep's
    // notice of them is not what these tests look at.
    tab::DocumentTab& open(Document document, std::string name = "Demo") {
        tab::DocumentTab& opened =
            core().add_tab(tab::DocumentTab::opened(std::move(document), std::move(name)), tab::kNoGuideTemplate);
        dialogs.toasts.clear();
        return opened;
    }
    tab::DocumentTab& active() { return *editor.active_tab(); }
    const Document& doc() { return active().current_project(); }
    size_t steps() { return active().history.steps().size(); }
    std::string label() { return active().history.current_step().label; }
    // The "an edit was refused" lines logged since the last call.
    std::vector<std::string> refusals() {
        std::lock_guard lock(log_->mutex);
        std::vector<std::string> found;
        for (const auto& line : log_->lines)
            if (line.find("an edit was refused") != std::string::npos) found.push_back(line);
        log_->lines.clear();
        return found;
    }
    void later(int64_t ms) { now += milliseconds(ms); }

    history::Instant now = tab::testing::at_ms(100000);
    tab::Editor editor{[this] { return now; }};
    ManualExecutor executor;
    monitor::Monitor monitor{editor, monitor::MonitorServices{.executor = &executor}};
    ScriptedDialogs dialogs;
    EditorSettings settings;
    CoreServices services;
    std::vector<std::string> tour;
    int notified = 0;

  private:
    std::shared_ptr<LogLines> log_ = std::make_shared<LogLines>();
    std::shared_ptr<logging::RecordSink> previous_sink_;
    std::unique_ptr<EditorCore> core_;
};

}  // namespace tavel_app::editor::core::testing
