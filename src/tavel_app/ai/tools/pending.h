#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "document/sequence.h"
#include "document/track.h"
#include "tavel_app/ai/tools/tools.h"

// The resolved arguments a proposal carries from the checks to the tool's body.
namespace tavel_app::ai::tools {

struct MarkerEdit {
    std::string name;
    Rational at;
};
struct SplitEdit {
    std::optional<uint64_t> clip;
    Rational at;
};
struct TrimEdit {
    std::optional<Rational> start;
    std::optional<Rational> end;
    uint64_t clip = 0;
    Rational clip_start;
    bool ripple = false;
};
struct MoveEdit {
    Rational start;
    Rational clip_start;
    uint64_t clip = 0;
    int32_t video_offset = 0;
    int32_t audio_offset = 0;
};
struct DeleteEdit {
    std::vector<uint64_t> clips;
    bool close_gap = true;
};
struct TransitionEdit {
    document::TransitionKind kind;
    uint64_t track = 0;
    Rational at;
    double duration = 1.0;
};
struct VolumeEdit {
    uint64_t clip = 0;
    double db = 0;
};
struct TitleEdit {
    std::string style;
    std::string text;
    double duration = 4.0;
    Rational at;
};
struct CaptionsEdit {
    std::vector<document::Caption> captions;
};
struct ExportEdit {
    const export_::presets::ExportChoice* choice = nullptr;
    bool captions = false;
};

using Resolved = std::variant<MarkerEdit, SplitEdit, TrimEdit, MoveEdit, DeleteEdit, TransitionEdit, VolumeEdit,
                              TitleEdit, CaptionsEdit, ExportEdit>;

struct PendingEdit {
    Resolved args;
    // The session of the tab the user was asked about; none when no tab was active.
    std::optional<uint32_t> session;
};

// Runs the tool's body in the window's editor and answers the call (or hands it on, for the export).
void run_pending_edit(ToolEnvironment& window, const PendingEdit& edit, std::shared_ptr<ToolCall> call);

}  // namespace tavel_app::ai::tools
