/*
 * Finds, verifies, removes and tidies model folders on disk. A lookup goes from an id to its
 * catalogue entry and on to the entry that one needs; model_installed compares sizes, while
 * locate_model verifies checksums and deletes a model found damaged. Such a deletion leaves the
 * requested id in a mutex-guarded set until removed_models::take picks it up. The sweep writes
 * this program's listing, gathers the other listings in the folder, and after that deletes
 * versions that none of them names.
 */
#include "shell/ml/models_folder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <mutex>
#include <set>

#include "common/io_error.h"
#include "json/parse.h"
#include "logging/log.h"
#include "platform/files/regular_file.h"
#include "platform/files/write_file_atomically.h"
#include "platform/folders/folders.h"
#include "shell/app/app_info.h"
#include "shell/ml/model_files.h"

namespace shell::ml {
namespace {

namespace fs = std::filesystem;
using Kind = ModelError::Kind;

constexpr std::string_view kTarget = "shell::ml";
// Ages are in seconds, and an entry exactly at its limit is kept.
constexpr int64_t kListingMaxAge = 10'368'000;  // 120 days
constexpr int64_t kPartialMaxAge = 86'400;
constexpr uint64_t kListingMaxBytes = 65'536;

// Shared by the lookup and by removed_models, under lock. std::less<> lets a string_view be looked
// up without building a string.
struct RemovedSet {
    std::mutex lock;
    std::set<std::string, std::less<>> ids;
};

RemovedSet& removed_set() {
    static RemovedSet set;
    return set;
}

// Also true for a model with no file for this computer, so model_installed asks runs_here first.
bool all_installed(const fs::path& dir, const Model& model) {
    return std::ranges::all_of(platform_files(model),
                               [&](const ModelFile* file) { return is_installed(dir, model, *file); });
}

// Passes the result on unchanged and acts on Damaged alone. The folder removed is that of the
// verified model, but the id remembered is the requested one: if "people" is asked for and the
// "runtime" it needs is damaged, runtime's folder goes and "people" is recorded.
std::expected<std::vector<fs::path>, ModelError> note_damaged_model(
    std::expected<std::vector<fs::path>, ModelError> result, const Model& verified, const fs::path& dir,
    std::string_view requested) {
    if (result || result.error().kind != Kind::Damaged) {
        return result;
    }
    logging::log(logging::Level::Warn, kTarget, "{}: {}; removed", verified.id, to_string(result.error()));
    (void)remove_model_folder(dir, verified.name);
    auto& set = removed_set();
    // Taken after the removal, so other threads do not wait on disk work.
    std::lock_guard guard(set.lock);
    set.ids.emplace(requested);
    return result;
}

// Seconds since the entry was last modified, without following a link; none when unknown or
// in the future.
std::optional<double> age_seconds(const fs::path& path, std::chrono::system_clock::time_point now) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    auto modified = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
    // Without an age, remove_if_older leaves the entry alone.
    if (modified > now) {
        return std::nullopt;
    }
    return std::chrono::duration<double>(now - modified).count();
}

// An unfinished download is named "...{pid}.part" by the process writing it: one whose process
// has ended (killed, crashed) is never finished by anyone.
bool download_process_gone(std::string_view name) {
    if (!name.ends_with(".part"))
        return false;
    name.remove_suffix(5);
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return false;
    long pid = 0;
    const auto digits = name.substr(dot + 1);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    // The digits must fill the whole part between the dots: "x.12y.part" names no process and
    // falls to the age limit. Zero and negative numbers would make kill address process groups,
    // and this process is plainly still running.
    if (error != std::errc() || end != digits.data() + digits.size() || pid <= 0 || pid == ::getpid())
        return false;
    // Signal 0 sends nothing and just tests for the process. EPERM means it exists under another
    // user, so ESRCH alone counts as gone. A process id reused since then looks alive, and the
    // file waits for the age limit.
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

void remove_if_older(const fs::path& path, std::chrono::system_clock::time_point now, int64_t max_age) {
    if (auto age = age_seconds(path, now); age && *age > static_cast<double>(max_age)) {
        std::error_code ignored;
        // Not recursive: a folder with content stays, and the error is dropped.
        fs::remove(path, ignored);
    }
}

// Splits at '\n'; the last line needs no line end. "a/1\r\nb/2" adds "a/1" and "b/2".
void add_lines(std::string_view text, std::set<std::string, std::less<>>& kept) {
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A '\r' is dropped only before a '\n'; at the end of the text it stays part of the line.
        if (end != std::string_view::npos && line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        kept.emplace(line);
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
}

// Because lstat does not follow links, a link to a folder is not a real folder, and the sweep does
// not delete versions through it.
bool is_real_folder(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

// "com.example.app" gives "com.example.models", and an id without a dot is used whole. Programs
// whose ids differ after the last dot share the folder, so the sweep must heed their listings too.
fs::path models_dir_in(const fs::path& data_home, std::string_view app_id) {
    size_t dot = app_id.rfind('.');
    std::string_view prefix = dot == std::string_view::npos ? app_id : app_id.substr(0, dot);
    return data_home / (std::string(prefix) + ".models");
}

std::optional<fs::path> models_dir() {
    std::string_view app_id = shell::app().app_id;
    auto home = platform::folders::data_home();
    if (!home) {
        return std::nullopt;
    }
    return models_dir_in(*home, app_id);
}

bool model_installed(const std::vector<Model>& models, const std::optional<fs::path>& dir, std::string_view id) {
    const Model* model = find_model_entry(models, id);
    if (!model || !dir || !runs_here(*model, models) || !available_in_build(*model, models) ||
        !all_installed(*dir, *model)) {
        return false;
    }
    if (model->needs) {
        // A needed model absent from the list was already refused by runs_here above. Sizes are
        // checked one level deep: the files of a third model, needed by this one, are not looked
        // at.
        if (const Model* needed = find_model_entry(models, *model->needs)) {
            return runs_here(*needed, models) && all_installed(*dir, *needed);
        }
    }
    return true;
}

bool model_installed(std::string_view id) { return model_installed(model_catalogue().model, models_dir(), id); }

std::expected<LocatedModel, ModelError> locate_model(const std::vector<Model>& models,
                                                     const std::optional<fs::path>& dir, std::string_view id) {
    if (!dir) {
        return std::unexpected(ModelError::of(Kind::Unavailable, "no data folder"));
    }
    const Model* model = find_model_entry(models, id);
    if (!model) {
        return std::unexpected(ModelError::of(Kind::NotInstalled, std::string(id)));
    }
    // A stand-in checksum would fail every genuine file and have it removed as damaged.
    if (!available_in_build(*model, models)) {
        return std::unexpected(ModelError::of(Kind::Unavailable, "the model is not available in this build"));
    }
    // The model's own files come first; if they fail, the needed model is neither hashed nor
    // removed.
    auto own = note_damaged_model(verify_model(*dir, *model), *model, *dir, id);
    if (!own) {
        return std::unexpected(own.error());
    }
    LocatedModel located{std::move(*own), std::nullopt};
    if (model->needs) {
        if (const Model* needed = find_model_entry(models, *model->needs)) {
            // Passes the id the caller asked for, not the needed model's, so that id is the one
            // remembered.
            auto paths = note_damaged_model(verify_model(*dir, *needed), *needed, *dir, id);
            if (!paths) {
                return std::unexpected(paths.error());
            }
            // front() on an empty list would be undefined.
            if (!paths->empty()) {
                located.needed = paths->front();
            }
        }
    }
    return located;
}

std::expected<LocatedModel, ModelError> locate_model(std::string_view id) {
    return locate_model(model_catalogue().model, models_dir(), id);
}

std::expected<void, ModelError> remove_model_folder(const fs::path& dir, std::string_view name) {
    fs::path folder = dir / name;
    std::error_code failure;
    // remove_all removes a link itself, never what it points to.
    fs::remove_all(folder, failure);
    // A folder that was not there is success, and its records of checked files are dropped all the
    // same. After another error the records stay, but they still have to match the file's identity
    // on disk.
    if (failure && failure != std::errc::no_such_file_or_directory) {
        return std::unexpected(ModelError::of(Kind::Io, common::to_string(common::IoError::from_errno(failure.value()))));
    }
    verified_files::remove_under(folder);
    return {};
}

namespace removed_models {

bool contains(std::string_view id) {
    auto& set = removed_set();
    std::lock_guard guard(set.lock);
    return set.ids.contains(id);
}

// Finding and erasing happen under one lock, so of two threads taking the same id just one gets
// true.
bool take(std::string_view id) {
    auto& set = removed_set();
    std::lock_guard guard(set.lock);
    auto found = set.ids.find(id);
    if (found == set.ids.end()) {
        return false;
    }
    set.ids.erase(found);
    return true;
}

}  // namespace removed_models

std::string catalogue_file_name(std::string_view app_id) {
    std::string name;
    size_t characters = 0;
    for (size_t i = 0; i < app_id.size() && characters < 96; ++characters) {
        unsigned char c = static_cast<unsigned char>(app_id[i]);
        // The lead byte gives the length of a UTF-8 sequence, so the two bytes of "é" become a
        // single '_'. A sequence cut short at the end moves i past the size, which ends the loop.
        size_t length = c < 0x80 ? 1 : (c >= 0xF0 ? 4 : (c >= 0xE0 ? 3 : (c >= 0xC0 ? 2 : 1)));
        bool plain = length == 1 && (std::isalnum(c) || c == '-' || c == '.');
        name += plain ? static_cast<char>(c) : '_';
        i += length;
    }
    return name;
}

std::string catalogue_listing(const std::vector<Model>& models) {
    std::string listing;
    for (const Model& model : models) {
        listing += model.name + "/" + model.version + "\n";
    }
    return listing;
}

void sweep_models_dir(const std::vector<Model>& models, const fs::path& dir, std::string_view app_id,
                      std::chrono::system_clock::time_point now) {
    std::error_code ignored;
    std::string listing = catalogue_listing(models);
    fs::path catalogues = dir / ".catalogues";
    // The result of create_directories is ignored; the check after the comma decides, so the
    // listing is not written through a link.
    if (fs::create_directories(catalogues, ignored), is_real_folder(catalogues)) {
        (void)platform::files::write_file_atomically(
            catalogues / (catalogue_file_name(app_id) + ".txt"),
            [&](platform::files::OutputFile& out) {
                return out.write_all({reinterpret_cast<const uint8_t*>(listing.data()), listing.size()});
            },
            platform::files::WriteOptions::replacing_link());
    }
    std::set<std::string, std::less<>> kept;
    // Added from memory, so this program's versions are kept even if the listing could not be
    // written.
    add_lines(listing, kept);
    for (const auto& entry : fs::directory_iterator(catalogues, ignored)) {
        fs::path path = entry.path();
        // Must come before the reading below: an expired listing is gone by then, lstat fails, and
        // the versions it names lose its protection.
        remove_if_older(path, now, kListingMaxAge);
        struct stat info {};
        // A listing over the size limit is passed over but not deleted.
        if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
            static_cast<uint64_t>(info.st_size) > kListingMaxBytes) {
            continue;
        }
        auto bytes = platform::files::read_regular_file(path, kListingMaxBytes);
        if (!bytes) {
            continue;
        }
        std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        if (json::is_valid_utf8(text)) {
            add_lines(text, kept);
        }
    }
    for (const auto& entry : fs::directory_iterator(dir / ".partial", ignored)) {
        // An ended process means removal at any age; other entries must first outlive the limit.
        if (download_process_gone(entry.path().filename().string())) {
            fs::remove(entry.path(), ignored);
            continue;
        }
        remove_if_older(entry.path(), now, kPartialMaxAge);
    }
    // Only folders of models in the catalogue are visited, so a folder with an unknown name stays
    // whatever it holds.
    for (const Model& model : models) {
        fs::path name_folder = dir / model.name;
        if (!is_real_folder(name_folder)) {
            continue;
        }
        for (const auto& entry : fs::directory_iterator(name_folder, ignored)) {
            std::string version = entry.path().filename().string();
            // Keys have the listing's form, such as "a/2". Plain files and links stay, and so does
            // a name that is not valid UTF-8, since a listing containing it would not have been
            // read.
            if (!json::is_valid_utf8(version) || kept.contains(model.name + "/" + version) ||
                !is_real_folder(entry.path())) {
                continue;
            }
            fs::remove_all(entry.path(), ignored);
        }
    }
}

bool gpu_allowed(const std::optional<fs::path>& dir) {
    if (!dir) {
        return true;
    }
    // A missing, unreadable or oversized file leaves the GPU allowed.
    auto bytes = platform::files::read_regular_file(*dir / "settings.json", 1 << 20);
    if (!bytes) {
        return true;
    }
    auto value = json::parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (!value || !value->is_object()) {
        return true;
    }
    const json::Value* gpu = value->as_object().find("gpu");
    // Only a boolean false turns it off; the number 0 does not.
    return !(gpu && gpu->is_bool() && !gpu->as_bool());
}

}  // namespace shell::ml
