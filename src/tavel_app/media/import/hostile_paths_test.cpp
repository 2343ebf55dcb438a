// Every reader of a file named by a project, an import or a user, given what is not a regular
// file: each refuses it at once. A reader that waited on the FIFO or drained /dev/zero would stop
// the whole program through the guard instead of hanging the run.

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/files/regular_file.h"
#include "platform/files/write_file_atomically.h"
#include "platform/media/source_reader.h"
#include "document/fingerprint_file.h"
#include "document/project_files.h"
#include "tavel_app/media/boxes/box_reader.h"
#include "tavel_app/media/import/import.h"
#include "tavel_app/media/movie/movie_reader.h"
#include "tavel_app/media/probe/container_probe.h"
#include "tavel_app/media/sound/sound_file.h"
#include "tavel_app/media/still/decode/still_decoding.h"
#include "tavel_app/media/system/system_reader.h"

namespace tavel_app::media::import {
namespace {

namespace fs = std::filesystem;

const fs::path& folder() {
    static const fs::path dir = [] {
        fs::path d = fs::path(ZVP_TEST_OUTPUT) / "hostile_paths";
        fs::remove_all(d);
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

struct Reader {
    const char* name;
    // True when the path was refused.
    std::function<bool(const fs::path&)> refuses;
};

const Reader kReaders[] = {
    {"RegularFile", [](const fs::path& p) { return !platform::files::RegularFile::open(p); }},
    {"read_file_limited", [](const fs::path& p) { return !document::read_file_limited(p, 1 << 20); }},
    {"fingerprint_file", [](const fs::path& p) { return !document::fingerprint_file(p); }},
    {"BoxFile", [](const fs::path& p) { return !boxes::BoxFile::open(p); }},
    {"read_box_report",
     [](const fs::path& p) { return !movie::read_box_report(p, {}, 1 << 20, info::ContainerKind::Mp4); }},
    {"read_movie",
     [](const fs::path& p) {
         return !movie::read_movie(p, {}, 1 << 20, info::ContainerKind::Mp4, system::system_reader());
     }},
    {"probe_media_file", [](const fs::path& p) { return !probe::probe_media_file(p, {}); }},
    {"read_media_bytes", [](const fs::path& p) { return !still::decode::read_media_bytes(p); }},
    {"decode_audio_file", [](const fs::path& p) { return !sound::decode_audio_file(p, {}); }},
    {"SourceReader", [](const fs::path& p) { return !platform::media::SourceReader::open(p); }},
    {"import_media_file", [](const fs::path& p) { return !import_media_file(p, 1); }},
    {"save with backup",
     [](const fs::path& p) {
         platform::files::WriteOptions options;
         options.backup_path = [](const fs::path& target) { return fs::path(target).concat(".bak"); };
         auto written = platform::files::write_file_atomically(
             p,
             [](platform::files::OutputFile& file) {
                 const uint8_t byte = 'x';
                 return file.write_all({&byte, 1});
             },
             options);
         return !written;
     }},
};

TEST(HostilePaths, EveryReaderRefusesAFifoAndALinkToADevice) {
    const fs::path fifo = folder() / "pipe.mp4";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path zero = folder() / "zero.mp4";
    fs::create_symlink("/dev/zero", zero);

    for (const Reader& reader : kReaders) {
        for (const fs::path& path : {fifo, zero}) {
            SCOPED_TRACE(std::string(reader.name) + " on " + path.filename().string());
            EXPECT_TRUE(reader.refuses(path));
        }
    }
    // Nothing was put in place of either, and no backup or temporary file was left.
    struct stat info {};
    ASSERT_EQ(::lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_TRUE(fs::is_symlink(zero));
    EXPECT_EQ(fs::read_symlink(zero), "/dev/zero");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder()), fs::directory_iterator()), 2);
}

}  // namespace
}  // namespace tavel_app::media::import
