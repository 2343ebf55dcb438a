#pragma once

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/ai/approval/decision.h"
#include "tavel_app/ai/tool_result.h"
#include "tavel_app/ai/tool_table.h"

namespace shell::ai::approval {

using tavel_app::ai::ToolKind;

inline constexpr std::size_t kMaxDetails = 8;
inline constexpr std::size_t kShownPreviewLines = 12;
inline constexpr int kDialogWidth = 480;

// What one question shows, cut to size and with every disguising character neutralised.
struct ApprovalContents {
    std::vector<std::string> details;  // at most kMaxDetails
    std::vector<std::string> preview;
    std::string title;
    std::optional<std::string> document;
    bool undoable = false;
    std::string client;
    ToolKind kind = ToolKind::Edit;
};

// The contents of a proposed change's question: its items are the bulleted details, its lines the
// preview; an empty document name shows no document line.
ApprovalContents prepare_contents(const tavel_app::ai::ChangePreview& change, std::string_view client,
                                  ToolKind kind);

// The question itself: who asks, what changes and where, and the answers the tool's kind allows.
// A delivered answer runs `on_delivered`; an answer the asker no longer takes changes nothing.
class ApprovalView : public QWidget {
  public:
    ApprovalView(ApprovalContents contents, DecisionSender answer, QWidget* parent = nullptr);

    const ApprovalContents& contents() const { return contents_; }
    // Builds the view again in the current language.
    void render();
    // Sends the answer; true when it was delivered.
    bool answer(ApprovalDecision decision);

    std::function<void()> on_delivered;

  protected:
    void changeEvent(QEvent* event) override;

  private:
    ApprovalContents contents_;
    DecisionSender answer_;
};

// The modal dialog that holds the view in the main window. Closing it by its frame (Escape, the
// close button) answers Deny and closes it whether or not that answer is still taken.
class ApprovalDialog : public QDialog {
  public:
    ApprovalDialog(ApprovalContents contents, DecisionSender answer, QWidget* window);

    ApprovalView* view() const { return view_; }
    // Closes the dialog after its question was answered, without answering again.
    void close_answered();

    void reject() override;

  private:
    ApprovalView* view_;
    bool rejecting_ = false;
};

// An open question as its asker keeps it: the window it is shown in and one more sending end.
struct PendingApproval {
    QPointer<QWidget> window;
    QPointer<ApprovalDialog> dialog;
    DecisionSender answer;

    // Delivers the decision if nothing decided yet and then closes the dialog (one whose window
    // has gone is left alone). True when it was delivered.
    bool resolve(ApprovalDecision decision);
};

// Opens the question as a window-modal dialog of the main window and returns at once; the decision
// arrives through the receiver whose sending end is given. No window: the busy refusal.
std::expected<PendingApproval, tavel_app::ai::ToolError> ask_approval(
    QWidget* main_window, const tavel_app::ai::ChangePreview& change, std::string_view client, ToolKind kind,
    DecisionSender answer);

}  // namespace shell::ai::approval
