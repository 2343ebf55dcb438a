#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "json/json.h"

namespace document {

enum class TitleAlign : uint8_t { left, center, right };
enum class TitleMotion : uint8_t { none, fade, rise, from_left, zoom, typewriter };

// The typed view of a title clip's settings object. The object itself is the stored truth: a spec
// is made from it whenever one is needed and merged back after a change.
struct TitleSpec {
    // Red, green, blue, alpha, each 0..1.
    using Color = std::array<float, 4>;

    // Lines separated by line feeds; at most 2000 characters.
    std::string text;
    // Not blank, at most 200 characters.
    std::string font = "Helvetica Neue";
    double size = 96.0;  // pixels, 4..1000
    bool bold = true;
    bool italic = false;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    TitleAlign align = TitleAlign::center;
    double tracking = 0.0;  // -500..2000
    // Position as fractions of the frame's width and height, -1..2.
    double x = 0.5;
    double y = 0.5;
    bool shadow = true;
    double outline = 0.0;  // stroke width in pixels, 0..50
    Color outline_color{0.0f, 0.0f, 0.0f, 1.0f};
    bool boxed = false;
    Color box_color{0.0f, 0.0f, 0.0f, 0.6f};
    TitleMotion enter = TitleMotion::fade;
    TitleMotion exit = TitleMotion::fade;
    // Length of the enter and of the exit motion, 0..10 s.
    double motion_seconds = 0.5;
    // The ready-made style the title was made from ("credits"); empty when none; at most 64
    // characters. Stored under the key "template".
    std::string template_;
    // A rolling credit list.
    bool roll = false;
    // Keys of the settings object that this program does not know, kept in their order.
    json::Object extra;

    // Never fails: a missing or refused setting takes its default (the others are kept), and the
    // result is clamped.
    static TitleSpec from_json(const json::Object& fields);
    // Pulls every number into its range (a non-finite one becomes its default), cuts text and
    // template, and replaces a blank or overlong font by the default.
    void clamp();
    // The settings object of these title settings ("template" only when set), then the kept keys. Does not
    // clamp; a non-finite number is written as null.
    json::Object to_json() const;
    // Merges to_json into a stored settings object: present keys take the new value in place,
    // absent ones are appended, keys the written object lacks stay.
    void merge_into(json::Object& fields) const;

    bool operator==(const TitleSpec&) const = default;
};

TitleSpec default_title_spec();

}  // namespace document
