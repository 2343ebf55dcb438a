/*
 * Decides which of a model's files belong to this computer, where they are installed and whether
 * their bytes are right. verify_model goes from cheap to costly: the size, then a process-wide
 * record of files already hashed, then a full SHA-256. A record counts only while the file's
 * identity on disk is unchanged, so a replaced or edited file is hashed again. One mutex guards
 * the record, which lives in memory and starts empty in each process.
 */
#include "shell/ml/model_files.h"

#include <sodium.h>

#include <algorithm>
#include <mutex>

#include "platform/files/regular_file.h"
#include "shell/update/web.h"

namespace shell::ml {
namespace {

// What stat tells about a file, used to notice that it has changed since it was hashed. The change
// time is included because a program can set the modification time back, but not this one.
struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    static Identity of(const struct stat& info) {
        return {info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
    }
    bool operator==(const Identity& other) const {
        auto same = [](const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
        return device == other.device && inode == other.inode && size == other.size &&
               same(modified, other.modified) && same(changed, other.changed);
    }
};

struct Verified {
    std::filesystem::path path;
    std::string sha256;
    Identity identity;
};

struct VerifiedSet {
    std::mutex lock;
    std::vector<Verified> entries;
};

VerifiedSet& verified_set() {
    static VerifiedSet set;
    return set;
}

// Compares whole path components, not characters: "/m/a" lies under "/m", but "/m2/a" does not. A
// folder lies under itself. Nothing is resolved on disk, and a folder ending in a slash has an
// empty last component that matches no child, so pass it without one.
bool lies_under(const std::filesystem::path& path, const std::filesystem::path& folder) {
    auto [folder_end, path_at] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return folder_end == folder.end();
}

std::unexpected<ModelError> error(ModelError::Kind kind, std::string text) {
    return std::unexpected(ModelError::of(kind, std::move(text)));
}

}  // namespace

namespace verified_files {

// Path, checksum and identity must all match, so a catalogue that lists a new checksum for the
// same path also leads to a new hash.
bool contains(const std::filesystem::path& path, std::string_view sha256, const struct stat& now) {
    auto& set = verified_set();
    std::lock_guard guard(set.lock);
    Identity identity = Identity::of(now);
    return std::ranges::any_of(set.entries, [&](const Verified& entry) {
        return entry.path == path && entry.sha256 == sha256 && entry.identity == identity;
    });
}

// Replaces the entry with the same path and checksum, so there is one for each pair. The stat must
// come from the very file that was hashed, or the record would vouch for other bytes.
void add(const std::filesystem::path& path, std::string sha256, const struct stat& hashed) {
    auto& set = verified_set();
    std::lock_guard guard(set.lock);
    std::erase_if(set.entries, [&](const Verified& entry) { return entry.path == path && entry.sha256 == sha256; });
    set.entries.push_back({path, std::move(sha256), Identity::of(hashed)});
}

// Hashes nothing: the caller must have checked the content of the file now at this path. If stat
// fails, nothing is recorded and a later verify_model hashes the file. The lock is left to add, as
// the mutex can't be taken twice.
void add_current(const std::filesystem::path& path, std::string sha256) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        add(path, std::move(sha256), info);
    }
}

void remove_under(const std::filesystem::path& folder) {
    auto& set = verified_set();
    std::lock_guard guard(set.lock);
    std::erase_if(set.entries, [&](const Verified& entry) { return lies_under(entry.path, folder); });
}

std::optional<struct stat> identity(const std::filesystem::path& path) {
    auto& set = verified_set();
    std::lock_guard guard(set.lock);
    // Searched from the newest entry back, because a path can have several entries with different
    // checksums.
    for (auto entry = set.entries.rbegin(); entry != set.entries.rend(); ++entry) {
        if (entry->path == path) {
            // Only the five fields of the identity are filled in; the rest stay zero.
            struct stat info {};
            info.st_dev = entry->identity.device;
            info.st_ino = entry->identity.inode;
            info.st_size = entry->identity.size;
            info.st_mtim = entry->identity.modified;
            info.st_ctim = entry->identity.changed;
            return info;
        }
    }
    return std::nullopt;
}

}  // namespace verified_files

// A file that names no platform belongs to every one. The pointers lead into model.file, so the
// model must outlive them and its file list must not change meanwhile.
std::vector<const ModelFile*> platform_files(const Model& model) {
    std::vector<const ModelFile*> files;
    for (const ModelFile& file : model.file) {
        if (!file.platform || *file.platform == kThisPlatform) {
            files.push_back(&file);
        }
    }
    return files;
}

std::filesystem::path installed_place(const std::filesystem::path& models_dir, const Model& model,
                                      const ModelFile& file) {
    return models_dir / model.name / model.version / file.name;
}

// A quick test by type and exact size that does not read the content; a damaged file of the right
// length passes here and is left to verify_model.
bool is_installed(const std::filesystem::path& models_dir, const Model& model, const ModelFile& file) {
    struct stat info {};
    std::filesystem::path place = installed_place(models_dir, model, file);
    return ::stat(place.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           static_cast<uint64_t>(info.st_size) == file.size;
}

bool runs_here(const Model& model, const std::vector<Model>& models) {
    if (platform_files(model).empty()) {
        return false;
    }
    if (!model.needs) {
        return true;
    }
    const Model* needed = find_model_entry(models, *model.needs);
    // A needed model that is not in the list counts as not running here. Its own needs are not
    // followed.
    return needed && !platform_files(*needed).empty();
}

bool available_in_build(const Model& model, const std::vector<Model>& models) {
    auto measured = [](const Model& m) {
        return std::ranges::none_of(platform_files(m), [](const ModelFile* file) { return file->placeholder; });
    };
    if (!measured(model)) {
        return false;
    }
    const Model* needed = model.needs ? find_model_entry(models, *model.needs) : nullptr;
    // Unlike in runs_here, a needed model that is missing from the list does not count against
    // this one.
    return !needed || measured(*needed);
}

// Counts files that are already installed too: 10,000 bytes with a needed model of 30,000 give
// 40,000 either way.
uint64_t download_size(const Model& model, const std::vector<Model>& models) {
    uint64_t total = 0;
    for (const ModelFile* file : platform_files(model)) {
        total += file->size;
    }
    if (model.needs) {
        if (const Model* needed = find_model_entry(models, *model.needs)) {
            for (const ModelFile* file : platform_files(*needed)) {
                total += file->size;
            }
        }
    }
    return total;
}

// Returns the paths in the order of platform_files, or the first error, in which case the files
// after it are not looked at. A needed model is not checked here.
std::expected<std::vector<std::filesystem::path>, ModelError> verify_model(
    const std::filesystem::path& models_dir, const Model& model) {
    using Kind = ModelError::Kind;
    auto files = platform_files(model);
    if (files.empty()) {
        return error(Kind::NotForThisComputer, model.id);
    }
    std::vector<std::filesystem::path> paths;
    for (const ModelFile* file : files) {
        std::filesystem::path place = installed_place(models_dir, model, *file);
        if (!is_installed(models_dir, model, *file)) {
            return error(Kind::NotInstalled, model.id);
        }
        struct stat now {};
        if (::stat(place.c_str(), &now) == 0 && verified_files::contains(place, file->sha256, now)) {
            paths.push_back(std::move(place));
            continue;
        }
        auto opened = platform::files::RegularFile::open(place);
        if (!opened) {
            return error(Kind::Io, common::to_string(opened.error()));
        }
        // What is recorded is the identity of the file that was read, so a file swapped in after
        // the size test is never taken for the one that was hashed.
        const struct stat& info = opened->info();
        constexpr size_t kBlock = 1024 * 1024;
        std::vector<unsigned char> buffer(kBlock);
        crypto_hash_sha256_state hash;
        crypto_hash_sha256_init(&hash);
        for (uint64_t offset = 0;;) {
            // Moving on by the bytes actually read lets a short read continue where it ended. Zero
            // bytes mark the end of the file.
            auto got = opened->read_at(offset, buffer.data(), buffer.size());
            if (!got) {
                return error(Kind::Io, common::to_string(got.error()));
            }
            if (*got == 0) {
                break;
            }
            crypto_hash_sha256_update(&hash, buffer.data(), *got);
            offset += *got;
        }
        std::array<uint8_t, 32> digest{};
        crypto_hash_sha256_final(&hash, digest.data());
        // The comparison is of text, so the catalogue's checksum has to be in lower-case hex.
        if (update::hex_lower_32(digest) != file->sha256) {
            return error(Kind::Damaged, file->name);
        }
        // Reached only after the checksum matched, so the next call can skip the hashing while the
        // file stays the same.
        verified_files::add(place, file->sha256, info);
        paths.push_back(std::move(place));
    }
    return paths;
}

}  // namespace shell::ml
