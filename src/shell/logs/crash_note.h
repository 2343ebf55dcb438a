#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace shell::logs {

// Hides the location in line 2 of the note; whoever knows it reads the line back with
// unscramble. It hides, it protects nothing.
inline constexpr std::uint64_t kCrashNoteSeed = 0x9e37'79b9'7f4a'7c15ull;

// The three lines of last-panic.txt.
std::string crash_note_text(std::string_view version, long pid, std::string_view location, std::string_view message);

// The location of line 2 back in plain text (for support, and tests).
std::string decode_location(std::string_view hex);

// The note of a crash the user has not been told about at a start since: the path of
// last-panic.txt when it holds a note other than the one last told, whose stamp is kept in
// "last-panic.told". The note itself stays for support.
std::optional<std::filesystem::path> untold_crash_note(const std::filesystem::path& data_folder);
// Remembers that the user has been told about the note there now.
void mark_crash_note_told(const std::filesystem::path& data_folder);

// Prepares everything the crash note needs and installs it for fatal stops, uncaught exceptions
// and the deadly signals (on their own stack); each then runs the handler that was there before.
// The note goes into the data folder, which is made if it can be.
void install_crash_note(const std::filesystem::path& data_folder, std::string_view version);

}  // namespace shell::logs
