#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell::recovery {

// What a journal holds: the tab's name, the project file it came from, when it was written.
struct Info {
    std::string name;
    std::optional<std::string> original;
    std::int64_t saved_at = 0;
    bool operator==(const Info&) const = default;
};

// Pretty, members in order, no final line break; fails only when a text is not UTF-8.
std::optional<std::string> write_info(const Info& info);
std::optional<Info> read_info(std::string_view text);

// One recoverable document found in a session folder.
struct RecoveryJournal {
    std::filesystem::path folder;
    std::filesystem::path document;
    std::filesystem::path record;
    std::string name;
    std::optional<std::filesystem::path> original;
    std::int64_t saved_at = 0;

    // The journal is a folder of the project's folder form; the prompt offers only these.
    bool offerable() const { return document.extension() == ".journal"; }
    // Deletes its files and, when nothing recoverable is left, the whole session folder.
    void discard() const;
};

// This run's session folder, with its locked "session.lock"; set once. While unset recovery is
// off and the writers below do nothing.
std::optional<std::filesystem::path> recovery_session_folder();

// Claims a new session folder under "recovery" in the data folder: 16 hex digits, made private,
// its "session.lock" held for the rest of the process. False when recovery stays off.
bool start_recovery_session(const std::filesystem::path& data_folder);

// The documents that ended runs left behind, newest first. Sessions whose lock another run holds
// are left alone; dead sessions with nothing to offer are deleted.
std::vector<RecoveryJournal> collect_dead_sessions(const std::filesystem::path& data_folder);

void write_recovery_info(std::uint32_t session_id, const Info& info);
void remove_recovery_files(std::uint32_t session_id);
std::vector<RecoveryJournal> list_recovery_files(const std::filesystem::path& folder);

// Ends recovery for good when the run quits with nothing to keep: the session folder goes.
void delete_this_session();

}  // namespace shell::recovery
