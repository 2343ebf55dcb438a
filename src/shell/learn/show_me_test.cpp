/*
 * Drives ShowMeRunner with a fake editor and a real timer, so the tests wait in the event loop for
 * its steps. They cover a later press replacing a waiting one, a sample that cannot be copied, and
 * a window that closes during the wait.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "logging/log.h"
#include "shell/learn/show_me.h"

namespace shell::learn {
namespace {

struct Records : logging::RecordSink {
    std::vector<std::string> lines;
    void write(logging::Level, std::string_view target, std::string_view line) override {
        if (target == "shell::learn")
            lines.emplace_back(line);
    }
};

// The hooks capture this object's address, so it must outlive the runner; each test declares it
// first. Changing alive or tabs is seen at the next step.
struct Editor {
    bool alive = true;
    std::size_t tabs = 1;
    std::vector<std::string> copied, pointed;
    ShowMeHooks hooks() {
        return {[this] { return alive; }, [this] { return tabs; },
                [this](const std::string& sample) {
                    if (sample == "nowhere")
                        return false;
                    copied.push_back(sample);
                    return true;
                },
                [this](const ShowMe& s) { pointed.push_back(s.anchor); }};
    }
};

std::shared_ptr<const ShowMe> show(std::string sample, std::string anchor) {
    return std::make_shared<ShowMe>(ShowMe{std::move(sample), "edit", "T", "X", std::move(anchor)});
}

TEST(ShowMe, PointsOnceTheCopyIsOpenAndALaterPressWins) {
    Editor editor;
    ShowMeRunner runner(editor.hooks());
    runner.run(show("trip", "media"));
    // About three steps go by with the tab count still at 1, so the runner must keep waiting.
    QTest::qWait(3 * ShowMeRunner::kStepMs);
    EXPECT_TRUE(editor.pointed.empty());
    runner.run(show("talk", "inspector"));  // cancels the waiting first press
    editor.tabs = 2;
    QTRY_VERIFY_WITH_TIMEOUT(!runner.waiting(), 2000);
    EXPECT_EQ(editor.copied, (std::vector<std::string>{"trip", "talk"}));
    EXPECT_EQ(editor.pointed, std::vector<std::string>{"inspector"});
}

TEST(ShowMe, AnUnknownSampleIsLoggedAndStillPreparesAfterTheLastStep) {
    Editor editor;
    auto records = std::make_shared<Records>();
    auto old = logging::set_record_sink(records);
    ShowMeRunner runner(editor.hooks());
    runner.run(show("nowhere", "media"));
    // The sink can go back at once, because run logs the warning before it returns.
    logging::set_record_sink(old);
    EXPECT_EQ(records->lines.size(), 1u);
    EXPECT_NE(records->lines.at(0).find("no sample nowhere"), std::string::npos);
    // 90 steps of 50 ms make 4500 ms, short of the 5000 ms at which the runner stops waiting for a
    // tab.
    QTest::qWait(ShowMeRunner::kStepMs * (ShowMeRunner::kMaxSteps - 10));
    EXPECT_TRUE(editor.pointed.empty());
    QTRY_VERIFY_WITH_TIMEOUT(!runner.waiting(), 3000);
    EXPECT_EQ(editor.pointed, std::vector<std::string>{"media"});
}

TEST(ShowMe, AClosedWindowEndsTheWaitSilently) {
    Editor editor;
    ShowMeRunner runner(editor.hooks());
    runner.run(show("trip", "media"));
    editor.alive = false;
    // The new tab alone must not lead to pointing, since step asks about the window before it
    // counts tabs.
    editor.tabs = 2;
    QTRY_VERIFY_WITH_TIMEOUT(!runner.waiting(), 2000);
    EXPECT_TRUE(editor.pointed.empty());
    runner.run(show("trip", "media"));  // no window: nothing is copied
    EXPECT_EQ(editor.copied.size(), 1u);
    EXPECT_FALSE(runner.waiting());
}

}  // namespace
}  // namespace shell::learn
