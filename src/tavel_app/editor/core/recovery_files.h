#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// This run's recovery session as the editor needs it: the shell keeps the session folder and its
// records and gives the editor this form of them.
namespace tavel_app::editor::core {

struct RecoveryRecord {
    std::string name;
    std::optional<std::filesystem::path> original;
    int64_t saved_at = 0;
};

class RecoveryFiles {
  public:
    virtual ~RecoveryFiles() = default;
    // None while recovery is off.
    virtual std::optional<std::filesystem::path> session_folder() = 0;
    virtual bool write_record(uint32_t session_id, const RecoveryRecord& record) = 0;
    // The record and the journal of a tab.
    virtual void remove(uint32_t session_id) = 0;
    // The whole session, when the run ends with nothing to keep.
    virtual void delete_session() = 0;
};

}  // namespace tavel_app::editor::core
