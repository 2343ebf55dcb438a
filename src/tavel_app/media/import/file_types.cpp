#include "tavel_app/media/import/file_types.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace tavel_app::media::import {

namespace {

// The still group also holds what the still decoder reads beyond the common kinds (Photoshop,
// OpenEXR, Radiance): without them such files were probed as movies or refused.
constexpr std::array<std::string_view, 39> kOpenable = {
    "ztav",                                                                                  // project
    "fcpxml", "xml",  "edl",  "otio",                                                        // timelines
    "mov",    "mp4",  "m4v",  "avi",  "mkv", "mts",  "m2ts", "ts",   "3gp",  "webm",         // video
    "wav",    "wave", "aif",  "aiff", "mp3", "m4a",  "aac",  "flac", "caf",  "ogg", "opus",  // sound
    "png",    "jpg",  "jpeg", "heic", "tif", "tiff", "gif",  "bmp",  "webp",                 // still picture
    "psd",    "psb",  "exr",  "hdr",
};
constexpr size_t kVideoStart = 5;
constexpr size_t kSoundStart = 15;
constexpr size_t kStillStart = 26;

bool contains(std::span<const std::string_view> list, std::string_view text) {
    return std::find(list.begin(), list.end(), text) != list.end();
}

char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Unicode lower-casing as far as it can matter for a comparison with ASCII extensions: ASCII
// letters, and KELVIN SIGN, the one character outside ASCII whose full lower case is an ASCII
// letter ("k"). Every other character's lower case contains a character outside ASCII, so it
// matches no extension either way and is kept as it is.
std::string lower_for_matching(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 3, "\xE2\x84\xAA") == 0) {
            out.push_back('k');
            i += 2;
        } else {
            out.push_back(ascii_lower(text[i]));
        }
    }
    return out;
}

bool equal_ascii_case_insensitive(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (ascii_lower(a[i]) != ascii_lower(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::span<const std::string_view> openable_extensions() {
    return kOpenable;
}
std::span<const std::string_view> media_extensions() {
    return std::span(kOpenable).subspan(kVideoStart);
}
std::span<const std::string_view> video_extensions() {
    return std::span(kOpenable).subspan(kVideoStart, kSoundStart - kVideoStart);
}
std::span<const std::string_view> sound_extensions() {
    return std::span(kOpenable).subspan(kSoundStart, kStillStart - kSoundStart);
}
std::span<const std::string_view> still_extensions() {
    return std::span(kOpenable).subspan(kStillStart);
}

std::optional<std::string> file_name_bytes(const std::filesystem::path& path) {
    std::optional<std::string> last;
    bool first = true;
    for (const std::filesystem::path& element : path) {
        const std::string& text = element.native();
        if (text.empty() || (text == "." && !first)) {
            first = false;
            continue;
        }
        first = false;
        last = text;
    }
    // A root is the only element that holds a separator.
    if (!last || *last == ".." || *last == "." || last->front() == '/') {
        return std::nullopt;
    }
    return last;
}

std::optional<std::string> extension_bytes(const std::filesystem::path& path) {
    std::optional<std::string> name = file_name_bytes(path);
    if (!name) {
        return std::nullopt;
    }
    const size_t dot = name->rfind('.');
    if (dot == std::string::npos || dot == 0) {
        return std::nullopt;
    }
    return name->substr(dot + 1);
}

std::string lower_extension(const std::filesystem::path& path) {
    std::optional<std::string> extension = extension_bytes(path);
    return extension ? lower_for_matching(utf8_lossy(*extension)) : std::string();
}

bool is_media_path(const std::filesystem::path& path) {
    return extension_bytes(path) && contains(media_extensions(), lower_extension(path));
}

bool is_openable_path(const std::filesystem::path& path) {
    std::optional<std::string> extension = extension_bytes(path);
    if (!extension || !is_valid_utf8(*extension)) {
        return false;
    }
    return std::any_of(kOpenable.begin(), kOpenable.end(), [&](std::string_view known) {
        return equal_ascii_case_insensitive(*extension, known);
    });
}

bool is_still_extension(std::string_view lower_extension) {
    return contains(still_extensions(), lower_extension);
}

bool is_sound_extension(std::string_view lower_extension) {
    return contains(sound_extensions(), lower_extension);
}

}  // namespace tavel_app::media::import
