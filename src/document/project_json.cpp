/*
 * Converts a project, its media items and their fingerprints to and from JSON. Reading goes
 * through tables that pair each key with a field and a reader, which read_record applies; writing
 * inserts the keys one by one, so the order of the insert calls is the order in the file. Keys
 * unknown to the project or media item are kept on reading and written back after the known ones.
 * The writers of media items and projects can fail, because a path may hold bytes that JSON text
 * cannot carry.
 */
#include "document/project_json.h"

#include <fmt/format.h>

#include "common/quote.h"
#include "document/frame_rate_text.h"
#include "document/sequence_json.h"
#include "document/time_json.h"

namespace document {
namespace {

// Writing indexes this table with the numeric value of MediaKind, so its order must follow the
// enumerators. Reading uses the same names.
constexpr std::array<std::string_view, 3> kMediaKindNames{"video", "audio", "image"};

ReadResult<std::filesystem::path> read_path(json::Value&& v) {
    auto text = read_string(std::move(v));
    if (!text)
        return std::unexpected(std::move(text.error()));
    return std::filesystem::path(std::move(*text));
}

// Gives 0 to 15, or -1 for anything else; 'a' and 'A' both give 10.
int hex_digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The path as JSON text; on Linux a path is bytes, and bytes that are not UTF-8 have no text form.
std::expected<json::Value, WriteError> path_value(const std::filesystem::path& path) {
    const std::string& bytes = path.native();
    // Checked here because the JSON writer copies bytes as they are, and a file with such a path
    // could not be read again. The message quotes the bytes in escaped form.
    if (!json::is_valid_utf8(bytes)) {
        return std::unexpected(
            WriteError{fmt::format("the path {} contains invalid characters", common::quote_debug(bytes))});
    }
    return json::Value(bytes);
}

}  // namespace

ReadResult<ContentHash> read_fingerprint_hash(const json::Value& value) {
    std::optional<std::string_view> text = value.if_string();
    if (!text)
        return std::unexpected(invalid_type(value, "a string"));
    // Starts as the length test and stays true only while each byte is ASCII. Length counts bytes,
    // so 62 digits and one two byte letter also make 64; refusing them here means that the loop
    // below can name a bad digit by its single byte.
    bool ascii = text->size() == 64;
    for (char c : *text)
        ascii = ascii && static_cast<unsigned char>(c) < 128;
    if (!ascii)
        return std::unexpected(ReadError{"hash must be 64 hex digits"});
    ContentHash hash{};
    // Two digits make one byte, the high half first: "AA" gives 10 * 16 + 10 = 170. The 64 bytes
    // checked above cover the indices up to 2 * 31 + 1 = 63.
    for (size_t i = 0; i < 32; ++i) {
        const int hi = hex_digit((*text)[2 * i]);
        const int lo = hex_digit((*text)[2 * i + 1]);
        if (hi < 0 || lo < 0) {
            // The high digit is looked at first, so the leftmost bad digit of the text is the one
            // named.
            const char bad = hi < 0 ? (*text)[2 * i] : (*text)[2 * i + 1];
            return std::unexpected(ReadError{
                fmt::format("invalid hex digit {}", common::quote_debug(std::string_view(&bad, 1)))});
        }
        hash[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return hash;
}

ReadResult<Fingerprint> read_fingerprint_json(json::Value&& value) {
    // The array form gives its values in this same order, so [12, -5, hash] means size 12 and
    // modified_ns -5. All three are required in either form.
    static constexpr std::array kFields{
        field<&Fingerprint::size, read_u64>("size", kRequired),
        field<&Fingerprint::modified_ns, read_i64>("modified_ns", kRequired),
        field<&Fingerprint::hash, read_fingerprint_hash>("hash", kRequired),
    };
    return read_record(std::move(value), "Fingerprint", kFields);
}

ReadResult<MediaItem> read_media_item_json(json::Value&& value) {
    // Without kRequired a missing key leaves the field at its default. Null is accepted only where
    // read_nullable wraps the reader: relative, rate and proxy.
    static constexpr std::array kFields{
        field<&MediaItem::id, read_u64>("id", kRequired),
        field<&MediaItem::name, read_string>("name", kRequired),
        field<&MediaItem::path, read_path>("path", kRequired),
        field<&MediaItem::relative, read_nullable<read_path>>("relative"),
        field<&MediaItem::fingerprint, read_fingerprint_json>("fingerprint"),
        field<&MediaItem::kind, read_named<MediaKind, kMediaKindNames>>("kind", kRequired),
        field<&MediaItem::duration, read_time_value>("duration"),
        field<&MediaItem::rate, read_nullable<read_frame_rate_value>>("rate"),
        field<&MediaItem::width, read_u32>("width"),
        field<&MediaItem::height, read_u32>("height"),
        field<&MediaItem::audio_channels, read_u32>("audio_channels"),
        field<&MediaItem::proxy, read_nullable<read_path>>("proxy"),
    };
    return read_record(std::move(value), "MediaItem", kFields);
}

ReadResult<Project> read_project_json(json::Value&& value) {
    static constexpr std::array kFields{
        field<&Project::media, read_shared_list<read_media_item_json>>("media", kRequired),
        field<&Project::sequences, read_shared_list<read_sequence_json>>("sequences", kRequired),
        field<&Project::next_id, read_u64>("next_id"),
    };
    return read_record(std::move(value), "Project", kFields);
}

json::Object write_fingerprint_json(const Fingerprint& f) {
    json::Object o;
    o.insert("size", f.size);
    o.insert("modified_ns", f.modified_ns);
    o.insert("hash", hash_to_hex(f.hash));
    return o;
}

std::expected<json::Object, WriteError> write_media_item_json(const MediaItem& item) {
    json::Object o;
    o.insert("id", item.id);
    o.insert("name", item.name);
    auto path = path_value(item.path);
    if (!path)
        return std::unexpected(std::move(path.error()));
    o.insert("path", std::move(*path));
    // Absent optional fields are left out, not written as null; reading treats both alike.
    if (item.relative) {
        auto relative = path_value(*item.relative);
        if (!relative)
            return std::unexpected(std::move(relative.error()));
        o.insert("relative", std::move(*relative));
    }
    o.insert("fingerprint", write_fingerprint_json(item.fingerprint));
    // The cast is in range only for a kind that has a name in kMediaKindNames.
    o.insert("kind", kMediaKindNames[static_cast<size_t>(item.kind)]);
    o.insert("duration", time_value(item.duration));
    if (item.rate)
        o.insert("rate", frame_rate_text(*item.rate));
    o.insert("width", item.width);
    o.insert("height", item.height);
    o.insert("audio_channels", item.audio_channels);
    if (item.proxy) {
        auto proxy = path_value(*item.proxy);
        if (!proxy)
            return std::unexpected(std::move(proxy.error()));
        o.insert("proxy", std::move(*proxy));
    }
    // Comes last so that kept keys follow the known ones, in the order in which they were read.
    write_kept_keys(item.extra, o);
    return o;
}

std::expected<json::Object, WriteError> write_project_json(const Project& project) {
    json::Object o;
    json::Array media;
    media.reserve(project.media->size());
    for (const Shared<MediaItem>& m : *project.media) {
        auto item = write_media_item_json(*m);
        // One path that cannot be written fails the whole project, and the objects built so far
        // are dropped, so a caller never receives a partial project.
        if (!item)
            return std::unexpected(std::move(item.error()));
        media.push_back(std::move(*item));
    }
    o.insert("media", std::move(media));
    json::Array sequences;
    sequences.reserve(project.sequences->size());
    for (const Shared<Sequence>& s : *project.sequences)
        sequences.push_back(write_sequence_json(*s));
    o.insert("sequences", std::move(sequences));
    o.insert("next_id", project.next_id);
    write_kept_keys(project.extra, o);
    return o;
}

}  // namespace document
