#pragma once

#include <array>
#include <cstdint>
#include <variant>

#include "json/json.h"

namespace document {

// What a clip shows. Variants in this order (the index is the variant code).
struct ClipSource {
    // A media item of the project, by id.
    struct Media {
        uint64_t media;
        bool operator==(const Media&) const = default;
    };
    // Another sequence of the project, by id, shown nested.
    struct Sequence {
        uint64_t sequence;
        bool operator==(const Sequence&) const = default;
    };
    // A solid colour: red, green, blue, alpha, each 1.0 at full.
    struct Color {
        std::array<float, 4> color;
        bool operator==(const Color&) const = default;
    };
    // A title; its settings object is the stored truth, read through TitleSpec::from_json.
    struct Title {
        json::Object fields;
        bool operator==(const Title&) const = default;
    };
    // No material of its own.
    struct Adjustment {
        bool operator==(const Adjustment&) const = default;
    };

    enum class Kind : unsigned char { Media, Sequence, Color, Title, Adjustment };

    // The default is a media source with id 0.
    std::variant<Media, Sequence, Color, Title, Adjustment> value;

    static ClipSource media(uint64_t id) { return {Media{id}}; }
    static ClipSource sequence(uint64_t id) { return {Sequence{id}}; }
    static ClipSource color(std::array<float, 4> rgba) { return {Color{rgba}}; }
    static ClipSource title(json::Object fields) { return {Title{std::move(fields)}}; }
    static ClipSource adjustment() { return {Adjustment{}}; }

    Kind kind() const { return static_cast<Kind>(value.index()); }
    const Media* as_media() const { return std::get_if<Media>(&value); }
    const Sequence* as_sequence() const { return std::get_if<Sequence>(&value); }
    const Color* as_color() const { return std::get_if<Color>(&value); }
    const Title* as_title() const { return std::get_if<Title>(&value); }
    Title* as_title() { return std::get_if<Title>(&value); }

    bool operator==(const ClipSource&) const = default;
};

}  // namespace document
