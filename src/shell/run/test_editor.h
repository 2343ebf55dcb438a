#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "shell/ai/approval/approval_view.h"

// The editor driven by a test (test builds only): it opens the files DIR/paths.txt lists, turns
// the assistant on and writes DIR/ready, answers each question from DIR/answers.txt (one word a
// line: allow_once, allow_session, deny, close, or wait to leave it open; deny once the list is
// used up), writing the count of questions asked so far to DIR/asked, and each save dialog with
// the path in DIR/save-as.txt.
namespace shell::run::test_editor {

void set_dir(std::filesystem::path dir);
const std::optional<std::filesystem::path>& dir();
std::vector<std::string> paths_to_open();
// Once the window is open and the assistant is on (or failed to start).
void ready(bool on);
// Answers the question just asked, after the event loop has shown it.
void answer(ai::approval::PendingApproval question);

}  // namespace shell::run::test_editor
