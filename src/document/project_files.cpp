/*
 * Handles the files around a saved project: it names the backup, swaps a finished file into place,
 * reads a file under a size limit and turns JSON values into text. Failures come back as values of
 * std::expected, and errors from the platform layer are translated into OpenError where the caller
 * deals with documents. Both forms of check_writable_json feed one walk over the value, and
 * to_json_text runs that check before it writes anything.
 */
#include "document/project_files.h"
#include "common/utf8.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <limits>
#include <new>
#include <string>
#include <string_view>

#include "platform/files/file_replacement.h"
#include "platform/files/regular_file.h"

namespace document {
namespace {

namespace fs = std::filesystem;


// A number that is not finite is told before a text that is not UTF-8, whichever comes first.
std::expected<void, OpenError> check_values(std::vector<const json::Value*> pending, bool bad_text) {
    // An explicit stack: a document may nest deeper than the call stack should.
    while (!pending.empty()) {
        // The last value pushed is visited first. For ["\xff", infinity] the number is met first;
        // for [infinity, "\xff"] the text is met first but only sets the flag, so the number is
        // reported both times.
        const json::Value* v = pending.back();
        pending.pop_back();
        if (v->is_double()) {
            if (!std::isfinite(v->as_double()))
                return std::unexpected(OpenError::damaged("not writable as JSON: a number is not finite"));
        } else if (v->is_string()) {
            bad_text = bad_text || !json::is_valid_utf8(v->as_string());
        } else if (const json::Array* array = v->if_array()) {
            // Only pointers into the document are stacked, so it must stay alive and unchanged
            // during the walk.
            for (const json::Value& element : *array)
                pending.push_back(&element);
        } else if (const json::Object* object = v->if_object()) {
            for (const json::Object::Member& member : *object) {
                bad_text = bad_text || !json::is_valid_utf8(member.key);
                pending.push_back(&member.value);
            }
        }
    }
    // This can be decided only once the stack is empty, since a number further on would take
    // precedence.
    if (bad_text)
        return std::unexpected(OpenError::damaged("not writable as JSON: a text is not valid UTF-8"));
    return {};
}

}  // namespace

fs::path backup_path(const fs::path& project) {
    std::string name = common::utf8_lossy(project.filename().native());
    std::string stem = name;
    std::string extension;
    bool has_extension = false;
    size_t dot = name.rfind('.');
    // A leading dot marks a hidden name, not an extension, and ".." has none either. "a.b.c"
    // splits at its last dot into "a.b" and "c", giving "a.b.bak.c".
    if (dot != std::string::npos && dot != 0 && name != "..") {
        stem = name.substr(0, dot);
        extension = name.substr(dot + 1);
        has_extension = true;
    }
    std::string backup =
        has_extension ? fmt::format("{}.bak.{}", stem, extension) : fmt::format("{}.bak", stem);
    fs::path out = project;
    out.replace_filename(backup);
    return out;
}

std::expected<void, common::IoError> replace_file(const fs::path& finished, const fs::path& target,
                                                  bool target_existed) {
    // rename(2) replaces an existing target atomically and creates a missing one alike, so what
    // the caller saw beforehand changes nothing here.
    (void)target_existed;
    // The contents are flushed before the rename; otherwise a crash could leave the target's name
    // on a file whose data never reached the disk. A failed flush returns before the target is
    // touched.
    if (auto flushed = platform::files::flush_file(finished); !flushed)
        return flushed;
    return platform::files::move_into_place(finished, target);
}

std::expected<std::vector<uint8_t>, OpenError> read_file_limited(const fs::path& path, uint64_t limit) {
    using Kind = platform::files::ReadAllError::Kind;
    auto bytes = platform::files::read_regular_file(path, limit);
    if (bytes)
        return std::move(*bytes);
    // The platform error is mapped by kind: size and memory problems become limit errors, while Io
    // leaves the switch and is sorted out below.
    const platform::files::ReadAllError& error = bytes.error();
    switch (error.kind) {
        case Kind::TooLarge:
            return std::unexpected(OpenError::limit(fmt::format("{} is {} bytes", path.string(), error.size)));
        case Kind::Grew:
            return std::unexpected(OpenError::limit(fmt::format("{} grew while read", path.string())));
        case Kind::NoMemory:
            return std::unexpected(OpenError::limit("does not fit in memory"));
        case Kind::Io:
            break;
    }
    if (error.io.text == platform::files::kNotARegularFile) {
        // A folder keeps the system's own error, which callers tell apart.
        std::error_code ignored;
        // The overload with an error code does not throw; if the path cannot be examined it yields
        // false and the general message is used.
        if (fs::is_directory(path, ignored))
            return std::unexpected(OpenError::io(common::IoError::from_errno(EISDIR)));
        return std::unexpected(
            OpenError::io(common::IoError::other(fmt::format("{} is not a regular file", path.string()))));
    }
    return std::unexpected(OpenError::io(error.io));
}

std::expected<void, OpenError> check_writable_json(const json::Value& value) {
    return check_values({&value}, false);
}

std::expected<void, OpenError> check_writable_json(const json::Object& object) {
    // The members are seeded directly, which avoids copying the object into a json::Value. Their
    // keys have to be checked here because check_values sees only the member values; the result
    // for the keys is handed on as bad_text.
    std::vector<const json::Value*> pending;
    pending.reserve(object.size());
    bool bad_text = false;
    for (const json::Object::Member& member : object) {
        bad_text = bad_text || !json::is_valid_utf8(member.key);
        pending.push_back(&member.value);
    }
    return check_values(std::move(pending), bad_text);
}

std::expected<std::string, OpenError> to_json_text(const json::Value& value) {
    // The writer puts null for a number that is not finite and copies texts byte for byte; only
    // values built in code can hold either.
    if (auto ok = check_writable_json(value); !ok)
        return std::unexpected(std::move(ok.error()));
    std::string text;
    text.reserve(128);
    json::write(value, text, json::Style::Compact);
    return text;
}

OpenError thumbnail_read_error(const common::IoError& error) {
    return OpenError::damaged(fmt::format("thumbnail.png: {}", common::to_string(error)));
}

}  // namespace document
