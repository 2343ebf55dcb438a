/*
 * Converts projects, media items and fingerprints between their structs and JSON. Reading goes
 * through read_record, which matches keys against a field table and calls a lambda with the
 * field's index; the first error ends the whole read. Unknown keys of projects and media items are
 * collected on reading and written back after the known fields. Writing can fail only on a path
 * that is not valid UTF-8, and that failure travels from the media item up to the project.
 */
#include "tavel_app/document/project_json.h"

#include <fmt/format.h>

#include "common/quote.h"
#include "tavel_app/document/frame_rate_text.h"
#include "tavel_app/document/sequence_json.h"
#include "tavel_app/document/time_json.h"

namespace tavel_app::document {
namespace {

// The order has to match the values of MediaKind: reading casts the index of the name to the enum,
// and writing uses the enum as an index. "audio" is index 1 in both directions.
constexpr std::array<std::string_view, 3> kMediaKindNames{"video", "audio", "image"};

// Moves a read value into its field, or passes the error on and leaves the field as it was. The
// two types may differ, as when a path is stored in an optional path.
template <class T, class U>
ReadResult<void> assign(T& field, ReadResult<U>&& result) {
    if (!result)
        return std::unexpected(std::move(result.error()));
    field = std::move(*result);
    return {};
}

ReadResult<std::filesystem::path> read_path(json::Value&& v) {
    auto text = read_string(std::move(v));
    if (!text)
        return std::unexpected(std::move(text.error()));
    // The text is taken over as it is; the path is neither made absolute nor looked up on disk.
    return std::filesystem::path(std::move(*text));
}

ReadResult<void> read_optional_path(std::optional<std::filesystem::path>& field, json::Value&& v) {
    // Null means the same as a missing key. Writing leaves an empty path out, so a null read here
    // does not come back as null.
    if (v.is_null()) {
        field.reset();
        return {};
    }
    return assign(field, read_path(std::move(v)));
}

// The digit's value from 0 to 15 in either letter case, or -1 for any other character.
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
    // Checked here so that a bad path is reported with its bytes quoted, rather than stored as a
    // string that is not valid JSON text.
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
    // Length counts bytes, so 64 bytes are required. Refusing bytes from 128 up ensures that the
    // digit error below quotes a whole character, never one piece of a UTF-8 sequence.
    bool ascii = text->size() == 64;
    for (char c : *text)
        ascii = ascii && static_cast<unsigned char>(c) < 128;
    if (!ascii)
        return std::unexpected(ReadError{"hash must be 64 hex digits"});
    ContentHash hash{};
    for (size_t i = 0; i < 32; ++i) {
        const int hi = hex_digit((*text)[2 * i]);
        const int lo = hex_digit((*text)[2 * i + 1]);
        if (hi < 0 || lo < 0) {
            // When both characters of a pair are wrong, the first one is reported.
            const char bad = hi < 0 ? (*text)[2 * i] : (*text)[2 * i + 1];
            return std::unexpected(ReadError{
                fmt::format("invalid hex digit {}", common::quote_debug(std::string_view(&bad, 1)))});
        }
        // Two digits make one byte, high digit first: "1f" gives 1 * 16 + 15 = 31.
        hash[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return hash;
}

ReadResult<Fingerprint> read_fingerprint_json(json::Value&& value) {
    // The position in this table is the index used in the switch below and also the place in the
    // array form, so the two must change together.
    static constexpr std::array<Field, 3> kFields{{{"size", true}, {"modified_ns", true}, {"hash", true}}};
    Fingerprint f;
    auto read = [&](size_t i, json::Value&& v) -> ReadResult<void> {
        switch (i) {
            case 0:
                return assign(f.size, read_u64(v));
            case 1:
                return assign(f.modified_ns, read_i64(v));
            default:
                return assign(f.hash, read_fingerprint_hash(v));
        }
    };
    // The array form is allowed: [size, modified_ns, hash], with exactly three elements because
    // all fields are required. No set_aside is passed, so unknown keys of a fingerprint are
    // dropped and not written back.
    auto present = read_record(std::move(value), {"Fingerprint", true}, kFields, read);
    if (!present)
        return std::unexpected(std::move(present.error()));
    return f;
}

ReadResult<MediaItem> read_media_item_json(json::Value&& value) {
    // The indexes are the case numbers of the switch below, with "proxy" as the default case; a
    // new field needs both changed. Optional fields that are missing keep the value a fresh
    // MediaItem has.
    static constexpr std::array<Field, 12> kFields{{{"id", true},
                                                    {"name", true},
                                                    {"path", true},
                                                    {"relative", false},
                                                    {"fingerprint", false},
                                                    {"kind", true},
                                                    {"duration", false},
                                                    {"rate", false},
                                                    {"width", false},
                                                    {"height", false},
                                                    {"audio_channels", false},
                                                    {"proxy", false}}};
    MediaItem item;
    std::vector<json::Object::Member> kept;
    auto read = [&](size_t i, json::Value&& v) -> ReadResult<void> {
        switch (i) {
            case 0:
                return assign(item.id, read_u64(v));
            case 1:
                return assign(item.name, read_string(std::move(v)));
            case 2:
                return assign(item.path, read_path(std::move(v)));
            case 3:
                return read_optional_path(item.relative, std::move(v));
            case 4:
                return assign(item.fingerprint, read_fingerprint_json(std::move(v)));
            case 5:
                return assign(item.kind, read_enum<MediaKind>(v, kMediaKindNames));
            case 6:
                return assign(item.duration, read_time_field(&v, "duration"));
            case 7: {
                // Null clears the rate, just as a missing key leaves it unset. Any other value
                // must be a string that parse_frame_rate accepts, and its error text becomes the
                // read error.
                if (v.is_null()) {
                    item.rate.reset();
                    return {};
                }
                std::optional<std::string_view> text = v.if_string();
                if (!text)
                    return std::unexpected(invalid_type(v, "a string"));
                auto rate = parse_frame_rate(*text);
                if (!rate)
                    return std::unexpected(ReadError{std::move(rate.error())});
                item.rate = *rate;
                return {};
            }
            case 8:
                return assign(item.width, read_u32(v));
            case 9:
                return assign(item.height, read_u32(v));
            case 10:
                return assign(item.audio_channels, read_u32(v));
            default:
                return read_optional_path(item.proxy, std::move(v));
        }
    };
    // Receives the members whose keys are not in the table, in the order they were read, so that
    // they survive a round trip through this program.
    auto keep = [&](json::Object::Member&& m) { kept.push_back(std::move(m)); };
    // The false refuses the array form: a media item must be a JSON object.
    auto present = read_record(std::move(value), {"MediaItem", false}, kFields, read, keep);
    if (!present)
        return std::unexpected(std::move(present.error()));
    item.extra = json::collect_kept_keys(std::move(kept));
    return item;
}

ReadResult<Project> read_project_json(json::Value&& value) {
    static constexpr std::array<Field, 3> kFields{{{"media", true}, {"sequences", true}, {"next_id", false}}};
    Project project;
    std::vector<json::Object::Member> kept;
    auto read = [&](size_t i, json::Value&& v) -> ReadResult<void> {
        // Handled first because the other two fields are both arrays and share the array check
        // that follows.
        if (i == 2)
            return assign(project.next_id, read_u64(v));
        auto a = read_array(v);
        if (!a)
            return std::unexpected(std::move(a.error()));
        if (i == 0) {
            std::vector<Shared<MediaItem>> media;
            media.reserve((*a)->size());
            for (json::Value& e : **a) {
                // Checked before the element is moved, so the error can still describe the value
                // that was found.
                if (!e.is_object())
                    return std::unexpected(invalid_type(e, "MediaItem"));
                auto item = read_media_item_json(std::move(e));
                if (!item)
                    return std::unexpected(std::move(item.error()));
                media.emplace_back(std::move(*item));
            }
            // Assigned only once all elements have been read; a bad element ends the read before
            // the list is built.
            project.media = SharedList<MediaItem>(std::move(media));
            return {};
        }
        // Reached for index 1, the sequences. They follow the same steps as the media list, with
        // their own record reader.
        std::vector<Shared<Sequence>> sequences;
        sequences.reserve((*a)->size());
        for (json::Value& e : **a) {
            if (!e.is_object())
                return std::unexpected(invalid_type(e, "Sequence"));
            auto s = read_sequence_json(std::move(e));
            if (!s)
                return std::unexpected(std::move(s.error()));
            sequences.emplace_back(std::move(*s));
        }
        project.sequences = SharedList<Sequence>(std::move(sequences));
        return {};
    };
    auto keep = [&](json::Object::Member&& m) { kept.push_back(std::move(m)); };
    auto present = read_record(std::move(value), {"Project", false}, kFields, read, keep);
    if (!present)
        return std::unexpected(std::move(present.error()));
    // Done only after a successful read, when all unknown members of the project have been
    // collected.
    project.extra = json::collect_kept_keys(std::move(kept));
    return project;
}

// Returns a plain object, not an expected: two integers and a hash in hex always have a JSON form.
json::Object write_fingerprint_json(const Fingerprint& f) {
    json::Object o;
    o.insert("size", f.size);
    o.insert("modified_ns", f.modified_ns);
    o.insert("hash", hash_to_hex(f.hash));
    return o;
}

// Inserts the known fields in the order of the reader's table. Empty optionals are left out rather
// than written as null, while width, height and audio_channels are written even when they are 0.
std::expected<json::Object, WriteError> write_media_item_json(const MediaItem& item) {
    json::Object o;
    o.insert("id", item.id);
    o.insert("name", item.name);
    auto path = path_value(item.path);
    if (!path)
        return std::unexpected(std::move(path.error()));
    o.insert("path", std::move(*path));
    if (item.relative) {
        auto relative = path_value(*item.relative);
        if (!relative)
            return std::unexpected(std::move(relative.error()));
        o.insert("relative", std::move(*relative));
    }
    o.insert("fingerprint", write_fingerprint_json(item.fingerprint));
    // The enum value is used as an index without a check, so it has to be one of the three named
    // kinds.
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
    // Follows the known fields, so keys this program does not know are carried along with the
    // item.
    write_kept_keys(item.extra, o);
    return o;
}

std::expected<json::Object, WriteError> write_project_json(const Project& project) {
    json::Object o;
    json::Array media;
    media.reserve(project.media->size());
    for (const Shared<MediaItem>& m : *project.media) {
        auto item = write_media_item_json(*m);
        // One media item that cannot be written fails the whole project; no partial object is
        // returned.
        if (!item)
            return std::unexpected(std::move(item.error()));
        media.push_back(std::move(*item));
    }
    o.insert("media", std::move(media));
    json::Array sequences;
    sequences.reserve(project.sequences->size());
    // Needs no error check, since writing a sequence has no failure result.
    for (const Shared<Sequence>& s : *project.sequences)
        sequences.push_back(write_sequence_json(*s));
    o.insert("sequences", std::move(sequences));
    // Written even when it is 0, although the reader accepts a project without it.
    o.insert("next_id", project.next_id);
    write_kept_keys(project.extra, o);
    return o;
}

}  // namespace tavel_app::document
