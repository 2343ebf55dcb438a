/*
 * Turns the boxes inside a "moov" box into the movie's timescale and duration and a list of tracks
 * with their sample tables. read_movie_box walks the children, read_movie_child starts a track for
 * each "trak", and read_track_child goes down through the containers until read_leaf loads a known
 * leaf and picks its parser. One WalkContext passes through these walks, so their boxes share one
 * count, while the depth grows by one per level. Boxes are taken in file order, and "stsd" is read
 * by the handler found so far, so "hdlr" has to come before it.
 */
#include "tavel_app/media/boxes/mp4_track.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace tavel_app::media::boxes {

// Unwraps an expected value into `var`, or returns its error from the enclosing function.
#define BOX_TRY(var, expr)                            \
    auto var##_result = (expr);                       \
    if (!var##_result)                                \
        return std::unexpected(var##_result.error()); \
    auto var = std::move(*var##_result)
// A single statement, so it can stand under an if without braces. BOX_TRY can't be wrapped like
// this, because it declares `var` in the caller's scope.
#define BOX_CHECK(expr)                              \
    do {                                             \
        if (auto checked = (expr); !checked)         \
            return std::unexpected(checked.error()); \
    } while (false)

namespace {

using info::fourcc;

using Status = std::expected<void, MediaError>;

constexpr uint64_t kMaxSampleEntryChildren = 64;

MediaError cut_short() {
    return MediaError::damaged("a box is cut short");
}

// Version 1 stores the two dates and the duration in 64 bits, any other version in 32, hence the
// skip of 16 or 8 bytes. The movie is written only once both values are read.
Status read_mvhd(MovieBox& movie, BoxSource& file, const BoxHeader& header, const MediaLimits& limits) {
    BOX_TRY(body, read_box_body(file, header, limits.max_box_bytes));
    BoxCursor c(body);
    BOX_TRY(version, c.read_u8());
    BOX_CHECK(c.skip(3));
    if (version == 1) {
        BOX_CHECK(c.skip(16));
        BOX_TRY(timescale, c.read_u32());
        BOX_TRY(duration, c.read_u64());
        movie.timescale = timescale;
        movie.duration = duration;
    } else {
        BOX_CHECK(c.skip(8));
        BOX_TRY(timescale, c.read_u32());
        BOX_TRY(duration, c.read_u32());
        movie.timescale = timescale;
        movie.duration = duration;
    }
    return {};
}

Status read_tkhd(Mp4Track& track, std::span<const uint8_t> body) {
    BoxCursor c(body);
    BOX_TRY(version, c.read_u8());
    BOX_CHECK(c.skip(2));
    BOX_TRY(last_flags, c.read_u8());
    track.enabled = (last_flags & 1) != 0;
    BOX_CHECK(c.skip(version == 1 ? 16 : 8));
    BOX_TRY(track_id, c.read_u32());
    track.track_id = track_id;
    // Four reserved bytes and the duration, which takes 8 bytes in version 1 and 4 otherwise.
    BOX_CHECK(c.skip(version == 1 ? 12 : 8));
    BOX_CHECK(c.skip(16));
    for (uint32_t& value : track.matrix) {
        BOX_TRY(entry, c.read_u32());
        value = entry;
    }
    return {};
}

Status read_mdhd(Mp4Track& track, std::span<const uint8_t> body) {
    BoxCursor c(body);
    BOX_TRY(version, c.read_u8());
    BOX_CHECK(c.skip(3));
    if (version == 1) {
        BOX_CHECK(c.skip(16));
        BOX_TRY(timescale, c.read_u32());
        BOX_TRY(duration, c.read_u64());
        track.timescale = timescale;
        track.duration = duration;
    } else {
        BOX_CHECK(c.skip(8));
        BOX_TRY(timescale, c.read_u32());
        BOX_TRY(duration, c.read_u32());
        track.timescale = timescale;
        track.duration = duration;
    }
    BOX_TRY(packed, c.read_u16());
    // Below 0x400 the value is an old Macintosh language code, not three packed letters.
    if (packed != 0 && packed != 0x7FFF && packed >= 0x400) {
        // Each letter is five bits, its distance from 0x60: 0x15C7 splits into 5, 14 and 7, which
        // gives "eng". The first needs no mask, because the top bit lands on 0x20, which 0x60 sets
        // anyway.
        const char letters[3] = {static_cast<char>((packed >> 10) | 0x60),
                                 static_cast<char>(((packed >> 5) & 0x1F) | 0x60),
                                 static_cast<char>((packed & 0x1F) | 0x60)};
        // Five bits can hold 0 and 27 to 31, which are no letters. Such a code, like "und" for
        // undetermined, leaves the track's language as it was.
        bool all_lower = true;
        for (char ch : letters)
            all_lower = all_lower && ch >= 'a' && ch <= 'z';
        std::string text(letters, 3);
        if (all_lower && text != "und")
            track.language = std::move(text);
    }
    return {};
}

// The component type is at byte 4 and the handler at byte 8. read_stsd chooses the entry layout by
// this handler, so a wrong one would misread the entry.
Status read_hdlr(Mp4Track& track, std::span<const uint8_t> body) {
    if (body.size() < 8)
        return std::unexpected(cut_short());
    BoxCursor c(body);
    BOX_CHECK(c.skip(4));
    BOX_TRY(component, c.read_fourcc());
    BOX_TRY(handler, c.read_fourcc());
    // QuickTime puts a data handler reference ("dhlr", subtype "alis" or "url ") in "minf" after
    // the media handler; it says where the data lives, not what kind of track this is.
    if (component == fourcc("dhlr"))
        return {};
    track.handler = handler;
    return {};
}

// Keeps the media time of the first entry that isn't an empty edit. Without such an entry the
// track's value stays as it was.
Status read_elst(Mp4Track& track, std::span<const uint8_t> body, const MediaLimits& limits) {
    BoxCursor c(body);
    BOX_TRY(version, c.read_u8());
    BOX_CHECK(c.skip(3));
    // Duration, media time and a 4-byte rate: 8 + 8 + 4 = 20 bytes in version 1, otherwise 4 + 4 +
    // 4 = 12.
    BOX_TRY(count, read_table_count(c, version == 1 ? 20 : 12, limits.max_samples));
    for (uint64_t i = 0; i < count; ++i) {
        int64_t media_time = 0;
        if (version == 1) {
            BOX_CHECK(c.skip(8));
            BOX_TRY(raw, c.read_u64());
            media_time = static_cast<int64_t>(raw);
        } else {
            BOX_CHECK(c.skip(4));
            BOX_TRY(raw, c.read_u32());
            // The sign has to be taken at 32 bits: 0xFFFFFFFF becomes -1, an empty edit, where
            // plain widening would give 4294967295 and pass for a real start.
            media_time = static_cast<int32_t>(raw);
        }
        BOX_CHECK(c.skip(4));
        if (media_time >= 0) {
            track.edit_media_time = media_time;
            break;
        }
    }
    return {};
}

// Reads a table of `count` entries of `entry_size` bytes; each entry is read by `read_entry`.
template <typename T, typename ReadEntry>
std::expected<std::vector<T>, MediaError> read_table(std::span<const uint8_t> body, uint64_t entry_size,
                                                     const MediaLimits& limits, ReadEntry read_entry) {
    BoxCursor c(body);
    BOX_CHECK(c.skip(4));
    // Checked against the limit and the bytes left before the reserve, so a false count can't ask
    // for memory the body doesn't back. This holds only while entry_size matches what read_entry
    // consumes.
    BOX_TRY(count, read_table_count(c, entry_size, limits.max_samples));
    std::vector<T> entries;
    entries.reserve(static_cast<size_t>(count));
    for (uint64_t i = 0; i < count; ++i) {
        BOX_TRY(entry, read_entry(c));
        entries.push_back(entry);
    }
    return entries;
}

std::expected<TimeToSample, MediaError> read_stts_entry(BoxCursor& c) {
    BOX_TRY(count, c.read_u32());
    BOX_TRY(delta, c.read_u32());
    return TimeToSample{count, delta};
}

std::expected<CompositionOffset, MediaError> read_ctts_entry(BoxCursor& c) {
    BOX_TRY(count, c.read_u32());
    BOX_TRY(offset, c.read_u32());
    return CompositionOffset{count, offset};
}

std::expected<SampleToChunk, MediaError> read_stsc_entry(BoxCursor& c) {
    BOX_TRY(first, c.read_u32());
    BOX_TRY(per_chunk, c.read_u32());
    BOX_CHECK(c.skip(4));  // the sample description index
    return SampleToChunk{first, per_chunk};
}

std::expected<uint32_t, MediaError> read_u32_entry(BoxCursor& c) {
    return c.read_u32();
}

// Widened to 64 bits so that "stco" and "co64" fill the same vector of chunk offsets.
std::expected<uint64_t, MediaError> read_stco_entry(BoxCursor& c) {
    BOX_TRY(offset, c.read_u32());
    return uint64_t{offset};
}

std::expected<uint64_t, MediaError> read_co64_entry(BoxCursor& c) {
    return c.read_u64();
}

// A common size other than 0 holds for every sample and no table follows. The count then has no
// bytes to be checked against, so max_samples is its only bound. A common size of 0 means one size
// per sample.
Status read_stsz(Mp4Track& track, std::span<const uint8_t> body, const MediaLimits& limits) {
    BoxCursor c(body);
    BOX_CHECK(c.skip(4));
    BOX_TRY(common_size, c.read_u32());
    track.sample_size = common_size;
    if (common_size != 0) {
        BOX_TRY(count, c.read_u32());
        track.sample_count = count;
        if (count > limits.max_samples)
            return std::unexpected(MediaError::limit("too many samples"));
        return {};
    }
    BOX_TRY(count, read_table_count(c, 4, limits.max_samples));
    track.sample_count = static_cast<uint32_t>(count);
    std::vector<uint32_t> sizes;
    sizes.reserve(static_cast<size_t>(count));
    for (uint64_t i = 0; i < count; ++i) {
        BOX_TRY(size, c.read_u32());
        sizes.push_back(size);
    }
    track.sample_sizes = std::move(sizes);
    return {};
}

// Reads the boxes after an entry's fixed fields. A tail under 8 bytes, an impossible size or
// reaching kMaxSampleEntryChildren ends the list without an error, but a "pasp" or code point
// "colr" too short for its fields fails.
Status read_sample_entry_children(Mp4Track& track, BoxCursor& entry) {
    for (uint64_t looked = 0; looked < kMaxSampleEntryChildren; ++looked) {
        if (entry.remaining() < 8)
            return {};
        // Taken before the header is read, because the size includes those 8 bytes: with 20 left,
        // a size of 20 fits and leaves a body of 12.
        const uint64_t left = entry.remaining();
        BOX_TRY(size, entry.read_u32());
        BOX_TRY(kind, entry.read_fourcc());
        if (size < 8 || size > left)
            return {};
        // Moves the entry past the whole child at once, so an early continue or unread bytes can't
        // misplace the next one.
        BOX_TRY(child, entry.take(size - 8));
        if (kind == fourcc("pasp")) {
            BOX_TRY(h, child.read_u32());
            BOX_TRY(v, child.read_u32());
            if (h >= 1 && h <= 999 && v >= 1 && v <= 999)
                track.pixel_aspect = info::PixelAspect{h, v};
        } else if (kind == fourcc("colr")) {
            BOX_TRY(colour_type, child.read_fourcc());
            const bool nclx = colour_type == fourcc("nclx");
            if (!nclx && colour_type != fourcc("nclc"))
                continue;
            BOX_TRY(primaries, child.read_u16());
            BOX_TRY(transfer, child.read_u16());
            BOX_TRY(matrix, child.read_u16());
            info::ColourInfo colour;
            colour.primaries = info::primaries_from_code_point(primaries);
            colour.transfer = info::transfer_from_code_point(transfer);
            colour.matrix = info::matrix_from_code_point(matrix);
            // Only "nclx" has the range byte, whose top bit means full range. If the body ends
            // before it, the code points are still kept.
            if (nclx && child.remaining() >= 1)
                colour.full_range = (*child.read_u8() & 0x80) != 0;
            track.colour = colour;
        }
    }
    return {};
}

// Starts after the code and 8 bytes that read_stsd consumed. The fields add up to 16 + 2 + 2 + 46
// + 2 + 2 = 70 bytes; a wrong skip would make the children start in the wrong place.
Status read_visual_entry(Mp4Track& track, BoxCursor& c) {
    BOX_CHECK(c.skip(16));
    BOX_TRY(width, c.read_u16());
    BOX_TRY(height, c.read_u16());
    BOX_CHECK(c.skip(46));
    BOX_TRY(depth, c.read_u16());
    BOX_CHECK(c.skip(2));
    track.width = width;
    track.height = height;
    track.depth = depth;
    return read_sample_entry_children(track, c);
}

// The base fields take 20 bytes; version 1 adds 16 and version 2 adds 36, which must be passed
// before the children can be read.
Status read_sound_entry(Mp4Track& track, BoxCursor& c) {
    BOX_TRY(version, c.read_u16());
    BOX_CHECK(c.skip(6));
    BOX_TRY(channels16, c.read_u16());
    BOX_CHECK(c.skip(6));
    BOX_TRY(fixed_rate, c.read_u32());
    uint32_t channels = channels16;
    // The rate is 16.16 fixed point: 0xBB800000 >> 16 is 48000. Version 2 replaces it with a
    // double.
    uint32_t rate = fixed_rate >> 16;
    if (version == 1) {
        BOX_CHECK(c.skip(16));
    } else if (version == 2) {
        BOX_CHECK(c.skip(4));
        BOX_TRY(rate_bits, c.read_u64());
        BOX_TRY(channels32, c.read_u32());
        BOX_CHECK(c.skip(20));
        channels = channels32;
        const double exact = std::bit_cast<double>(rate_bits);
        // isnormal turns away NaN, infinity and zero, and the bounds keep the cast defined, since
        // a double outside uint32_t's range can't be converted. 44100.5 becomes 44100, a refused
        // rate 0.
        rate = std::isnormal(exact) && exact > 0.0 && exact < 10'000'000.0 ? static_cast<uint32_t>(exact) : 0;
    }
    track.channels = channels;
    track.sample_rate = rate;
    return read_sample_entry_children(track, c);
}

Status read_timecode_entry(Mp4Track& track, BoxCursor& c) {
    BOX_CHECK(c.skip(4));
    BOX_TRY(flags, c.read_u32());
    BOX_TRY(time_scale, c.read_u32());
    BOX_TRY(frame_duration, c.read_u32());
    BOX_TRY(frames, c.read_u8());
    track.timecode = TimecodeDescription{time_scale, frame_duration, frames, (flags & 1) != 0};
    return {};
}

// Reads the first description only. A count of 0 is no error and leaves the track's sample entry
// as it was.
Status read_stsd(Mp4Track& track, std::span<const uint8_t> body) {
    if (body.size() < 8)
        return std::unexpected(cut_short());
    BoxCursor head(body);
    BOX_CHECK(head.skip(4));
    BOX_TRY(entries, head.read_u32());
    if (entries == 0)
        return {};
    if (body.size() < 12)
        return std::unexpected(cut_short());
    BOX_TRY(entry_size, head.read_u32());
    // The size covers its own 4 bytes, the code and 8 more, so 16 is the least. In a body of 100
    // bytes, 88 follow the size field: 92 just fits, 93 is refused. The check for 12 bytes above
    // keeps the subtraction from wrapping.
    if (entry_size < 16 || entry_size - 4 > body.size() - 12) {
        return std::unexpected(MediaError::damaged("a sample description has an impossible size"));
    }
    BoxCursor c(body.subspan(12, entry_size - 4));
    BOX_TRY(code, c.read_fourcc());
    track.sample_entry = code;
    BOX_CHECK(c.skip(8));
    if (track.handler == fourcc("vide"))
        return read_visual_entry(track, c);
    if (track.handler == fourcc("soun"))
        return read_sound_entry(track, c);
    if (track.handler == fourcc("tmcd"))
        return read_timecode_entry(track, c);
    return {};
}

Status read_leaf(TrackState& state, BoxSource& file, const BoxHeader& header) {
    Mp4Track& track = state.track;
    const MediaLimits& limits = state.limits;
    const FourCc kind = header.kind;
    // Decided before the body is read, so an unknown box costs no memory and can't fail on
    // max_box_bytes, however large it is.
    const bool known = kind == fourcc("tkhd") || kind == fourcc("mdhd") || kind == fourcc("hdlr") ||
                       kind == fourcc("elst") || kind == fourcc("stts") || kind == fourcc("ctts") ||
                       kind == fourcc("stsc") || kind == fourcc("stss") || kind == fourcc("stco") ||
                       kind == fourcc("co64") || kind == fourcc("stsz") || kind == fourcc("stsd");
    if (!known)
        return {};
    BOX_TRY(body, read_box_body(file, header, limits.max_box_bytes));
    const std::span<const uint8_t> bytes(body);
    if (kind == fourcc("tkhd"))
        return read_tkhd(track, bytes);
    if (kind == fourcc("mdhd"))
        return read_mdhd(track, bytes);
    if (kind == fourcc("hdlr"))
        return read_hdlr(track, bytes);
    if (kind == fourcc("elst"))
        return read_elst(track, bytes, limits);
    if (kind == fourcc("stsz"))
        return read_stsz(track, bytes, limits);
    if (kind == fourcc("stsd"))
        return read_stsd(track, bytes);
    // A table replaces the one before it, so the last box of a kind wins, and "stco" and "co64"
    // replace each other. The track changes only once the whole table is read.
    if (kind == fourcc("stts")) {
        BOX_TRY(table, read_table<TimeToSample>(bytes, 8, limits, read_stts_entry));
        track.time_to_sample = std::move(table);
    } else if (kind == fourcc("ctts")) {
        BOX_TRY(table, read_table<CompositionOffset>(bytes, 8, limits, read_ctts_entry));
        track.composition_offsets = std::move(table);
    } else if (kind == fourcc("stsc")) {
        BOX_TRY(table, read_table<SampleToChunk>(bytes, 12, limits, read_stsc_entry));
        track.sample_to_chunk = std::move(table);
    } else if (kind == fourcc("stss")) {
        BOX_TRY(table, read_table<uint32_t>(bytes, 4, limits, read_u32_entry));
        track.sync_samples = std::move(table);
    } else if (kind == fourcc("stco")) {
        BOX_TRY(table, read_table<uint64_t>(bytes, 4, limits, read_stco_entry));
        track.chunk_offsets = std::move(table);
    } else if (kind == fourcc("co64")) {
        BOX_TRY(table, read_table<uint64_t>(bytes, 8, limits, read_co64_entry));
        track.chunk_offsets = std::move(table);
    }
    return {};
}

}  // namespace

// Goes down a level for a container and leaves the rest to read_leaf. The parent's kind isn't
// checked. In the usual nesting the children of "trak" are at depth 2, of "mdia" at 3, of "minf"
// at 4 and of "stbl" at 5; walk_boxes refuses levels beyond max_depth, which bounds the recursion.
std::expected<void, MediaError> read_track_child(TrackState& state, BoxSource& file, const BoxHeader& header,
                                                 WalkContext& context) {
    const FourCc kind = header.kind;
    if (kind == fourcc("edts") || kind == fourcc("mdia") || kind == fourcc("minf") ||
        kind == fourcc("stbl")) {
        TrackState inner{state.limits, state.track, state.depth + 1};
        return walk_boxes(file, header.body_offset, header.body_len, context, inner.depth,
                          [&inner](BoxSource& f, const BoxHeader& h, WalkContext& ctx) {
                              return read_track_child(inner, f, h, ctx);
                          });
    }
    return read_leaf(state, file, header);
}

std::expected<void, MediaError> read_movie_child(MovieBox& movie, BoxSource& file, const BoxHeader& header,
                                                 WalkContext& context) {
    const MediaLimits& limits = context.limits;
    if (header.kind == fourcc("mvex")) {
        movie.fragmented = true;
    } else if (header.kind == fourcc("mvhd")) {
        return read_mvhd(movie, file, header, limits);
    } else if (header.kind == fourcc("trak")) {
        if (movie.tracks.size() >= limits.max_streams)
            return std::unexpected(MediaError::limit("too many tracks"));
        Mp4Track track;
        TrackState state{limits, track, 2};
        BOX_CHECK(walk_boxes(file, header.body_offset, header.body_len, context, 2,
                             [&state](BoxSource& f, const BoxHeader& h, WalkContext& ctx) {
                                 return read_track_child(state, f, h, ctx);
                             }));
        // Reached only when the whole "trak" was read, so a damaged track never enters the list,
        // while the ones before it stay.
        movie.tracks.push_back(std::move(track));
    }
    return {};
}

// Adds to `movie` without clearing it: tracks from an earlier call stay and count toward
// max_streams. After an error, what was read before it remains. The depth is 1 because the top
// level is 0.
std::expected<void, MediaError> read_movie_box(BoxSource& file, const BoxHeader& moov, WalkContext& context,
                                               MovieBox& movie) {
    return walk_boxes(file, moov.body_offset, moov.body_len, context, 1,
                      [&movie](BoxSource& f, const BoxHeader& h, WalkContext& ctx) {
                          return read_movie_child(movie, f, h, ctx);
                      });
}

}  // namespace tavel_app::media::boxes

#undef BOX_TRY
#undef BOX_CHECK
