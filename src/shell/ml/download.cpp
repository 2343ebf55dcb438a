/*
 * Fetches the missing files of a model, and of the model it needs, into the models folder. A job
 * started on the board makes a web agent and calls download_model_file, which lists the files and
 * hands them one at a time to fetch_one. There the response streams through FileSink into a
 * PartialFile while its checksum is computed, and the file moves to its installed place after size
 * and checksum match. A process-wide set of busy places, guarded by a mutex, keeps two downloads
 * off the same file. Failures end as a ModelError whose cause goes into the job's outcome.
 */
#include "shell/ml/download.h"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <fmt/format.h>

#include <condition_variable>
#include <mutex>
#include <set>

#include "common/io_error.h"
#include "platform/files/file_replacement.h"
#include "shell/app/folders.h"
#include "shell/ml/model_files.h"
#include "shell/update/update_error.h"

namespace shell::ml {
namespace {

namespace fs = std::filesystem;
using update::UpdateError;
using UKind = UpdateError::Kind;

// Files being fetched in this process, by installed place. A download that needs one of them
// waits for that transfer instead of fetching it a second time into the same unfinished file.
class Transfers {
  public:
    // False when cancelled while waiting.
    bool acquire(const fs::path& place, jobs::ProgressSink& progress) {
        std::unique_lock guard(lock_);
        // Checked again after each wake, since another waiter may have taken the place first.
        // Cancelling is looked at just while the place is busy; a free place is taken at once.
        while (busy_.contains(place)) {
            if (progress.is_cancelled()) {
                return false;
            }
            // Cancelling does not signal changed_, so the wait is cut into steps of 100 ms to
            // notice it.
            changed_.wait_for(guard, std::chrono::milliseconds(100));
        }
        // Still under the lock that saw the place free, so two callers cannot both take it. The
        // caller that gets true must call release with the same place.
        busy_.insert(place);
        return true;
    }
    void release(const fs::path& place) {
        {
            std::lock_guard guard(lock_);
            busy_.erase(place);
        }
        // Wakes all waiters because they may want different places; waking one could pick a thread
        // whose place is still busy.
        changed_.notify_all();
    }

  private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::set<fs::path> busy_;
};

// Created on the first call, which the language makes safe between threads, and shared by all
// downloads of this process. Other processes are not held back by it.
Transfers& transfers() {
    static Transfers all;
    return all;
}

std::string errno_text(int code) { return common::to_string(common::IoError::from_errno(code)); }

// The unfinished file of one transfer: created new, never through a link, private.
class PartialFile {
  public:
    // Touches nothing on disk; the file appears in create(), once the server has answered with
    // status 200.
    explicit PartialFile(fs::path path) : path_(std::move(path)) {}
    // Removes the file on every way out that did not call keep(). If create() never ran, unlink
    // finds nothing and its result is ignored.
    ~PartialFile() {
        close();
        if (!kept_) {
            ::unlink(path_.c_str());
        }
    }

    std::expected<void, std::string> create() {
        // O_EXCL fails when the name exists, which is why fetch_one unlinks a leftover first.
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ < 0) {
            return std::unexpected(errno_text(errno));
        }
        return {};
    }
    bool is_open() const { return fd_ >= 0; }

    std::expected<void, std::string> write(std::span<const std::byte> block) {
        const auto* data = reinterpret_cast<const char*>(block.data());
        // write may take less than it was given: if 4096 of 16384 bytes are taken, the next round
        // starts at offset 4096 with 12288 left. After EINTR the same piece is tried again.
        for (size_t done = 0; done < block.size();) {
            ssize_t wrote = ::write(fd_, data + done, block.size() - done);
            if (wrote < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return std::unexpected(errno_text(errno));
            }
            done += static_cast<size_t>(wrote);
        }
        return {};
    }

    std::expected<void, std::string> flush_and_close() {
        // Forces the bytes to disk before the file is moved, so that a crash cannot leave the
        // installed name on contents that were not written. On failure fd_ stays set and the
        // destructor closes it.
        if (::fsync(fd_) != 0) {
            return std::unexpected(errno_text(errno));
        }
        int fd = fd_;
        // Cleared before closing, so the destructor cannot close the same number again, even when
        // this close reports an error.
        fd_ = -1;
        if (::close(fd) != 0) {
            return std::unexpected(errno_text(errno));
        }
        return {};
    }

    // Called after the move, when the old name is gone, and also when the move fails, which leaves
    // the checked file in .partial.
    void keep() { kept_ = true; }
    const fs::path& path() const { return path_; }

  private:
    void close() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

    fs::path path_;
    int fd_ = -1;
    bool kept_ = false;
};

// Takes the response of one file: the status, then the body into the unfinished file and the
// checksum in one pass.
class FileSink final : public platform::http::ResponseSink {
  public:
    FileSink(PartialFile& file, uint64_t size, uint64_t completed, float total, jobs::ProgressSink& progress)
        : file_(file), size_(size), completed_(completed), total_(total), progress_(progress) {
        crypto_hash_sha256_init(&hash_);
    }

    // Anything but 200 ends the transfer before a file is created, so an error page is not stored
    // as model data.
    bool on_status(uint16_t status) override {
        if (status != 200) {
            failure_ = UpdateError::server_status(status);
            return false;
        }
        if (auto created = file_.create(); !created) {
            failure_ = UpdateError::with_text(UKind::FileError, created.error());
            return false;
        }
        return true;
    }

    // Counts before writing, so no more than size_ bytes reach the disk. With a size of 1000 and
    // 900 received, a block of 200 makes 1100 and is refused whole. A body that ends too early is
    // caught later, in fetch_one.
    bool on_block(std::span<const std::byte> block) override {
        received_ += block.size();
        if (received_ > size_) {
            failure_ = UpdateError::of(UKind::SizeMismatch);
            return false;
        }
        crypto_hash_sha256_update(&hash_, reinterpret_cast<const unsigned char*>(block.data()), block.size());
        if (auto wrote = file_.write(block); !wrote) {
            failure_ = UpdateError::with_text(UKind::FileError, wrote.error());
            return false;
        }
        // Measured over the whole download: with files of 100 and 300 bytes, 100 bytes into the
        // second gives (100 + 100) / 400 = 0.5.
        progress_.set_progress(static_cast<float>(completed_ + received_) / total_);
        if (progress_.is_cancelled()) {
            failure_ = UpdateError::of(UKind::Cancelled);
            return false;
        }
        return true;
    }

    // Records the cancel before refusing, so fetch_one reports it as cancelled and not as whatever
    // error the stopped request ends with.
    bool keep_going() override {
        if (!progress_.is_cancelled()) {
            return true;
        }
        failure_ = UpdateError::of(UKind::Cancelled);
        return false;
    }

    std::optional<UpdateError> failure() const { return failure_; }
    uint64_t received() const { return received_; }
    // Finishes the hash state, so it may be called once, after the last block.
    std::string digest() {
        std::array<uint8_t, 32> digest{};
        crypto_hash_sha256_final(&hash_, digest.data());
        return update::hex_lower_32(digest);
    }

  private:
    // The file and the progress sink are held by reference and must outlive this object.
    PartialFile& file_;
    uint64_t size_;
    uint64_t completed_;
    float total_;
    jobs::ProgressSink& progress_;
    crypto_hash_sha256_state hash_;
    uint64_t received_ = 0;
    std::optional<UpdateError> failure_;
};

using Cause = ModelError::Cause;

Cause network_cause(platform::http::NetworkError::Kind kind) {
    switch (kind) {
        case platform::http::NetworkError::Kind::NoConnection: return Cause::NoConnection;
        case platform::http::NetworkError::Kind::Refused: return Cause::Refused;
        case platform::http::NetworkError::Kind::Cut: return Cause::Cut;
        case platform::http::NetworkError::Kind::Insecure: return Cause::Insecure;
    }
    return Cause::Other;
}

// Both mismatches become Damaged with the file's name. The network cause is used in the default
// branch alone; the other kinds carry their own cause.
ModelError from_update_error(const UpdateError& error, const ModelFile& file, Cause network = Cause::Other) {
    switch (error.kind) {
        case UKind::SizeMismatch:
        case UKind::ChecksumMismatch:
            return ModelError::of(ModelError::Kind::Damaged, file.name).because(Cause::Mismatch);
        case UKind::Cancelled:
            return ModelError::cancelled();
        case UKind::NotSecure:
        case UKind::ServerStatus:
            return ModelError::of(ModelError::Kind::Download, update::to_string(error)).because(Cause::Refused);
        case UKind::FileError:
            return ModelError::of(ModelError::Kind::Download, update::to_string(error)).because(Cause::NotSaved);
        default:
            return ModelError::of(ModelError::Kind::Download, update::to_string(error)).because(network);
    }
}

// Returns the unexpected wrapper, so a caller can return it directly as its own result.
std::unexpected<ModelError> io_error(const std::error_code& code) {
    return std::unexpected(ModelError::of(ModelError::Kind::Io, errno_text(code.value())).because(Cause::NotSaved));
}

// Keeps a file with the model it belongs to, since folder and address are built from that model,
// which may be the needed one. Both pointers refer to the caller's records, which must stay in
// place during the download.
struct Pair {
    const Model* model;
    const ModelFile* file;
};

// One file: fetched, checked and moved into place, or an error. The unfinished file is gone
// afterwards unless moving it into place failed.
std::expected<void, ModelError> fetch_one(const fs::path& dir, const std::string& base_url, const Pair& pair,
                                          const update::WebAgent& client, uint64_t completed, float total,
                                          jobs::ProgressSink& progress) {
    const Model& model = *pair.model;
    const ModelFile& file = *pair.file;
    // The process id keeps two processes off the same unfinished file, as in n-1-f.4242.part for
    // model n, version 1, file f and process 4242.
    PartialFile partial(dir / ".partial" /
                        fmt::format("{}-{}-{}.{}.part", model.name, model.version, file.name, ::getpid()));
    ::unlink(partial.path().c_str());
    std::string url = fmt::format("{}/{}/{}/{}", base_url, model.name, model.version, file.name);
    if (!update::check_url(false, url)) {
        return std::unexpected(from_update_error(UpdateError::of(UKind::NotSecure), file));
    }
    FileSink sink(partial, file.size, completed, total, progress);
    auto ended = client.agent->get(url, sink);
    // Asked before the agent's own result, because a transfer stopped by the sink may also end as
    // a network error that would hide the real reason.
    if (auto failure = sink.failure()) {
        return std::unexpected(from_update_error(*failure, file));
    }
    if (!ended) {
        return std::unexpected(from_update_error(UpdateError::with_text(UKind::Network, ended.error().text), file,
                                                 network_cause(ended.error().kind)));
    }
    // Catches a body that ended short without a network error; too long a body was already stopped
    // in on_block.
    if (sink.received() != file.size) {
        return std::unexpected(from_update_error(UpdateError::of(UKind::SizeMismatch), file));
    }
    // A plain text comparison in lowercase hex, which works because the catalogue refuses
    // uppercase checksums.
    if (sink.digest() != file.sha256) {
        return std::unexpected(from_update_error(UpdateError::of(UKind::ChecksumMismatch), file));
    }
    if (auto flushed = partial.flush_and_close(); !flushed) {
        return std::unexpected(from_update_error(UpdateError::with_text(UKind::FileError, flushed.error()), file));
    }
    fs::path place = installed_place(dir, model, file);
    std::error_code failure;
    fs::create_directories(place.parent_path(), failure);
    if (failure) {
        partial.keep();
        return io_error(failure);
    }
    // The result is ignored, since the rename reports whatever still stands in the way. Removing
    // also clears an empty folder of that name, which rename would not replace with a file.
    fs::remove(place, failure);
    if (::rename(partial.path().c_str(), place.c_str()) != 0) {
        // Saved first, before another call can change errno.
        int code = errno;
        partial.keep();
        return std::unexpected(ModelError::of(ModelError::Kind::Io, errno_text(code)).because(Cause::NotSaved));
    }
    partial.keep();
    // Syncing the file covered its contents; its new name is an entry in the folder, which is
    // flushed separately.
    platform::files::flush_folder(place.parent_path());
    verified_files::add_current(place, file.sha256);
    return {};
}

}  // namespace

// Files are installed one by one, so those finished before a failure or a cancel stay, and a later
// call skips them through is_installed.
std::expected<void, ModelError> download_model_file(const fs::path& dir, const std::string& base_url,
                                                    const Model& model, const std::vector<Model>& models,
                                                    const update::WebAgent& client,
                                                    jobs::ProgressSink& progress) {
    if (!runs_here(model, models)) {
        return std::unexpected(ModelError::of(ModelError::Kind::NotForThisComputer, model.id));
    }
    if (!available_in_build(model, models)) {
        return std::unexpected(ModelError::of(ModelError::Kind::Unavailable, "the model is not available in this build"));
    }
    std::vector<Pair> wanted;
    // The needed model's files go first. Looking one level down is enough, because the catalogue
    // refuses a needed model that itself needs another.
    if (model.needs) {
        if (const Model* needed = find_model_entry(models, *model.needs)) {
            for (const ModelFile* file : platform_files(*needed)) {
                wanted.push_back({needed, file});
            }
        }
    }
    for (const ModelFile* file : platform_files(model)) {
        wanted.push_back({&model, file});
    }
    std::erase_if(wanted, [&](const Pair& pair) { return is_installed(dir, *pair.model, *pair.file); });
    uint64_t sum = 0;
    for (const Pair& pair : wanted) {
        sum += pair.file->size;
    }
    // The 1 keeps the divisor above zero when nothing is left to fetch.
    const float total = static_cast<float>(sum == 0 ? 1 : sum);

    // Comes before .partial is made, as create_directories would otherwise create dir itself with
    // default permissions.
    if (auto made = shell::ensure_private_folder(dir); !made) {
        return std::unexpected(
            ModelError::of(ModelError::Kind::Io, common::to_string(made.error())).because(Cause::NotSaved));
    }
    std::error_code failure;
    fs::create_directories(dir / ".partial", failure);
    if (failure) {
        return io_error(failure);
    }
    uint64_t completed = 0;
    for (const Pair& pair : wanted) {
        if (progress.is_cancelled()) {
            return std::unexpected(ModelError::cancelled());
        }
        fs::path place = installed_place(dir, *pair.model, *pair.file);
        if (!transfers().acquire(place, progress)) {
            return std::unexpected(ModelError::cancelled());
        }
        // Another download may have brought this file while we waited for it.
        std::expected<void, ModelError> fetched;
        // A default fetched counts as success, so a file brought by another download passes as
        // done.
        if (!is_installed(dir, *pair.model, *pair.file)) {
            fetched = fetch_one(dir, base_url, pair, client, completed, total, progress);
        }
        // Released before the result is looked at, so after a failed fetch a waiting download can
        // try the file itself.
        transfers().release(place);
        if (!fetched) {
            return fetched;
        }
        // Added even when the file came from elsewhere, because total includes its size.
        completed += pair.file->size;
    }
    progress.set_progress(1.0f);
    return {};
}

jobs::BodyResult<DownloadOutcome> run_download_job(DownloadRequest request, jobs::JobHandle& handle) {
    using jobs::BodyEnd;
    using Kind = DownloadOutcome::Kind;
    // A job cancelled before it began ends here, without making a web agent.
    if (handle.is_cancelled()) {
        return {BodyEnd::Cancelled, {}, {Kind::Cancelled, {}, ModelError::Cause::Other}};
    }
    update::WebAgent client = update::make_web_agent(request.user_agent, false);
    auto done = download_model_file(request.models_dir, request.base_url, request.model, request.models, client,
                                    handle);
    if (done) {
        return {BodyEnd::Finished, {}, {Kind::Finished, {}, ModelError::Cause::Other}};
    }
    // A cancel is its own ending and carries no error text, unlike a failure.
    if (done.error().kind == ModelError::Kind::Cancelled) {
        return {BodyEnd::Cancelled, {}, {Kind::Cancelled, {}, ModelError::Cause::Other}};
    }
    std::string text = to_string(done.error());
    return {BodyEnd::Failed, text, {Kind::Failed, text, done.error().cause}};
}

jobs::StartedJob<DownloadOutcome> start_download_job(jobs::JobBoard& board, DownloadRequest request) {
    // Built as a separate step because the request is moved in the next call, after which its id
    // could no longer be relied on.
    std::string name = fmt::format("download {}", request.model.id);
    return board.start_job<DownloadOutcome>(name, std::move(request), run_download_job);
}

}  // namespace shell::ml
