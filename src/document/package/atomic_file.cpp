/*
 * Adapts the platform's atomic file writer to the package code. The two write_file_atomically
 * overloads differ only in how the temporary file gets its bytes: from a producer that is given
 * the descriptor, or from a span already in memory. write_options translates the options and
 * routes each stage the platform reports to the one process-wide hook.
 */
#include "document/package/atomic_file.h"

#include <atomic>

#include "platform/files/write_file_atomically.h"
#include "document/project_files.h"

namespace document::package {
namespace {

namespace fs = std::filesystem;
namespace files = platform::files;

// Atomic because the hook runs on the writing thread, which need not be the thread that sets it;
// null means no hook.
std::atomic<WriteStageHook> g_stage_hook{nullptr};

WriteStage stage_of(files::WriteStage stage) {
    switch (stage) {
        case files::WriteStage::TemporaryFlushed:
            return WriteStage::TemporaryFlushed;
        case files::WriteStage::BackupWritten:
            return WriteStage::BackupWritten;
        // There is no default label, so compilers can warn about an enumerator that is not
        // handled. The return after the switch covers this case and gives the function a result on
        // every path.
        case files::WriteStage::FilePlaced:
            break;
    }
    return WriteStage::FilePlaced;
}

files::WriteOptions write_options(AtomicWriteOptions wanted) {
    files::WriteOptions options;
    options.replace_link = wanted.replace_link;
    // The callback gets the resolved path, so the backup is named after the file a link points to
    // and not after the link.
    if (wanted.backup)
        options.backup_path = [](const fs::path& resolved) { return backup_path(resolved); };
    options.reached = [](files::WriteStage stage) { reach_write_stage(stage_of(stage)); };
    return options;
}

}  // namespace

std::expected<void, common::IoError> write_file_atomically(const fs::path& target,
                                                           const FileProducer& produce,
                                                           AtomicWriteOptions options) {
    return files::write_file_atomically(
        target, [&](files::OutputFile& file) { return produce(file.fd()); }, write_options(options));
}

std::expected<void, common::IoError> write_file_atomically(const fs::path& target,
                                                           std::span<const uint8_t> bytes,
                                                           AtomicWriteOptions options) {
    return files::write_file_atomically(
        target, [bytes](files::OutputFile& file) { return file.write_all(bytes); }, write_options(options));
}

void set_write_stage_hook(WriteStageHook hook) {
    g_stage_hook.store(hook);
}

void reach_write_stage(WriteStage stage) {
    // Loaded once into a local, so the pointer that is tested is also the one called, even if
    // another thread clears the hook in between.
    if (WriteStageHook hook = g_stage_hook.load())
        hook(stage);
}

}  // namespace document::package
