#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell::prefs {

enum class Appearance : std::uint8_t { System = 0, Light = 1, Dark = 2 };
enum class OnLaunch : std::uint8_t { StartScreen = 0, LastDocument = 1 };

// The choices of the editor's settings that hold a position in a list, and the longest default
// transition: a stored value outside them falls back to its default when read.
inline constexpr std::uint64_t kTransitionChoices = 5;       // cross-fade, fade black, fade white, wipe, push
inline constexpr std::uint64_t kSequencePresetChoices = 6;   // the sizes of new projects
inline constexpr std::uint64_t kSpeechLanguageChoices = 13;  // automatic and twelve languages
inline constexpr std::uint64_t kSpeechQualityChoices = 3;    // base, small, best
inline constexpr double kLongestTransitionSeconds = 60;

struct Rgb {
    std::uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const Rgb&) const = default;
};

// Every user setting; the order is the order of the keys in preferences.json. Fields up to
// show_guides are the shell's, the rest the editor's.
struct Preferences {
    Appearance appearance = Appearance::System;
    std::optional<std::uint8_t> language;  // 0..6: en, de, fr, es, hu, sk, ro; none follows the system
    OnLaunch on_launch = OnLaunch::StartScreen;
    std::uint64_t recent_limit = 10;
    bool check_updates = true;
    std::array<std::optional<Rgb>, 6> recent_colors{};
    bool advanced = false;
    bool welcomed = false;
    bool reduce_motion = false;
    bool show_guides = true;

    bool snap = true;
    bool linked = true;
    std::uint8_t transition = 0;
    double transition_seconds = 1.0;
    std::uint64_t sequence_preset = 0;
    std::uint8_t export_preset = 0;
    bool ripple_speed = true;
    bool backup_on_save = false;
    std::uint8_t speech_language = 0;
    std::uint8_t speech_quality = 0;

    // transition_seconds compares as a number.
    bool operator==(const Preferences&) const = default;
};

// The shell's settings: the first ten fields, the same names, types and defaults.
struct ShellPreferences {
    Appearance appearance = Appearance::System;
    std::optional<std::uint8_t> language;
    OnLaunch on_launch = OnLaunch::StartScreen;
    std::uint64_t recent_limit = 10;
    bool check_updates = true;
    std::array<std::optional<Rgb>, 6> recent_colors{};
    bool advanced = false;
    bool welcomed = false;
    bool reduce_motion = false;
    bool show_guides = true;

    bool operator==(const ShellPreferences&) const = default;
};

ShellPreferences shell_view(const Preferences& prefs);
// The shell fields from the view, the editor's from prefs.
Preferences with_shell_view(const Preferences& prefs, const ShellPreferences& view);

// The language codes in index order.
inline constexpr std::array<std::string_view, 7> kLanguageCodes = {"en", "de", "fr", "es", "hu", "sk", "ro"};

// What the bytes of preferences.json gave. A text that is not one JSON object is unreadable and
// gives the default record as a whole; otherwise each key stands alone: one whose value has the
// wrong form (or that is given twice) takes its default and is named in `fallen_back`, the others
// keep their values. A byte-order mark in front is skipped; keys outside the record are ignored.
struct PreferencesReading {
    Preferences preferences;
    bool readable = true;
    std::vector<std::string> fallen_back;  // in the record's order
};
PreferencesReading read_preferences_by_key(std::string_view bytes);
// The record of the file's text, or none when the text is unreadable.
std::optional<Preferences> parse_preferences(std::string_view bytes);
// The record, the default one when the text is unreadable.
Preferences read_preferences(std::string_view bytes);
// All twenty keys in order, pretty, without a final line break.
std::string write_preferences(const Preferences& prefs);

}  // namespace shell::prefs
