// libFuzzer target: a movie file read whole by the movie reader (read_box_report and the merge of its
// tracks), the bytes held in a memory file.
// For inputs of odd length the system reader cannot open the file (the box reader's tracks alone
// describe the movie); for the others it finds a video and a sound stream (the box reader's tracks
// complete the system's description).
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tavel_app/media/movie/movie_reader.h"

namespace {

using namespace tavel_app::media;

class FuzzSystem final : public info::SystemReader {
  public:
    explicit FuzzSystem(bool opens) : opens_(opens) {}

    std::expected<std::unique_ptr<info::SystemSource>, common::media_error::MediaError> open(
        const std::filesystem::path&) override {
        if (!opens_)
            return std::unexpected(common::media_error::MediaError::decode("FFmpeg: no reader"));
        return std::make_unique<Source>();
    }

  private:
    class Source final : public info::SystemSource {
      public:
        std::optional<info::Rational> duration() override { return info::Rational{10, 1}; }
        uint64_t stream_count() override { return 2; }
        std::optional<info::SystemStreamType> native_type(uint64_t index) override {
            info::SystemStreamType type;
            if (index == 0) {
                type.major = info::SystemStreamType::Major::Video;
                type.subtype = 0x34363248;  // "H264"
                type.frame_size = {{64, 48}};
                type.frame_rate = {{30, 1}};
            } else {
                type.major = info::SystemStreamType::Major::Audio;
                type.subtype = 0x1610;
                type.channels = 2;
                type.sample_rate = 48000;
            }
            return type;
        }
    };
    bool opens_;
};

int memory_file() {
    static const int fd = [] {
        int made = memfd_create("movie_reader_fuzz", MFD_CLOEXEC);
        if (made < 0)
            std::abort();
        return made;
    }();
    return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int fd = memory_file();
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        std::abort();
    const std::filesystem::path path = "/proc/self/fd/" + std::to_string(fd);
    const common::media_error::MediaLimits limits;
    FuzzSystem system(size % 2 == 0);
    (void)movie::read_movie(path, limits, size, info::ContainerKind::Mp4, system);
    return 0;
}
