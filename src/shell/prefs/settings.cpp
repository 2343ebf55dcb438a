/*
 * Turns the recent-files list and the window placement into JSON text and back, and loads them
 * together with the preferences. load_settings sends each of its three files through load_one,
 * which reads the bytes with read_settings_file_checked, hands the text to that file's parser and
 * reports how the file stands. A failure in one file leaves the others to load normally. The
 * writing functions only return text; nothing here stores it on disk.
 */
#include "shell/prefs/settings.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <system_error>

#include "json/parse.h"
#include "json/write.h"
#include "logging/log.h"
#include "platform/files/regular_file.h"

namespace shell::prefs {
namespace {

// The ceiling of the list whatever limit is asked for: a limit of 35 still keeps 20.
constexpr std::uint64_t kMostRecent = 20;

// Splits at '/' and drops empty parts and ".", so "/a//b/./c/" and "/a/b/c" both give "/", "a",
// "b", "c". A ".." stays as it is, since dropping it could name another file when links are
// involved.
std::vector<std::string> components(std::string_view path) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (!part.empty() && part != ".")
            out.emplace_back(part);
        // After the last part `end` is the path's size, so this moves `start` past it and ends the
        // loop.
        start = end + 1;
    }
    // A leading separator is a component of its own: "/a" and "a" differ.
    if (!path.empty() && path.front() == '/')
        out.insert(out.begin(), "/");
    return out;
}

// Windows' extended-length prefixes never appear in a resolved Linux path; the rule stays so
// that a path stored by another system reads the same way.
std::string without_extended_prefix(std::string path) {
    // The eight characters of the prefix give way to two backslashes: \\?\UNC\server\share becomes
    // \\server\share.
    if (path.starts_with("\\\\?\\UNC\\"))
        return "\\\\" + path.substr(8);
    // \\?\C:\a becomes C:\a. The size check covers the reads of positions 4 and 5, and the cast is
    // needed because isalpha is undefined for negative values.
    if (path.starts_with("\\\\?\\") && path.size() >= 6 && std::isalpha(static_cast<unsigned char>(path[4])) &&
        path[5] == ':')
        return path.substr(4);
    return path;
}

// Both ends are included; NaN fails both comparisons and so is out of range.
bool float_in(float v, float lo, float hi) { return v >= lo && v <= hi; }

}  // namespace

// canonical follows links and needs the file to exist. A path that cannot be resolved is kept as
// given, so entries for deleted files or unmounted disks stay in the list.
std::string normalize_recent_path(std::string_view path) {
    std::error_code error;
    auto resolved = std::filesystem::canonical(std::filesystem::path(path), error);
    if (error)
        return std::string(path);
    return without_extended_prefix(resolved.string());
}

bool same_recent_path(std::string_view a, std::string_view b) { return components(a) == components(b); }

void RecentFiles::add(std::string_view path, std::uint64_t limit) {
    std::string normal = normalize_recent_path(path);
    // Has to come before the insertion, or the new entry would be erased with its older
    // duplicates.
    std::erase_if(paths, [&](const std::string& p) { return same_recent_path(p, normal); });
    paths.insert(paths.begin(), std::move(normal));
    // A limit of 0 empties the list, the path just added included.
    const std::uint64_t keep = std::min(limit, kMostRecent);
    if (paths.size() > keep)
        paths.resize(keep);
}

std::string RecentFiles::to_json() const {
    std::string out;
    json::Writer w(out, json::Style::Pretty);
    w.begin_object();
    w.key("paths");
    w.begin_array();
    for (const auto& p : paths)
        w.string(p);
    w.end_array();
    w.end_object();
    return out;
}

// All or nothing: one element that is not a string, or a key given twice, rejects the whole text.
// An empty array is a valid, empty list.
std::optional<std::vector<std::string>> read_recent_paths(std::string_view bytes) {
    auto parsed = json::parse(bytes, {.duplicate_keys = json::DuplicateKeys::Refuse});
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    const json::Value* list = parsed->as_object().find("paths");
    if (!list || !list->is_array())
        return std::nullopt;
    std::vector<std::string> paths;
    for (const auto& element : list->as_array()) {
        if (!element.is_string())
            return std::nullopt;
        paths.emplace_back(element.as_string());
    }
    return paths;
}

namespace {

// The placement as written, bounds not yet checked; none when the text is damaged.
std::optional<WindowState> parse_window_state(std::string_view bytes) {
    auto parsed = json::parse(bytes, {.duplicate_keys = json::DuplicateKeys::Refuse});
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    const auto& object = parsed->as_object();
    WindowState state;
    // The two arrays run in parallel: the number under keys[i] goes to *numbers[i], so they must
    // keep the same order.
    float* numbers[] = {&state.x, &state.y, &state.width, &state.height};
    const char* keys[] = {"x", "y", "width", "height"};
    for (int i = 0; i < 4; ++i) {
        const json::Value* v = object.find(keys[i]);
        if (!v || !v->is_number())
            return std::nullopt;
        *numbers[i] = static_cast<float>(*v->to_f64());  // too large for a float: infinite
    }
    const json::Value* maximized = object.find("maximized");
    if (!maximized || !maximized->is_bool())
        return std::nullopt;
    state.maximized = maximized->as_bool();
    return state;
}

}  // namespace

// Damaged text and a placement out of bounds both give none here; load_settings calls
// parse_window_state as well to tell them apart.
std::optional<WindowState> read_window_state(std::string_view bytes) {
    auto state = parse_window_state(bytes);
    if (!state)
        return std::nullopt;
    // Position needs only to be finite, so negative coordinates pass, as on a monitor left of the
    // main one. A width of 599 drops the whole placement.
    if (!std::isfinite(state->x) || !std::isfinite(state->y) || !float_in(state->width, 600, 20000) ||
        !float_in(state->height, 440, 20000))
        return std::nullopt;
    return state;
}

// Writes the five keys parse_window_state requires; a key renamed on one side only would make each
// saved file read as damaged.
std::string write_window_state(const WindowState& state) {
    std::string out;
    json::Writer w(out, json::Style::Pretty);
    w.begin_object();
    w.key("x");
    w.number_float(state.x);
    w.key("y");
    w.number_float(state.y);
    w.key("width");
    w.number_float(state.width);
    w.key("height");
    w.number_float(state.height);
    w.key("maximized");
    w.boolean(state.maximized);
    w.end_object();
    return out;
}

SettingsFile read_settings_file_checked(const std::filesystem::path& path) {
    SettingsFile file;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        // Kept at once, because the lstat below may overwrite errno.
        const int error = errno;
        // A link that names nothing cannot be written through either: keep away from it.
        struct stat link {};
        if (error == ENOENT && ::lstat(path.c_str(), &link) != 0)
            return file;
        file.standing = FileStanding::Unread;
        file.reason = std::error_code(error, std::generic_category()).message();
        return file;
    }
    auto bytes = platform::files::read_regular_file(path, kSettingsFileCap);
    if (!bytes) {
        file.standing = FileStanding::Unread;
        using Kind = platform::files::ReadAllError::Kind;
        file.reason = bytes.error().kind == Kind::Io ? to_string(bytes.error().io) : std::string("too large");
        return file;
    }
    file.standing = FileStanding::Read;
    file.text.assign(bytes->begin(), bytes->end());
    return file;
}

std::optional<std::string> read_settings_file(const std::filesystem::path& path) {
    SettingsFile file = read_settings_file_checked(path);
    if (file.standing != FileStanding::Read)
        return std::nullopt;
    // The move is spelled out because a member of a local is not moved by a plain return.
    return std::move(file.text);
}

namespace {

// Empty text counts as blank too.
bool blank(std::string_view text) { return text.find_first_not_of(" \t\n\r") == std::string_view::npos; }

// Reads one settings file with `take`, which answers whether the text made sense; blank text is
// no damage, there is nothing in it to lose.
template <typename Take>
FileStanding load_one(const std::filesystem::path& path, Take take) {
    SettingsFile file = read_settings_file_checked(path);
    if (file.standing == FileStanding::Unread)
        logging::log(logging::Level::Warn, "shell::prefs", "{} could not be read: {}", path.string(), file.reason);
    if (file.standing != FileStanding::Read)
        return file.standing;
    // `take` runs first even on blank text, so whatever it stores is set in either case; blankness
    // only decides the standing once it has refused.
    return take(file.text) || blank(file.text) ? FileStanding::Read : FileStanding::Damaged;
}

}  // namespace

LoadedSettings load_settings(const std::optional<std::filesystem::path>& data_folder) {
    LoadedSettings loaded;
    if (!data_folder)
        return loaded;
    // The list is stored newest first and add puts each path in front, so it is walked backwards:
    // a, b, c is added as c, b, a and ends as a, b, c.
    loaded.recent_file = load_one(*data_folder / "recent.json", [&](std::string_view text) {
        auto stored = read_recent_paths(text);
        if (stored)
            for (auto it = stored->rbegin(); it != stored->rend(); ++it)
                loaded.recent.add(*it, kMostRecent);
        return stored.has_value();
    });
    loaded.window_file = load_one(*data_folder / "window.json", [&](std::string_view text) {
        loaded.window = read_window_state(text);
        return parse_window_state(text).has_value();  // out of bounds is dropped, not damaged
    });
    loaded.preferences_file = load_one(*data_folder / "preferences.json", [&](std::string_view text) {
        PreferencesReading reading = read_preferences_by_key(text);
        // Unreadable text gives the default record, so this assignment needs no check.
        loaded.preferences = reading.preferences;
        for (const std::string& key : reading.fallen_back)
            logging::log(logging::Level::Warn, "shell::prefs",
                         "preferences.json: the value of \"{}\" could not be used; that setting is back to its default",
                         key);
        // Single values that fell back are only logged; the file counts as damaged only when its
        // text as a whole is unreadable.
        return reading.readable;
    });
    return loaded;
}

}  // namespace shell::prefs
