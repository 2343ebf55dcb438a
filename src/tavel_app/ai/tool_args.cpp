/*
 * Describes the arguments of the assistant's tools and reads them from JSON. Each record has one
 * table of fields, and both its JSON schema and its reader walk that table, so the two cannot list
 * different fields. read_tool_args is the way in: it checks the size, then read_record matches the
 * members or elements to the table and read_field stores each value through a member pointer.
 * Failures travel up as text and become a ToolError at the end. The macros at both ends tie a
 * record to its table and to the templates.
 */
#include "tavel_app/ai/tool_args.h"

#include <fmt/format.h>

#include <array>
#include <limits>
#include <span>
#include <string_view>
#include <variant>

#include "json/write.h"

namespace tavel_app::ai {
namespace {

// The Opt kinds also take null and are stored in std::optional members. Flag and Count may be left
// out of a call as well, but have plain members and refuse null.
enum class FieldKind : std::uint8_t { Id, OptId, Number, OptNumber, Count, Flag, OptFlag, Text, OptText, IdList };

// One field of a record: the table both the schema and the reader are made from.
template <class R>
struct Field {
    std::string_view name;
    FieldKind kind;
    bool required;
    std::string_view description;
    // The kind decides which alternative read_field asks for, so the two must match: Number needs
    // a double member and OptNumber an optional one. A mismatch compiles, and std::get then throws
    // std::bad_variant_access when the field is read.
    std::variant<std::uint64_t R::*, std::optional<std::uint64_t> R::*, double R::*, std::optional<double> R::*,
                 std::int32_t R::*, bool R::*, std::optional<bool> R::*, std::string R::*,
                 std::optional<std::string> R::*, std::vector<std::uint64_t> R::*>
        member;
};

// Declared without a body, so using a record that has no table fails to compile.
template <class R>
struct RecordInfo;

// Written by hand because the macro would make an array with no elements, which C++ does not
// allow.
template <>
struct RecordInfo<NoArgs> {
    static constexpr std::string_view name = "NoArgs";
    static std::span<const Field<NoArgs>> fields() { return {}; }
};

// The preprocessor splits the braced rows at their commas, and __VA_ARGS__ puts them back
// together. The table is a local static, so the span returned stays valid after the call. #R makes
// the type's name the one shown in error messages.
#define ZVP_RECORD(R, ...)                                                \
    template <>                                                           \
    struct RecordInfo<R> {                                                \
        static constexpr std::string_view name = #R;                      \
        static std::span<const Field<R>> fields() {                       \
            static const Field<R> table[] = {__VA_ARGS__};                \
            return table;                                                 \
        }                                                                 \
    };

// The order of rows matters: arguments may also come as an array and are then matched by place, so
// ["Intro", 2.5] sets name and at. Required fields stand before the others in each table, which
// lets a short array leave out the tail. Ranges and named choices given in a description are only
// text for the caller; neither the schema nor read_field checks them.
ZVP_RECORD(MarkerArgs,
           {"name", FieldKind::Text, true, "The marker's name.", &MarkerArgs::name},
           {"at", FieldKind::OptNumber, false, "Where, in seconds from the start of the sequence. Default: the playhead.",
            &MarkerArgs::at})
ZVP_RECORD(SplitArgs,
           {"at", FieldKind::Number, true, "Where to cut, in seconds from the start of the sequence.", &SplitArgs::at},
           {"clip", FieldKind::OptId, false,
            "The clip id from list_clips; leave out to cut every unlocked track at that time.", &SplitArgs::clip})
ZVP_RECORD(TrimArgs, {"clip", FieldKind::Id, true, "The clip id from list_clips.", &TrimArgs::clip},
           {"start", FieldKind::OptNumber, false,
            "The new start in seconds of the sequence (shows less or more of the beginning).", &TrimArgs::start},
           {"end", FieldKind::OptNumber, false, "The new end in seconds of the sequence.", &TrimArgs::end},
           {"ripple", FieldKind::Flag, false, "Move the later clips along so no gap opens or closes. Default false.",
            &TrimArgs::ripple})
ZVP_RECORD(MoveArgs,
           {"clip", FieldKind::Id, true, "The clip id from list_clips (its linked sound or picture moves with it).",
            &MoveArgs::clip},
           {"start", FieldKind::Number, true, "The new start in seconds of the sequence.", &MoveArgs::start},
           {"tracks", FieldKind::Count, false,
            "Tracks up (positive) or down (negative) among tracks of the same kind. Default 0.", &MoveArgs::tracks})
ZVP_RECORD(DeleteArgs,
           {"clips", FieldKind::IdList, true, "Clip ids from list_clips (linked clips are deleted too).",
            &DeleteArgs::clips},
           {"close_gap", FieldKind::OptFlag, false, "Close the gap they leave. Default true.", &DeleteArgs::close_gap})
ZVP_RECORD(TransitionArgs,
           {"at", FieldKind::Number, true,
            "The cut it goes on, in seconds (the nearest cut within 2 seconds is used).", &TransitionArgs::at},
           {"kind", FieldKind::OptText, false,
            "cross_dissolve (default), dip_to_black, dip_to_white, wipe, slide, push, iris, zoom, or crossfade for "
            "sound.",
            &TransitionArgs::kind},
           {"duration", FieldKind::OptNumber, false, "Seconds, 0.1 to 5. Default 1.", &TransitionArgs::duration})
ZVP_RECORD(VolumeArgs, {"clip", FieldKind::Id, true, "The clip id from list_clips (a sound clip).", &VolumeArgs::clip},
           {"db", FieldKind::Number, true, "Volume in dB, -60 to 12 (0 leaves it as recorded).", &VolumeArgs::db})
ZVP_RECORD(TitleArgs,
           {"text", FieldKind::Text, true, "The text; line breaks as \\n. At most 500 characters.", &TitleArgs::text},
           {"at", FieldKind::OptNumber, false, "Start in seconds. Default: the playhead.", &TitleArgs::at},
           {"duration", FieldKind::OptNumber, false, "Seconds on screen, 0.5 to 60. Default 4.", &TitleArgs::duration},
           {"style", FieldKind::OptText, false, "headline (default), lower_third, credits or subscribe.",
            &TitleArgs::style})
ZVP_RECORD(CaptionsArgs, {"srt", FieldKind::Text, true,
                          "The captions as SubRip (SRT) text, at most 60 000 characters.", &CaptionsArgs::srt})
ZVP_RECORD(ExportArgs,
           {"preset", FieldKind::OptText, false,
            "youtube_1080p (default), youtube_4k, instagram_feed, vertical, tiktok, same, small, web_small, "
            "master_4k, prores, transparent or audio.",
            &ExportArgs::preset},
           {"captions", FieldKind::Flag, false, "Burn the captions into the picture. Default false.",
            &ExportArgs::captions})
#undef ZVP_RECORD

bool is_optional(FieldKind k) {
    return k == FieldKind::OptId || k == FieldKind::OptNumber || k == FieldKind::OptFlag || k == FieldKind::OptText;
}

// For "integer" this gives "integer" alone, or ["integer", "null"] when optional, matching
// read_field, which takes null for the Opt kinds.
json::Value type_of(std::string_view base, bool optional) {
    if (!optional)
        return base;
    return json::Array{json::Value(base), json::Value("null")};
}

// Writes the part of a property's schema that depends on its kind. What is allowed here has to
// stay in step with what read_field accepts, or a caller that follows the schema would be turned
// down.
void add_type_members(json::Object& o, FieldKind k) {
    const bool opt = is_optional(k);
    switch (k) {
        case FieldKind::Id:
        case FieldKind::OptId:
            o.insert("type", type_of("integer", opt));
            o.insert("format", "uint64");
            // Agrees with read_id, which refuses signed values.
            o.insert("minimum", 0);
            break;
        case FieldKind::Number:
        case FieldKind::OptNumber:
            o.insert("type", type_of("number", opt));
            o.insert("format", "double");
            break;
        case FieldKind::Count:
            o.insert("type", "integer");
            o.insert("format", "int32");
            break;
        case FieldKind::Flag:
        case FieldKind::OptFlag:
            o.insert("type", type_of("boolean", opt));
            break;
        case FieldKind::Text:
        case FieldKind::OptText:
            o.insert("type", type_of("string", opt));
            break;
        case FieldKind::IdList: {
            o.insert("type", "array");
            json::Object items;
            // The elements get the schema of a required id, so null is not allowed inside the
            // list; read_id refuses it too.
            add_type_members(items, FieldKind::Id);
            o.insert("items", std::move(items));
            break;
        }
    }
}

// The default shown in the schema for a field left out. The reader never assigns it: an absent
// field keeps what R{} gave it, so the record's initial values have to agree with these. For the
// Opt kinds it is null, even where the description names an effective default, as close_gap does
// with true.
json::Value absent_value(FieldKind k) {
    if (k == FieldKind::Flag)
        return false;
    if (k == FieldKind::Count)
        return 0;
    return nullptr;
}

template <class R>
json::Value schema_of() {
    json::Object doc;
    doc.insert("type", "object");
    // The counterpart of read_record's refusal of unknown names.
    doc.insert("additionalProperties", false);
    for (const Field<R>& f : RecordInfo<R>::fields()) {
        json::Object prop;
        add_type_members(prop, f.kind);
        prop.insert("description", f.description);
        if (!f.required)
            prop.insert("default", absent_value(f.kind));
        // The two containers are made when the first field needs them. NoArgs therefore gets
        // neither "properties" nor "required", and ExportArgs, with no required field, gets only
        // "properties".
        if (!doc.contains("properties"))
            doc.insert("properties", json::Object{});
        doc.find("properties")->as_object().insert(std::string(f.name), std::move(prop));
        if (f.required) {
            if (!doc.contains("required"))
                doc.insert("required", json::Array{});
            doc.find("required")->as_array().emplace_back(f.name);
        }
    }
    return doc;
}

// Names a refused value for an error message: 3 becomes integer `3`, and the text a becomes string
// "a" with JSON quoting. Arrays and objects are named by kind alone, so their contents don't swell
// the message.
std::string shown(const json::Value& v) {
    switch (v.kind()) {
        case json::Kind::Null:
            return "null";
        case json::Kind::Bool:
            return fmt::format("boolean `{}`", v.as_bool());
        case json::Kind::Unsigned:
            return fmt::format("integer `{}`", v.as_unsigned());
        case json::Kind::Signed:
            return fmt::format("integer `{}`", v.as_signed());
        case json::Kind::Double: {
            std::string digits;
            json::write_double(v.as_double(), digits);
            return fmt::format("floating point `{}`", digits);
        }
        case json::Kind::String: {
            std::string quoted;
            json::write_string(v.as_string(), quoted);
            return "string " + quoted;
        }
        case json::Kind::Array:
            return "sequence";
        case json::Kind::Object:
            return "map";
    }
    return {};
}

std::string invalid_type(const json::Value& v, std::string_view expected) {
    return fmt::format("invalid type: {}, expected {}", shown(v), expected);
}

// Only a value held as unsigned is an id. A signed one such as -1 is the right type with a wrong
// value, so it reads "invalid value: integer `-1`, expected u64"; anything else, such as a string,
// is an "invalid type".
std::expected<std::uint64_t, std::string> read_id(const json::Value& v) {
    if (v.is_unsigned())
        return v.as_unsigned();
    if (v.is_signed())
        return std::unexpected(fmt::format("invalid value: {}, expected u64", shown(v)));
    return std::unexpected(invalid_type(v, "u64"));
}

// Checks one value against its field's kind and stores it in the record. Each case tests the JSON
// type before it touches the member, so a refused value leaves that member as it was.
template <class R>
std::expected<void, std::string> read_field(const Field<R>& f, const json::Value& v, R& out) {
    using std::unexpected;
    // Null for any other kind goes on to the switch and fails there as a wrong type.
    if (is_optional(f.kind) && v.is_null())
        return {};  // the member keeps its absent value
    switch (f.kind) {
        case FieldKind::Id:
        case FieldKind::OptId: {
            auto id = read_id(v);
            if (!id)
                return unexpected(id.error());
            if (f.kind == FieldKind::Id)
                out.*std::get<std::uint64_t R::*>(f.member) = *id;
            else
                out.*std::get<std::optional<std::uint64_t> R::*>(f.member) = *id;
            return {};
        }
        case FieldKind::Number:
        case FieldKind::OptNumber: {
            auto n = v.to_f64();
            if (!n)
                return unexpected(invalid_type(v, "f64"));
            if (f.kind == FieldKind::Number)
                out.*std::get<double R::*>(f.member) = *n;
            else
                out.*std::get<std::optional<double> R::*>(f.member) = *n;
            return {};
        }
        case FieldKind::Count: {
            // Tested apart from the range so that the message tells a wrong type from a number
            // that is too large.
            if (!v.is_integer())
                return unexpected(invalid_type(v, "i32"));
            auto n = v.to_i64();
            // Checked in 64 bits before the cast narrows the number: 3000000000 is above
            // 2147483647 and is refused rather than wrapped. An empty n means that the integer did
            // not fit 64 signed bits either.
            if (!n || *n < std::numeric_limits<std::int32_t>::min() || *n > std::numeric_limits<std::int32_t>::max())
                return unexpected(fmt::format("invalid value: {}, expected i32", shown(v)));
            out.*std::get<std::int32_t R::*>(f.member) = static_cast<std::int32_t>(*n);
            return {};
        }
        case FieldKind::Flag:
        case FieldKind::OptFlag:
            if (!v.is_bool())
                return unexpected(invalid_type(v, "a boolean"));
            if (f.kind == FieldKind::Flag)
                out.*std::get<bool R::*>(f.member) = v.as_bool();
            else
                out.*std::get<std::optional<bool> R::*>(f.member) = v.as_bool();
            return {};
        case FieldKind::Text:
        case FieldKind::OptText:
            if (!v.is_string())
                return unexpected(invalid_type(v, "a string"));
            if (f.kind == FieldKind::Text)
                (out.*std::get<std::string R::*>(f.member)).assign(v.as_string());
            else
                out.*std::get<std::optional<std::string> R::*>(f.member) = std::string(v.as_string());
            return {};
        case FieldKind::IdList: {
            const json::Array* items = v.if_array();
            if (!items)
                return unexpected(invalid_type(v, "a sequence"));
            // Filled on the side and moved in at the end, so a bad id halfway leaves no partial
            // list in the record. An empty array is accepted and gives an empty list, even for a
            // required field.
            std::vector<std::uint64_t> ids;
            ids.reserve(items->size());
            for (const json::Value& item : *items) {
                auto id = read_id(item);
                if (!id)
                    return unexpected(id.error());
                ids.push_back(*id);
            }
            out.*std::get<std::vector<std::uint64_t> R::*>(f.member) = std::move(ids);
            return {};
        }
    }
    return {};
}

// The wording follows the count: "expected `srt`" for one field, "expected `at` or `clip`" for
// two, and "expected one of `clip`, `start`, `end`, `ripple`" for more.
template <class R>
std::string field_list(std::span<const Field<R>> fields) {
    if (fields.empty())
        return "there are no fields";
    std::string out = "expected ";
    if (fields.size() == 2)
        return fmt::format("expected `{}` or `{}`", fields[0].name, fields[1].name);
    if (fields.size() > 2)
        out += "one of ";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i)
            out += ", ";
        out += fmt::format("`{}`", fields[i].name);
    }
    return out;
}

// Reads the record into `out`, which starts as R{}.
template <class R>
std::expected<void, std::string> read_record(const json::Value& args, R& out) {
    using std::unexpected;
    // Takes an object matched by name or an array matched by place. On failure `out` may already
    // hold the fields read so far, so the caller must not use it.
    const auto fields = RecordInfo<R>::fields();
    if (const json::Object* obj = args.if_object()) {
        // The fields met, by their place in the table: a record has far fewer than 64.
        std::uint64_t met = 0;
        for (const auto& m : *obj) {
            // The table's size stands for "not found", since no index reaches it.
            std::size_t found = fields.size();
            for (std::size_t i = 0; i < fields.size(); ++i)
                if (fields[i].name == m.key)
                    found = i;
            if (found == fields.size())
                return unexpected(fmt::format("unknown field `{}`, {}", m.key, field_list(fields)));
            met |= std::uint64_t{1} << found;
            if (auto ok = read_field(fields[found], m.value, out); !ok)
                return unexpected(ok.error());
        }
        // Runs after all members are read, so an unknown name or a bad value is reported before a
        // missing field. A required field counts as met once its name was seen and its value was
        // read.
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (fields[i].required && (met & (std::uint64_t{1} << i)) == 0)
                return unexpected(fmt::format("missing field `{}`", fields[i].name));
        return {};
    }
    if (const json::Array* items = args.if_array()) {
        // Refused before any element is stored. For NoArgs this leaves the empty array as the only
        // one accepted.
        if (items->size() > fields.size())
            return unexpected(fmt::format("invalid length {}, expected fewer elements in array", items->size()));
        for (std::size_t i = 0; i < fields.size(); ++i) {
            // The array has run out. For SplitArgs, [2.5] ends here at clip and succeeds, while []
            // fails at at with "invalid length 0, expected struct SplitArgs with 2 elements".
            // Stopping at the first optional field is enough only because no required field
            // follows one in the tables.
            if (i >= items->size()) {
                if (fields[i].required)
                    return unexpected(fmt::format("invalid length {}, expected struct {} with {} element{}",
                                                  items->size(), RecordInfo<R>::name, fields.size(),
                                                  fields.size() == 1 ? "" : "s"));
                break;
            }
            if (auto ok = read_field(fields[i], (*items)[i], out); !ok)
                return unexpected(ok.error());
        }
        return {};
    }
    return unexpected(invalid_type(args, fmt::format("struct {}", RecordInfo<R>::name)));
}

}  // namespace

// Writes the whole text just to count its bytes, so the cost grows with the value;
// compact_size_within tries an estimate first.
std::size_t compact_size(const json::Value& value) { return json::to_text(value).size(); }

namespace {

// Takes from `budget` the most bytes the compact text of `value` can take: a text at six bytes a
// byte once escaped, a number at its longest form. False when the budget runs out or the value
// nests deeper than `depth`, which the caller then settles by writing the text out.
bool fits_at_most(const json::Value& value, std::size_t& budget, int depth) {
    // Subtracts only what is there, because an unsigned budget that went below zero would wrap to
    // a huge number.
    auto take = [&budget](std::size_t n) {
        if (n > budget)
            return false;
        budget -= n;
        return true;
    };
    constexpr std::size_t kLongestNumber = 24;  // -2.2250738585072014e-308
    switch (value.kind()) {
        case json::Kind::Array: {
            const json::Array& items = value.as_array();
            // Two brackets and a comma for each item, one comma more than is written. The depth
            // test also bounds the recursion.
            if (depth == 0 || !take(2 + items.size()))
                return false;
            for (const json::Value& item : items)
                if (!fits_at_most(item, budget, depth - 1))
                    return false;
            return true;
        }
        case json::Kind::Object: {
            const json::Object& members = value.as_object();
            // Two braces, then a colon and a comma for each member.
            if (depth == 0 || !take(2 + 2 * members.size()))
                return false;
            for (const auto& m : members)
                if (!take(2 + 6 * m.key.size()) || !fits_at_most(m.value, budget, depth - 1))
                    return false;
            return true;
        }
        case json::Kind::String:
            return take(2 + 6 * value.as_string().size());
        case json::Kind::Unsigned:
        case json::Kind::Signed:
        case json::Kind::Double:
            return take(kLongestNumber);
        case json::Kind::Null:
        case json::Kind::Bool:
            break;
    }
    // Five bytes hold "false", the longest of null, true and false.
    return take(5);
}

}  // namespace

// A true estimate settles the question without writing the text; a false one proves nothing and
// leads to the exact count. With a limit of 100, a plain 20-letter string is estimated at 2 + 6 *
// 20 = 122 bytes and fails, but its text takes 22 and is accepted. A size equal to the limit still
// fits.
bool compact_size_within(const json::Value& value, std::size_t limit) {
    std::size_t budget = limit;
    return fits_at_most(value, budget, 32) || compact_size(value) <= limit;
}

template <class R>
std::expected<R, ToolError> read_tool_args(const json::Value& args) {
    // Captions carry a whole subtitle text in one field, so they have a limit of their own.
    const std::size_t limit = std::is_same_v<R, CaptionsArgs> ? kCaptionsArgsLimit : kArgsLimit;
    // Both arms are lvalues, so the arguments are read in place rather than copied.
    static const json::Value kNoArguments{json::Object{}};
    // Read in place in the answer, the one object returned, so that it is not moved on the way out.
    std::expected<R, ToolError> result{std::in_place};
    // Size comes first, so arguments over the limit are never copied into a record. Null then
    // counts as an empty object: ExportArgs accepts it, while SplitArgs answers "missing field
    // `at`". On either failure the error replaces the record held in result, so a partly filled
    // one is never returned.
    if (!compact_size_within(args, limit))
        result = std::unexpected(
            ToolError{ToolErrorCode::TooLarge, fmt::format("The arguments are larger than {} bytes.", limit)});
    else if (auto read = read_record<R>(args.is_null() ? kNoArguments : args, *result); !read)
        result = std::unexpected(ToolError{ToolErrorCode::InvalidArguments, "Invalid arguments: " + read.error()});
    return result;
}

// Defines the record's json_schema and instantiates its reader here, since the template's body is
// visible only in this source file. A new record needs a line below as well as its table above;
// without it, calls from other sources would not link.
#define ZVP_RECORD_OPS(R)                                        \
    json::Value R::json_schema() { return schema_of<R>(); }      \
    template std::expected<R, ToolError> read_tool_args<R>(const json::Value&);
ZVP_RECORD_OPS(NoArgs)
ZVP_RECORD_OPS(MarkerArgs)
ZVP_RECORD_OPS(SplitArgs)
ZVP_RECORD_OPS(TrimArgs)
ZVP_RECORD_OPS(MoveArgs)
ZVP_RECORD_OPS(DeleteArgs)
ZVP_RECORD_OPS(TransitionArgs)
ZVP_RECORD_OPS(VolumeArgs)
ZVP_RECORD_OPS(TitleArgs)
ZVP_RECORD_OPS(CaptionsArgs)
ZVP_RECORD_OPS(ExportArgs)
#undef ZVP_RECORD_OPS

}  // namespace tavel_app::ai
