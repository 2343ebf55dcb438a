#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "text/fonts/face.h"
#include "text/fonts/font_instance.h"
#include "text/model/text_model.h"

namespace text::fonts {

enum class SlantKind : uint8_t { Normal, Italic, Oblique, ObliqueWithAngle };

// One face of the collection as the system's font configuration lists it. A variable face carries
// the ranges its axes reach.
struct CollectionFont {
    std::string file;
    uint32_t face_index = 0;
    uint64_t family_id = 0;
    uint64_t position = 0;  // in its family's font list
    float width = 1;        // ratio of normal
    float width_max = 1;
    SlantKind slant = SlantKind::Normal;
    float slant_max = 0;  // fontconfig slant reached by a variable face (100 italic)
    float oblique_angle = 0;
    float weight = 400;
    float weight_max = 400;
    bool variable = false;
    void* charset = nullptr;  // FcCharSet, owned by the collection
};

struct FontFamily {
    std::string name;
    std::vector<CollectionFont> fonts;
    uint64_t default_font = 0;
};

// How the collection proposes to reach the requested attributes with one face.
struct FontSynthesis {
    std::optional<float> wdth;
    std::optional<float> wght;
    std::optional<float> slnt;
    bool ital = false;
    bool embolden = false;
    int8_t skew = 0;  // whole degrees
};

struct MatchedFont {
    const CollectionFont* font = nullptr;
    uint64_t data_id = 0;
    FontSynthesis synthesis;
    uint32_t glyph_count = 0;
};

// Generic families: an index 0..12 into the collection's generic lists.
enum GenericFamily : uint8_t {
    kSerif = 0,
    kSansSerif = 1,
    kMonospace = 2,
    kCursive = 3,
    kFantasy = 4,
    kSystemUi = 5,
    kEmoji = 10,
    kMath = 11,
    kFangSong = 12,
};
inline constexpr uint8_t kGenericCount = 13;

struct FamilyRef {
    enum Kind : uint8_t { Name = 0, Id = 1, Generic = 2, End = 3 };
    Kind kind = End;
    std::string name{};
    uint64_t id = 0;
    uint8_t generic = 0;

    static FamilyRef named(std::string n) { return {Name, std::move(n), 0, 0}; }
    static FamilyRef generic_list(uint8_t g) { return {Generic, {}, 0, g}; }
};

struct RequestAttributes {
    float width = 1;
    bool italic = false;
    float weight = 400;
};
RequestAttributes request_attributes(const model::TextStyle& style);

struct CharFallbackKey {
    std::optional<std::string> locale;
    uint32_t code_point = 0;
    uint16_t weight = 0;
    uint8_t emoji = 0;
    uint8_t slant = 0;
    bool operator==(const CharFallbackKey&) const = default;
};

struct StyleKey {
    std::string family;
    uint16_t weight = 0;
    uint16_t width = 0;
    uint8_t slant = 0;
    bool operator==(const StyleKey&) const = default;
};

// Identity of an instance: the face, its synthesis and every variation setting it was made at.
struct InstanceKey {
    uint64_t font_data_id = 0;
    uint32_t face_index = 0;
    bool embolden = false;
    uint16_t variation_weight = 0;
    bool skewed = false;
    std::vector<std::pair<uint32_t, uint32_t>> settings;  // tag and value bits
    bool operator==(const InstanceKey&) const = default;
};

struct KeyHash {
    size_t operator()(const CharFallbackKey& k) const;
    size_t operator()(const StyleKey& k) const;
    size_t operator()(const InstanceKey& k) const;
};

// The font state of one compositor: the system collection, the loaded files and the caches of
// instances, styles and fallback characters. Used by one thread at a time; caches never evict and
// an answer of no font is cached like a found one.
class FontContext {
  public:
    FontContext(const FontContext&) = delete;
    FontContext& operator=(const FontContext&) = delete;
    ~FontContext();

    const std::vector<FontFamily>& families() const { return families_; }
    std::optional<uint64_t> family_id(std::string_view name) const;
    std::vector<uint64_t> generic_list(uint8_t generic) const;
    const FontFamily* family(uint64_t id) const { return id < families_.size() ? &families_[id] : nullptr; }

    // Per family in order: its best match for the attributes, the fonts equal to it in width, slant
    // and weight, then the family's default font when not among them.
    std::vector<MatchedFont> query(std::span<const uint64_t> family_ids,
                                   const RequestAttributes& attributes) const;
    bool covers(const MatchedFont& font, char32_t code_point) const;
    // The system's fallback families for a script (ISO 15924, as four letters) and a locale that
    // parsed as a language tag: every family, those made for the language first. Asked of the
    // configuration once per language.
    const std::vector<uint64_t>& fallback_families(std::string_view script,
                                                   const std::optional<std::string>& locale) const;
    // The fonts the query yields over the fallback families of (script, locale) followed by those
    // of ("Hani", no locale), once per language pair and attributes.
    const std::vector<MatchedFont>& fallback_fonts(std::string_view script, const std::optional<std::string>& locale,
                                                   const RequestAttributes& attributes) const;
    // The configuration's own match for one character, whatever its script: the first font that
    // covers it among the families sorted for it.
    std::optional<MatchedFont> charset_match(char32_t code_point, const std::optional<std::string>& locale,
                                             const RequestAttributes& attributes) const;

    // Whether any face of the collection covers the code point. The configuration is read once
    // per process, so its answer is too: the union of every face's character set, by blocks of
    // 256 code points, made on first use and kept for the process; a character no font has then
    // costs no search at all.
    bool any_font_covers(char32_t code_point) const;

    std::shared_ptr<const FontData> font_data(const CollectionFont& font);
    uint64_t data_id(const CollectionFont& font);

    std::unordered_map<InstanceKey, FontRef, KeyHash> instances;
    std::unordered_map<StyleKey, FontRef, KeyHash> styles;
    std::unordered_map<CharFallbackKey, FontRef, KeyHash> char_fallbacks;

  private:
    friend std::unique_ptr<FontContext> load_system_font_collection();
    FontContext() = default;

    std::vector<std::string> substituted_families(std::string_view name) const;
    std::vector<uint64_t> sorted_families(const std::string& language, std::optional<char32_t> code_point) const;
    static std::string fallback_language(std::string_view script, const std::optional<std::string>& locale);

    void* config_ = nullptr;  // FcConfig
    std::string generic_start_;
    std::optional<uint64_t> generic_families_[kGenericCount];
    // Caches of answers that depend only on the configuration, read at creation.
    mutable std::unordered_map<std::string, std::optional<uint64_t>> substitutes_;
    mutable std::unordered_map<std::string, std::vector<uint64_t>> fallback_lists_;
    mutable std::unordered_map<std::string, std::vector<MatchedFont>> fallback_queries_;
    std::vector<FontFamily> families_;
    std::unordered_map<std::string, uint64_t> names_;  // every family name, lower-cased
    struct Source {
        uint64_t id = 0;
        std::shared_ptr<const FontData> data;
        bool tried = false;
    };
    std::unordered_map<std::string, Source> sources_;
    std::vector<void*> font_sets_;
};

// A context over the system's font configuration (FONTCONFIG_FILE is honoured), read once per
// process. Without a configuration the program cannot draw titles, so a failure stops it.
std::unique_ptr<FontContext> load_system_font_collection();

// The font for a style's family, weight, width and slant, falling back to the sans-serif list
// when the family yields nothing.
FontRef resolve_font(FontContext& context, const model::TextStyle& style);

// The first font in query order of the listed families that covers the code point.
std::optional<MatchedFont> find_font_for_char(FontContext& context, std::span<const FamilyRef> families,
                                              const model::TextStyle& style, char32_t code_point);

// The cached fallback answer: absent when the key was never stored; a stored no-font answer is a
// null FontRef.
std::optional<FontRef> lookup_char_fallback(const FontContext& context, const CharFallbackKey& key);

MatchedFont with_glyph_count(FontContext& context, MatchedFont font);

// Gets or makes the instance of a matched font with its synthesis; none when its data does not
// open as a face (not cached).
FontRef font_instance_for(FontContext& context, const MatchedFont& font, uint16_t weight);

}  // namespace text::fonts
