// libFuzzer target: a movie file in memory read as the box reader reads one, the top-level boxes
// with every "moov" box walked into its tracks, then every box walked again as if each held
// children, which takes the walk's depth and count limits to their ends.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tavel_app/media/boxes/box_reader.h"
#include "tavel_app/media/boxes/mp4_track.h"
#include "tavel_app/media/boxes/testdata/box_bytes.h"

namespace {

using namespace tavel_app::media::boxes;

void read_top_level(testing::MemorySource& file, const MediaLimits& limits) {
    WalkContext context{limits};
    MovieBox movie;
    uint64_t position = 0;
    for (;;) {
        auto header = read_box_header(file, position, file.size());
        if (!header || !*header)
            return;
        const BoxHeader& box = **header;
        if (++context.boxes > limits.max_boxes)
            return;
        if (box.kind == tavel_app::media::info::fourcc("moov")) {
            movie.tracks.clear();
            if (!read_movie_box(file, box, context, movie))
                return;
        }
        position = box.body_offset + box.body_len;
    }
}

std::expected<void, MediaError> every_box(BoxSource& file, const BoxHeader& header, WalkContext& context,
                                          uint64_t depth) {
    if (header.body_len < 64) {
        if (auto body = read_box_body(file, header, context.limits.max_box_bytes); !body)
            return std::unexpected(body.error());
    }
    (void)walk_boxes(
        file, header.body_offset, header.body_len, context, depth + 1,
        [depth](BoxSource& f, const BoxHeader& h, WalkContext& c) { return every_box(f, h, c, depth + 1); });
    return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    testing::MemorySource file(std::vector<uint8_t>(data, data + size));
    const MediaLimits limits;
    read_top_level(file, limits);

    WalkContext context{limits};
    (void)walk_boxes(file, 0, file.size(), context, 0,
                     [](BoxSource& f, const BoxHeader& h, WalkContext& c) { return every_box(f, h, c, 0); });
    return 0;
}
