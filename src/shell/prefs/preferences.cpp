/*
 * Turns the preferences into JSON text and back through one table of fields, each with its key,
 * reader, writer and check. Reading first collects all members of the object, then tries the known
 * keys one by one, so a bad value costs that setting alone, while text that is not a JSON object
 * is unreadable as a whole. Writing goes through the same table. Two further functions copy the
 * shell's part out of the full record and back into it.
 */
#include "shell/prefs/preferences.h"

#include <algorithm>
#include <functional>
#include <limits>

#include "json/parse.h"
#include "json/write.h"

namespace shell::prefs {
namespace {

using json::Value;

// One entry per field: its key, how it reads (false: the file is damaged) and how it writes.
struct Field {
    // A view, not a copy: the key must be a string that lasts as long as the table, as the
    // literals in fields() do.
    std::string_view key;
    std::function<bool(const Value&, Preferences&)> read;
    std::function<void(const Preferences&, json::Writer&)> write;
    // Whether the value read is one of the setting's choices; one that is not falls back alone.
    std::function<bool(const Preferences&)> allowed = [](const Preferences&) { return true; };
};

// Refuses a number too large for T instead of letting the cast wrap: 300 read as an 8-bit value
// gives nothing, not 44. Negative numbers and fractions are refused as well.
template <class T>
std::optional<T> unsigned_value(const Value& v) {
    if (!v.is_unsigned() || v.as_unsigned() > std::numeric_limits<T>::max())
        return std::nullopt;
    return static_cast<T>(v.as_unsigned());
}

Field flag(std::string_view key, bool Preferences::*member) {
    return {key,
            [member](const Value& v, Preferences& p) {
                if (!v.is_bool())
                    return false;
                p.*member = v.as_bool();
                return true;
            },
            [member](const Preferences& p, json::Writer& w) { w.boolean(p.*member); }};
}

// An unsigned setting. choices is how many values there are, counted from 0: with 4, a 3 is
// allowed and a 4 is not. The default of 0 means no such limit, and any number that fits T is
// taken.
template <class T>
Field whole(std::string_view key, T Preferences::*member, std::uint64_t choices = 0) {
    return {key,
            [member](const Value& v, Preferences& p) {
                auto n = unsigned_value<T>(v);
                if (!n)
                    return false;
                p.*member = *n;
                return true;
            },
            [member](const Preferences& p, json::Writer& w) { w.number(p.*member); },
            [member, choices](const Preferences& p) { return choices == 0 || std::uint64_t{p.*member} < choices; }};
}

// An enum stored as a word. The position in words is the enum's value, so the list must follow the
// order of the enumerators, which must count up from 0. For "appearance", "light" is read as 1.
template <class E, std::size_t N>
Field word(std::string_view key, E Preferences::*member, std::array<std::string_view, N> words) {
    return {key,
            [member, words](const Value& v, Preferences& p) {
                if (!v.is_string())
                    return false;
                for (std::size_t i = 0; i < N; ++i)
                    if (v.as_string() == words[i]) {
                        p.*member = static_cast<E>(i);
                        return true;
                    }
                return false;
            },
            [member, words](const Preferences& p, json::Writer& w) {
                // A value beyond the list is written as the last word rather than read outside the
                // array: with three words, 7 becomes index 2.
                w.string(words[std::min<std::size_t>(static_cast<std::size_t>(p.*member), N - 1)]);
            }};
}

// Takes exactly six slots, each null for an empty one or an array of three numbers from 0 to 255.
// On a bad slot the earlier ones have already been stored in p, so the caller must pass a copy it
// can throw away.
bool read_colors(const Value& v, Preferences& p) {
    if (!v.is_array() || v.as_array().size() != 6)
        return false;
    for (std::size_t i = 0; i < 6; ++i) {
        const Value& slot = v.as_array()[i];
        if (slot.is_null()) {
            p.recent_colors[i].reset();
            continue;
        }
        if (!slot.is_array() || slot.as_array().size() != 3)
            return false;
        std::uint8_t c[3];
        for (int k = 0; k < 3; ++k) {
            auto n = unsigned_value<std::uint8_t>(slot.as_array()[k]);
            if (!n)
                return false;
            c[k] = *n;
        }
        p.recent_colors[i] = Rgb{c[0], c[1], c[2]};
    }
    return true;
}

// Empty slots are written as null, not left out, because the reader insists on six entries and the
// position counts.
void write_colors(const Preferences& p, json::Writer& w) {
    w.begin_array();
    for (const auto& slot : p.recent_colors) {
        if (!slot) {
            w.null();
            continue;
        }
        w.begin_array();
        w.number(slot->red);
        w.number(slot->green);
        w.number(slot->blue);
        w.end_array();
    }
    w.end_array();
}

// Built once, at the first call. Its order is the order of the keys in the written text. A setting
// without an entry here is neither read nor saved.
const std::vector<Field>& fields() {
    static const std::vector<Field> table = {
        word("appearance", &Preferences::appearance, std::array<std::string_view, 3>{"system", "light", "dark"}),
        {"language",
         [](const Value& v, Preferences& p) {
             // Null is a real value here, meaning no chosen language, and differs from an unknown
             // code, which makes the key fall back.
             if (v.is_null()) {
                 p.language.reset();
                 return true;
             }
             if (!v.is_string())
                 return false;
             for (std::size_t i = 0; i < kLanguageCodes.size(); ++i)
                 if (v.as_string() == kLanguageCodes[i]) {
                     p.language = static_cast<std::uint8_t>(i);
                     return true;
                 }
             return false;
         },
         [](const Preferences& p, json::Writer& w) {
             // None is written as null, so it reads back as none. An index above 6 is written as
             // the code at 6.
             if (p.language)
                 w.string(kLanguageCodes[std::min<std::size_t>(*p.language, 6)]);
             else
                 w.null();
         }},
        word("on_launch", &Preferences::on_launch, std::array<std::string_view, 2>{"start_screen", "last_document"}),
        whole("recent_limit", &Preferences::recent_limit),
        flag("check_updates", &Preferences::check_updates),
        {"recent_colors", read_colors, write_colors},
        flag("advanced", &Preferences::advanced),
        flag("welcomed", &Preferences::welcomed),
        flag("reduce_motion", &Preferences::reduce_motion),
        flag("show_guides", &Preferences::show_guides),
        flag("snap", &Preferences::snap),
        flag("linked", &Preferences::linked),
        whole("transition", &Preferences::transition, kTransitionChoices),
        {"transition_seconds",
         [](const Value& v, Preferences& p) {
             if (!v.is_number())
                 return false;
             // The check above makes sure there is a number before the result is unwrapped.
             p.transition_seconds = *v.to_f64();
             return true;
         },
         [](const Preferences& p, json::Writer& w) { w.number(p.transition_seconds); },
         [](const Preferences& p) {
             // Zero is not a valid length, while the longest one itself is.
             return p.transition_seconds > 0 && p.transition_seconds <= kLongestTransitionSeconds;
         }},
        whole("sequence_preset", &Preferences::sequence_preset, kSequencePresetChoices),
        whole("export_preset", &Preferences::export_preset),
        flag("ripple_speed", &Preferences::ripple_speed),
        flag("backup_on_save", &Preferences::backup_on_save),
        whole("speech_language", &Preferences::speech_language, kSpeechLanguageChoices),
        whole("speech_quality", &Preferences::speech_quality, kSpeechQualityChoices),
    };
    return table;
}

// The upper limit for recent documents. A larger number is lowered to it and not treated as a bad
// value: 50 becomes 20, and 0 stays 0.
constexpr std::uint64_t kMostRecent = 20;

}  // namespace

ShellPreferences shell_view(const Preferences& p) {
    // The values are matched by position, so this order must be that of the members of
    // ShellPreferences.
    return {p.appearance, p.language,    p.on_launch, p.recent_limit,  p.check_updates,
            p.recent_colors, p.advanced, p.welcomed,  p.reduce_motion, p.show_guides};
}

Preferences with_shell_view(const Preferences& prefs, const ShellPreferences& v) {
    // Starting from a copy keeps the editor's settings. A new shell setting needs a line here and
    // an entry in shell_view; without both, a change made through the shell view is lost.
    Preferences out = prefs;
    out.appearance = v.appearance;
    out.language = v.language;
    out.on_launch = v.on_launch;
    out.recent_limit = v.recent_limit;
    out.check_updates = v.check_updates;
    out.recent_colors = v.recent_colors;
    out.advanced = v.advanced;
    out.welcomed = v.welcomed;
    out.reduce_motion = v.reduce_motion;
    out.show_guides = v.show_guides;
    return out;
}

PreferencesReading read_preferences_by_key(std::string_view bytes) {
    PreferencesReading reading;
    // Editors on some systems put a byte-order mark in front; it says nothing about the settings.
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    // Every member is read whole first: a text that is not JSON, or not an object, keeps nothing.
    json::Reader reader(bytes);
    auto kind = reader.peek();
    if (!kind || *kind != json::Kind::Object) {
        reading.readable = false;
        return reading;
    }
    // A list rather than a map, so that a key given twice is still there twice when the fields are
    // checked.
    std::vector<std::pair<std::string, Value>> members;
    std::vector<std::string> unusable;
    if (!reader.begin_object()) {
        reading.readable = false;
        return reading;
    }
    for (;;) {
        auto key = reader.next_key();
        if (!key) {
            reading.readable = false;
            return reading;
        }
        // No key, without an error, marks the end of the object.
        if (!*key)
            break;
        auto value = reader.read_value();
        if (!value) {
            // A well-formed value that cannot be held is a bad value of its key, nothing more.
            if (!reader.pass_over_value()) {
                reading.readable = false;
                return reading;
            }
            // The key is remembered, so the setting can be reported as fallen back and not taken
            // for one that was absent.
            unusable.push_back(std::move(**key));
            continue;
        }
        members.emplace_back(std::move(**key), std::move(*value));
    }
    if (!reader.finish()) {
        reading.readable = false;
        return reading;
    }
    // Each known key by itself: a value of the wrong form, or a key given twice (which of the two
    // was meant cannot be told), falls back to its default and takes nothing else with it.
    Preferences& prefs = reading.preferences;
    for (const auto& field : fields()) {
        const Value* found = nullptr;
        bool twice = false;
        for (const auto& [key, value] : members)
            if (key == field.key) {
                // The second match finds found already set, and further ones keep twice true.
                twice = found != nullptr;
                found = &value;
            }
        // False when a value of this key could not be held, even if the key also came with a good
        // one; the setting then falls back.
        const bool held = std::ranges::find(unusable, field.key) == unusable.end();
        // A key that is simply absent keeps its default and is not listed as fallen back.
        if (!found && held)
            continue;
        // Read into a copy, so a value that fails halfway or is not allowed leaves nothing behind.
        // The copy starts from prefs and so carries the fields accepted before.
        Preferences attempt = prefs;
        // The order of the tests matters: found is checked before it is followed, and allowed
        // looks at what read has just stored in the copy.
        if (!found || !held || twice || !field.read(*found, attempt) || !field.allowed(attempt)) {
            reading.fallen_back.emplace_back(field.key);
            continue;
        }
        prefs = attempt;
    }
    // Applied after the loop, so lowering the number does not add the key to fallen_back.
    prefs.recent_limit = std::min(prefs.recent_limit, kMostRecent);
    return reading;
}

// None only for text that is unreadable as a whole. Single bad settings are replaced by their
// defaults, and the caller is not told which.
std::optional<Preferences> parse_preferences(std::string_view bytes) {
    PreferencesReading reading = read_preferences_by_key(bytes);
    if (!reading.readable)
        return std::nullopt;
    return reading.preferences;
}

// Unreadable text gives the default preferences, so a caller that must tell the two apart needs
// parse_preferences.
Preferences read_preferences(std::string_view bytes) { return parse_preferences(bytes).value_or(Preferences{}); }

std::string write_preferences(const Preferences& prefs) {
    std::string out;
    json::Writer w(out, json::Style::Pretty);
    w.begin_object();
    // Every field in the table is written, defaults included. Keys the table does not know were
    // skipped when reading, so they are gone after the next save.
    for (const auto& field : fields()) {
        w.key(field.key);
        field.write(prefs, w);
    }
    w.end_object();
    return out;
}

}  // namespace shell::prefs
