#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/io_error.h"
#include "shell/prefs/preferences.h"

namespace shell::prefs {

// The recent documents, most recent first; after add at most 20 and no two equal.
struct RecentFiles {
    std::vector<std::string> paths;

    // Puts the path (normalised) at the front, removing equal ones; keeps min(limit, 20).
    void add(std::string_view path, std::uint64_t limit);
    // The text of recent.json: {"paths": [...]} pretty, without a final line break.
    std::string to_json() const;
    // The same text, or "path contains invalid UTF-8 characters" when a path is not UTF-8 text.
    std::expected<std::string, common::IoError> checked_json() const;

    bool operator==(const RecentFiles&) const = default;
};

// The final path of the file (links followed), or the path as given when it cannot be resolved.
std::string normalize_recent_path(std::string_view path);
// Equal component by component; separators and "." components do not count, letter case does.
bool same_recent_path(std::string_view a, std::string_view b);

// The stored paths of recent.json, or none when the text is damaged.
std::optional<std::vector<std::string>> read_recent_paths(std::string_view bytes);

// The main window's placement from window.json.
struct WindowState {
    float x = 0, y = 0, width = 0, height = 0;
    bool maximized = false;
    bool operator==(const WindowState&) const = default;
};

// The placement, or none when the text is damaged or the placement is out of bounds.
std::optional<WindowState> read_window_state(std::string_view bytes);
// The text of window.json, pretty.
std::string write_window_state(const WindowState& state);

// How a settings file stood when it was read at start. Only a missing or read file may simply be
// saved over; a damaged one is kept aside first (Kept once that is done); one that could not be
// read (a FIFO, no permission, too large) is never replaced by defaults. Only a Read file is
// written through a link standing at its name: anywhere else the link is replaced by a file.
enum class FileStanding : std::uint8_t { Missing, Read, Damaged, Unread, Kept };

struct SettingsFile {
    FileStanding standing = FileStanding::Missing;  // never Damaged: the reader does not judge content
    std::string text;                               // when Read
    std::string reason;                             // when Unread
};

struct LoadedSettings {
    RecentFiles recent;
    std::optional<WindowState> window;
    Preferences preferences;
    FileStanding recent_file = FileStanding::Missing;
    FileStanding window_file = FileStanding::Missing;
    FileStanding preferences_file = FileStanding::Missing;
    // Set by keep_damaged_preferences when preferences.json was unreadable as a whole: where its
    // old bytes are now, the copy beside it, or the file itself while no copy could be made.
    std::optional<std::filesystem::path> preferences_kept_as;
    // When preferences.json was damaged and is a link: where the link leads. That file is left as
    // it is; the first save puts a file of its own in place of the link.
    std::optional<std::filesystem::path> preferences_link_led_to;
};

// Reads recent.json, window.json and preferences.json in the data folder; never fails: what is
// missing or damaged gives that file's defaults. No folder: all defaults.
LoadedSettings load_settings(const std::optional<std::filesystem::path>& data_folder);

// Settings files are small; the cap only keeps a stray huge file out of memory.
inline constexpr std::uint64_t kSettingsFileCap = std::uint64_t{64} << 20;

// A settings file of ours: a link is followed to the file it names; only a regular file of at most
// kSettingsFileCap bytes is read. Missing only when nothing stands at the path; a link that names
// nothing is Unread, since no save could go through it.
SettingsFile read_settings_file_checked(const std::filesystem::path& path);
// The text of read_settings_file_checked when it was read, else none.
std::optional<std::string> read_settings_file(const std::filesystem::path& path);

}  // namespace shell::prefs
