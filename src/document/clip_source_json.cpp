/*
 * Converts a clip's source between its JSON form and ClipSource. Reading settles the kind first,
 * from an object's "kind" member or an array's first element; the kind then picks the one key and
 * the reader for the data. Other members are held back on the way, since the kind may come after
 * them. Both directions use the same name table, so a written source reads back under the same
 * kind.
 */
#include "document/clip_source_json.h"

#include <optional>

namespace document {
namespace {

// The position is the Kind value: names become kinds and kinds become names by index alone, so
// this order must match the enum, and the enum the variant. "title" at index 3 is Kind::Title.
constexpr std::array<std::string_view, 5> kKindNames{"media", "sequence", "color", "title", "adjustment"};
// The key that holds each variant's data.
constexpr std::array<std::string_view, 4> kDataKeys{"media", "sequence", "color", "fields"};

// Only the count of four is checked here, not the range of the numbers; the first element that
// read_f32 refuses ends the read.
ReadResult<std::array<float, 4>> read_rgba(json::Value& value) {
    auto a = read_array(value);
    if (!a)
        return std::unexpected(std::move(a.error()));
    const json::Array& array = **a;
    if (array.size() != 4)
        return std::unexpected(invalid_length(array.size(), "an array of 4 numbers"));
    std::array<float, 4> rgba{};
    for (size_t i = 0; i < 4; ++i) {
        auto c = read_f32(array[i]);
        if (!c)
            return std::unexpected(std::move(c.error()));
        rgba[i] = *c;
    }
    return rgba;
}

}  // namespace

ReadResult<ClipSource::Kind> read_source_kind(const json::Value& value) {
    std::optional<std::string_view> name = value.if_string();
    if (!name)
        return std::unexpected(invalid_type(value, "a string"));
    for (size_t i = 0; i < kKindNames.size(); ++i) {
        if (kKindNames[i] == *name)
            return static_cast<ClipSource::Kind>(i);
    }
    return std::unexpected(unknown_variant(*name, kKindNames));
}

ReadResult<ClipSource> read_clip_source_json(json::Value&& value) {
    std::optional<ClipSource::Kind> kind;
    // Members other than "kind" wait here, because the data key is not known until the whole
    // object has been walked.
    std::vector<json::Object::Member> rest;
    json::Value array_value;
    bool from_array = false;
    if (json::Object* object = value.if_object()) {
        for (json::Object::Member& m : object->release_members()) {
            if (m.key == "kind") {
                auto k = read_source_kind(m.value);
                if (!k)
                    return std::unexpected(std::move(k.error()));
                kind = *k;
            } else {
                rest.push_back(std::move(m));
            }
        }
    } else if (json::Array* array = value.if_array()) {
        from_array = true;
        // An empty array leaves the kind unset and ends as a missing "kind" below.
        if (!array->empty()) {
            auto k = read_source_kind((*array)[0]);
            if (!k)
                return std::unexpected(std::move(k.error()));
            kind = *k;
        }
        if (array->size() > 2) {
            return std::unexpected(invalid_length(array->size(), "an array of a kind and its value"));
        }
        if (array->size() == 2)
            array_value = std::move((*array)[1]);
    } else {
        return std::unexpected(invalid_type(value, "a tagged source (an object with \"kind\")"));
    }
    if (!kind)
        return std::unexpected(missing_field("kind"));
    // Must come before the lookup: kDataKeys has four entries and Adjustment is index 4. Data
    // given along with it is ignored.
    if (*kind == ClipSource::Kind::Adjustment)
        return ClipSource::adjustment();

    const std::string_view key = kDataKeys[static_cast<size_t>(*kind)];
    json::Value* data = nullptr;
    if (from_array) {
        // Moving the element out left the array's length as it was, so the size still tells
        // whether a value was given: ["media"] alone ends as a missing "media".
        if (value.as_array().size() == 2)
            data = &array_value;
    } else {
        // The loop runs to the end, so the last member with the key counts. data points into rest,
        // which must not change from here on.
        for (json::Object::Member& m : rest) {
            if (m.key == key)
                data = &m.value;
        }
    }
    if (data == nullptr)
        return std::unexpected(missing_field(key));

    switch (*kind) {
        case ClipSource::Kind::Media:
        case ClipSource::Kind::Sequence: {
            auto id = read_u64(*data);
            if (!id)
                return std::unexpected(std::move(id.error()));
            return *kind == ClipSource::Kind::Media ? ClipSource::media(*id) : ClipSource::sequence(*id);
        }
        case ClipSource::Kind::Color: {
            auto rgba = read_rgba(*data);
            if (!rgba)
                return std::unexpected(std::move(rgba.error()));
            return ClipSource::color(*rgba);
        }
        case ClipSource::Kind::Title: {
            json::Object* fields = data->if_object();
            if (fields == nullptr)
                return std::unexpected(invalid_type(*data, "an object of title settings"));
            // A copy: the title keeps its settings as long as the clip lives, and storage moved
            // out of the parsed document would hold on to the parse's memory.
            return ClipSource::title(json::Object(*fields));
        }
        // Already returned above; named here so that the switch covers each Kind.
        case ClipSource::Kind::Adjustment:
            break;
    }
    return ClipSource::adjustment();
}

void write_source_kind(ClipSource::Kind kind, json::Object& out) {
    out.insert("kind", kKindNames[static_cast<size_t>(kind)]);
}

json::Object write_clip_source_json(const ClipSource& source) {
    json::Object o;
    write_source_kind(source.kind(), o);
    // An adjustment matches none of the branches and is written as its kind alone.
    if (const auto* m = source.as_media()) {
        o.insert("media", m->media);
    } else if (const auto* s = source.as_sequence()) {
        o.insert("sequence", s->sequence);
    } else if (const auto* c = source.as_color()) {
        o.insert("color", json::Array{c->color[0], c->color[1], c->color[2], c->color[3]});
    } else if (const auto* t = source.as_title()) {
        o.insert("fields", t->fields);
    }
    return o;
}

}  // namespace document
