/*
 * Turns a text style or a character into a concrete font instance, with fontconfig supplying the
 * installed faces and their aliases. load_system_font_collection groups the listed faces into
 * families; FontContext then answers name, generic and fallback questions with family ids, and
 * query picks faces inside those families by CSS style rules. resolve_font and find_font_for_char
 * drive that path, and font_instance_for opens a chosen face at its variation settings and builds
 * its metrics. Many results are cached in maps on the context, some of them by const methods, so a
 * const FontContext still changes inside.
 */
#include "text/fonts/font_context.h"

#include <fontconfig/fontconfig.h>
#include <unicode/locid.h>
#include <unicode/uloc.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <functional>
#include <map>
#include <tuple>

#include "common/fatal.h"

namespace text::fonts {
namespace {

// The angle of the artificial slant given to upright faces asked for italic: that of common
// italic designs, so that a synthesised italic sits beside real ones.
constexpr int8_t kSynthesisedItalicDegrees = 12;

// Folds with the root locale so that the result does not depend on the user's language: under
// Turkish rules "SERIF" would not become "serif". Keys of names_ and the names looked up there
// must both pass through here.
std::string lower(std::string_view name) {
    std::string out;
    icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), int32_t(name.size())))
        .toLower(icu::Locale::getRoot())
        .toUTF8String(out);
    return out;
}

// The result depends on the order in which values are mixed in, so a key's fields must be fed in
// one fixed order.
size_t mix(size_t seed, size_t value) {
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// The generic names fontconfig answers for, by generic list; indices without one are empty.
std::string_view generic_config_name(uint8_t generic) {
    switch (generic) {
        case kSerif:
            return "serif";
        case kSansSerif:
            return "sans-serif";
        case kMonospace:
            return "monospace";
        case kSystemUi:
            return "system-ui";
        case kEmoji:
            return "emoji";
        case kMath:
            return "math";
        default:
            return {};
    }
}

// The family a generic list falls back to when the configuration names no installed one.
std::string_view generic_default_family(uint8_t generic) {
    switch (generic) {
        case kSerif:
            return "DejaVu Serif";
        case kSansSerif:
        case kSystemUi:
            return "DejaVu Sans";
        case kMonospace:
            return "DejaVu Sans Mono";
        case kEmoji:
            return "Noto Color Emoji";
        case kMath:
            return "Noto Sans Math";
        default:
            return {};
    }
}

// The language fontconfig prefers fonts for when a locale says nothing.
std::string_view script_language(std::string_view script) {
    static const std::map<std::string_view, std::string_view> table = {
        {"Hani", "zh-cn"}, {"Hira", "ja"}, {"Kana", "ja"}, {"Hang", "ko"}, {"Arab", "ar"},  {"Hebr", "he"},
        {"Deva", "hi"},    {"Beng", "bn"}, {"Guru", "pa"}, {"Gujr", "gu"}, {"Orya", "or"},  {"Taml", "ta"},
        {"Telu", "te"},    {"Knda", "kn"}, {"Mlym", "ml"}, {"Sinh", "si"}, {"Thai", "th"},  {"Laoo", "lo"},
        {"Tibt", "bo"},    {"Mymr", "my"}, {"Khmr", "km"}, {"Ethi", "am"}, {"Geor", "ka"},  {"Armn", "hy"},
        {"Cyrl", "ru"},    {"Grek", "el"}, {"Latn", "en"}, {"Thaa", "dv"}, {"Syrc", "syr"}, {"Mong", "mn"},
    };
    auto it = table.find(script);
    return it == table.end() ? std::string_view{} : it->second;
}

// Gives the lower-case form fontconfig uses: "pt-BR" becomes "pt-br". A script subtag is dropped,
// so "zh-Hant-TW" becomes "zh-tw". An empty or malformed tag, or one without a language, gives
// none, which lets fallback_language turn to the script instead.
std::optional<std::string> fontconfig_language(const std::string& locale) {
    char canonical[ULOC_FULLNAME_CAPACITY] = {};
    int32_t parsed = 0;
    UErrorCode status = U_ZERO_ERROR;
    uloc_forLanguageTag(locale.c_str(), canonical, sizeof canonical, &parsed, &status);
    // ICU stops at the first part it cannot read and reports how far it came without raising an
    // error, so the parsed length must equal the whole length for the tag to count as valid.
    if (U_FAILURE(status) || parsed != int32_t(locale.size()) || locale.empty())
        return std::nullopt;
    char language[ULOC_LANG_CAPACITY] = {}, country[ULOC_COUNTRY_CAPACITY] = {};
    uloc_getLanguage(canonical, language, sizeof language, &status);
    uloc_getCountry(canonical, country, sizeof country, &status);
    if (U_FAILURE(status) || !language[0])
        return std::nullopt;
    std::string out = language;
    if (country[0])
        out += "-" + lower(country);
    return out;
}

// Reads a property that may be one number or a range. A range of 75 to 125 returns 75 and sets
// `range_end` to 125; a single number leaves it NaN, which is how the loader tells fixed faces
// from ranges.
double pattern_number(FcPattern* p, const char* object, double fallback, double* range_end) {
    FcValue v;
    *range_end = NAN;
    if (FcPatternGet(p, object, 0, &v) != FcResultMatch)
        return fallback;
    switch (v.type) {
        case FcTypeInteger:
            return v.u.i;
        case FcTypeDouble:
            return v.u.d;
        case FcTypeRange: {
            double b = fallback, e = fallback;
            FcRangeGetDouble(v.u.r, &b, &e);
            *range_end = e;
            return b;
        }
        default:
            return fallback;
    }
}

// `pattern` is borrowed from the font set the face was listed in, so a ListedFace must not outlive
// that set.
struct ListedFace {
    FcPattern* pattern;
    std::string path;
    int index;
    bool variable;
};

// An entry without a file cannot be opened and gives none. A missing index counts as 0 and a
// missing variable flag as false.
std::optional<ListedFace> listed_face(FcPattern* p) {
    FcChar8* file = nullptr;
    int index = 0;
    FcBool variable = FcFalse;
    if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch)
        return std::nullopt;
    FcPatternGetInteger(p, FC_INDEX, 0, &index);
    FcPatternGetBool(p, FC_VARIABLE, 0, &variable);
    return ListedFace{p, reinterpret_cast<char*>(file), index, variable != FcFalse};
}

// True for copies of one style, such as the same face installed in two files. query lists all such
// copies, and resolve_font then chooses among them.
bool same_style(const CollectionFont& a, const CollectionFont& b) {
    return a.width == b.width && a.width_max == b.width_max && a.slant == b.slant && a.weight == b.weight &&
           a.weight_max == b.weight_max &&
           (a.slant != SlantKind::ObliqueWithAngle || a.oblique_angle == b.oblique_angle);
}

// Keeps the candidates closest to `desired` under the CSS order of preference: a range holding the
// value first, then for values at or below `pivot` the nearest below before the nearest above, and
// the reverse above it.
template <typename Lo, typename Hi>
void narrow(std::vector<const CollectionFont*>& set, float desired, bool below_first, Lo lo, Hi hi) {
    std::vector<const CollectionFont*> inside;
    for (auto* f : set)
        if (lo(*f) <= desired && desired <= hi(*f))
            inside.push_back(f);
    // Both ends of a range count as inside, and a fixed face is a range whose ends are equal, so
    // an exact match also ends here.
    if (!inside.empty()) {
        set = inside;
        return;
    }
    // Measures each face by the end of its range that looks towards `desired`. For 450 and the
    // ranges 100..300 and 600..900, the nearest below is 300 and the nearest above is 600.
    auto nearest = [&](bool below) -> std::optional<float> {
        std::optional<float> best;
        for (auto* f : set) {
            if (below && hi(*f) < desired && (!best || hi(*f) > *best))
                best = hi(*f);
            if (!below && lo(*f) > desired && (!best || lo(*f) < *best))
                best = lo(*f);
        }
        return best;
    };
    bool below = below_first;
    std::optional<float> edge = nearest(below);
    // With nothing on the preferred side the other side decides, so a set that had faces does not
    // end up empty.
    if (!edge) {
        below = !below;
        edge = nearest(below);
    }
    if (!edge)
        return;
    // Exact float comparison works because the edge was copied from one of these same values.
    // Faces that tie on it all stay for the next step.
    std::erase_if(set, [&](const CollectionFont* f) { return (below ? hi(*f) : lo(*f)) != *edge; });
}

// Filters by width, then slant, then weight, each step working on what the last one left, so a
// width match outweighs a weight match. The result points into `family.fonts` and is null for an
// empty family.
const CollectionFont* css_best(const FontFamily& family, const RequestAttributes& want) {
    std::vector<const CollectionFont*> set;
    for (const auto& f : family.fonts)
        set.push_back(&f);
    if (set.empty())
        return nullptr;
    // Widths are ratios with 1 as normal. With faces at 0.75 and 1.25, a request for 1.0 takes
    // 0.75, while one for 1.1 takes 1.25.
    narrow(
        set, want.width, want.width <= 1, [](auto& f) { return f.width; },
        [](auto& f) { return f.width_max; });
    // 100 is fontconfig's italic value. A variable face whose slant runs from 0 to 100 is
    // therefore Normal by `slant` and italic-capable by `slant_max`, and passes both tests.
    auto italic_capable = [](const CollectionFont& f) {
        return f.slant == SlantKind::Italic || f.slant_max >= 100;
    };
    auto oblique = [](const CollectionFont& f) {
        return f.slant == SlantKind::Oblique || f.slant == SlantKind::ObliqueWithAngle;
    };
    auto upright = [](const CollectionFont& f) { return f.slant == SlantKind::Normal; };
    std::vector<std::function<bool(const CollectionFont&)>> order;
    if (want.italic)
        order = {italic_capable, oblique, upright};
    else
        order = {upright, oblique, italic_capable};
    // The first test that some face passes settles the slant; later ones are not tried.
    for (auto& test : order) {
        std::vector<const CollectionFont*> kept;
        for (auto* f : set)
            if (test(*f))
                kept.push_back(f);
        if (!kept.empty()) {
            set = kept;
            break;
        }
    }
    float w = want.weight;
    if (w >= 400 && w <= 500) {
        // Weights up to 500 come first, ascending, then lighter ones, then heavier ones.
        std::vector<const CollectionFont*> up_to_500;
        // For 400 with faces at 300, 500 and 700 this keeps 500. With just 300 and 700 it keeps
        // nothing, and the narrowing below then starts from the lighter side and takes 300.
        for (auto* f : set)
            if (f->weight_max >= w && f->weight <= 500)
                up_to_500.push_back(f);
        if (!up_to_500.empty())
            set = up_to_500;
        narrow(
            set, w, up_to_500.empty(), [](auto& f) { return f.weight; },
            [](auto& f) { return f.weight_max; });
    } else {
        // Light requests look down first and heavy ones look up: 300 among 200 and 400 gives 200,
        // and 600 among 500 and 700 gives 700.
        narrow(
            set, w, w < 400, [](auto& f) { return f.weight; }, [](auto& f) { return f.weight_max; });
    }
    // Remaining ties go to the earliest face in the family, which the loader has sorted by file
    // and face index.
    return set.front();
}

// Works out what the chosen face still needs to meet the request: axis values where it varies, and
// an artificial slant or bold where it does not.
FontSynthesis synthesis_for(const CollectionFont& f, const RequestAttributes& want) {
    FontSynthesis s;
    // The strict comparison limits this to faces with a real range and also gives std::clamp the
    // ordered bounds it requires.
    if (f.variable && f.weight_max > f.weight)
        s.wght = std::clamp(want.weight, f.weight, f.weight_max);
    // The wdth axis counts in percent while the collection keeps ratios, so 0.75 becomes 75.
    if (f.variable && f.width_max > f.width)
        s.wdth = std::clamp(want.width, f.width, f.width_max) * 100;
    if (want.italic && f.slant == SlantKind::Normal) {
        if (f.variable && f.slant_max >= 100)
            s.ital = true;
        else
            s.skew = kSynthesisedItalicDegrees;
    }
    // Judged by the weight the axis can reach, not the one asked for. A request for 700 on an axis
    // of 100..500 reaches 500 and is emboldened; on an axis ending at 600 it reaches 600 and is
    // not.
    float reached = s.wght.value_or(f.weight);
    s.embolden = want.weight >= 600 && reached <= 500;
    return s;
}

}  // namespace

size_t KeyHash::operator()(const CharFallbackKey& k) const {
    size_t h = k.locale ? std::hash<std::string>{}(*k.locale) : 0x51ed;
    h = mix(h, k.code_point);
    h = mix(h, k.weight);
    h = mix(h, k.emoji);
    return mix(h, k.slant);
}

size_t KeyHash::operator()(const StyleKey& k) const {
    size_t h = std::hash<std::string>{}(k.family);
    h = mix(h, k.weight);
    h = mix(h, k.width);
    return mix(h, k.slant);
}

size_t KeyHash::operator()(const InstanceKey& k) const {
    size_t h = mix(k.font_data_id, k.face_index);
    h = mix(h, k.embolden);
    h = mix(h, k.variation_weight);
    h = mix(h, k.skewed);
    // Settings are hashed in list order; font_instance_for appends them in one fixed order, so
    // equal requests hash alike.
    for (auto [tag, value] : k.settings)
        h = mix(mix(h, tag), value);
    return h;
}

// Limits style values to the ranges matching works with: width 75 becomes 0.75, width 0 becomes
// 0.5 and weight 0 becomes 1. A slant value other than 1 asks for upright.
RequestAttributes request_attributes(const model::TextStyle& style) {
    RequestAttributes a;
    a.width = float(std::clamp<int>(style.width, 50, 200)) / 100.f;
    a.italic = style.slant == 1;
    a.weight = float(std::clamp<int>(style.weight, 1, 1000));
    return a;
}

FontContext::~FontContext() {
    for (auto* set : font_sets_)
        FcFontSetDestroy(static_cast<FcFontSet*>(set));
    // Drops this context's own reference; the configuration shared by the process stays loaded.
    if (config_)
        FcConfigDestroy(static_cast<FcConfig*>(config_));
}

std::unique_ptr<FontContext> load_system_font_collection() {
    // The configuration and its font list are read once per process; every context keeps a
    // reference, and fontconfig serves them from any thread.
    static FcConfig* const shared = [] {
        FcConfig* loaded = FcInitLoadConfigAndFonts();
        if (!loaded)
            common::fatal("the system font configuration could not be loaded");
        return loaded;
    }();
    FcConfig* config = FcConfigReference(shared);
    std::unique_ptr<FontContext> context(new FontContext());
    context->config_ = config;

    // An empty pattern matches all fonts. The object set decides which properties the listed
    // patterns carry, so a property read further down must also be named here.
    FcPattern* all = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_FILE, FC_INDEX, FC_WEIGHT, FC_WIDTH,
                                            FC_SLANT, FC_VARIABLE, FC_CHARSET, nullptr);
    FcFontSet* set = FcFontList(config, all, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(all);
    if (!set)
        common::fatal("the system font list could not be read");
    // The context takes over the set at once, because the charset pointers stored in the faces
    // below point into its patterns and must live as long as the families do.
    context->font_sets_.push_back(set);

    // A variable face is listed once for the whole face and once per named instance; keep the
    // whole face only.
    std::vector<ListedFace> listed;
    std::map<std::pair<std::string, int>, bool> variable_faces;
    // This pass must finish before entries are filtered, since a variable face may be listed after
    // its own instances.
    for (int i = 0; i < set->nfont; ++i)
        if (auto face = listed_face(set->fonts[i])) {
            if (face->variable)
                variable_faces[{face->path, face->index & 0xFFFF}] = true;
            listed.push_back(std::move(*face));
        }

    std::map<std::string, std::vector<CollectionFont>> by_family;
    std::map<std::string, std::vector<std::string>> other_names;
    for (const auto& [p, path, index, variable] : listed) {
        // The upper 16 bits of the index number a named instance: 0x20000 is instance 2 of face 0.
        // The second test drops a fixed listing of a face that is also listed as variable.
        if ((index >> 16) != 0 || (!variable && variable_faces.contains({path, index & 0xFFFF})))
            continue;
        std::string primary;
        std::vector<std::string> names;
        FcChar8* name = nullptr;
        // Family names and their languages run in parallel, entry n of one belonging to entry n of
        // the other. The first English name becomes the primary one; without any, the first name
        // serves.
        for (int n = 0; FcPatternGetString(p, FC_FAMILY, n, &name) == FcResultMatch; ++n) {
            names.emplace_back(reinterpret_cast<char*>(name));
            FcChar8* lang = nullptr;
            if (primary.empty() && FcPatternGetString(p, FC_FAMILYLANG, n, &lang) == FcResultMatch &&
                std::string_view(reinterpret_cast<char*>(lang)) == "en")
                primary = names.back();
        }
        if (names.empty())
            continue;
        if (primary.empty())
            primary = names.front();
        CollectionFont font;
        font.file = path;
        font.face_index = uint32_t(index & 0xFFFF);
        font.variable = variable;
        double end;
        // fontconfig has its own weight scale, so both ends are converted: its 80 is 400 in
        // OpenType terms and its 200 is 700.
        double weight = pattern_number(p, FC_WEIGHT, FC_WEIGHT_REGULAR, &end);
        font.weight = float(FcWeightToOpenTypeDouble(weight));
        font.weight_max = std::isnan(end) ? font.weight : float(FcWeightToOpenTypeDouble(end));
        double width = pattern_number(p, FC_WIDTH, FC_WIDTH_NORMAL, &end);
        font.width = float(width / 100.0);
        font.width_max = std::isnan(end) ? font.width : float(end / 100.0);
        double slant = pattern_number(p, FC_SLANT, FC_SLANT_ROMAN, &end);
        // On fontconfig's scale roman is 0, italic 100 and oblique 110, so the larger threshold
        // has to be tested first.
        font.slant = slant >= FC_SLANT_OBLIQUE  ? SlantKind::Oblique
                     : slant >= FC_SLANT_ITALIC ? SlantKind::Italic
                                                : SlantKind::Normal;
        font.slant_max = std::isnan(end) ? float(slant) : float(end);
        FcCharSet* charset = nullptr;
        if (FcPatternGetCharSet(p, FC_CHARSET, 0, &charset) == FcResultMatch)
            font.charset = charset;
        by_family[primary].push_back(std::move(font));
        auto& others = other_names[primary];
        others.insert(others.end(), names.begin(), names.end());
    }

    for (auto& [name, fonts] : by_family) {
        // Sorting makes the order of faces, and with it the choice among ties in css_best,
        // independent of the order fontconfig lists them in. It must come before positions are
        // handed out.
        std::stable_sort(fonts.begin(), fonts.end(), [](const CollectionFont& a, const CollectionFont& b) {
            return std::tie(a.file, a.face_index) < std::tie(b.file, b.face_index);
        });
        FontFamily family;
        family.name = name;
        // The id is the index the family is about to take in families_, so families must not be
        // reordered or removed later.
        uint64_t id = context->families_.size();
        for (size_t i = 0; i < fonts.size(); ++i) {
            fonts[i].family_id = id;
            fonts[i].position = i;
        }
        family.fonts = std::move(fonts);
        // The face that best meets a default request is remembered by position; query adds it as a
        // further candidate for the family.
        if (const auto* normal = css_best(family, RequestAttributes{}))
            family.default_font = normal->position;
        context->families_.push_back(std::move(family));
        context->names_.emplace(lower(name), id);
    }
    // Runs after all primary names are in. emplace keeps an existing entry, so a translated or
    // alternative name cannot displace another family's primary name.
    for (auto& [name, names] : other_names)
        for (const auto& other : names)
            context->names_.emplace(lower(other), context->names_.at(lower(name)));
    // For a name that is not installed, entry 0 is the name itself and entry 1 is the first
    // default the configuration adds. family_id uses that default as the mark where real aliases
    // end. This needs config_ to be set already.
    auto unknown = context->substituted_families("zvp-no-such-family-7f3a");
    if (unknown.size() > 1)
        context->generic_start_ = unknown[1];
    // Each generic list is the configuration's first installed family for that generic name. Its
    // preferred families come before the name itself; what follows are the defaults every name
    // receives, no answer of its own.
    for (uint8_t g = 0; g < kGenericCount; ++g) {
        std::string_view name = generic_config_name(g);
        if (name.empty())
            continue;
        auto subs = context->substituted_families(name);
        // If "serif" expands to A, B, serif, C, then A and B are tried in turn, the first
        // installed one wins, and C is not looked at.
        for (size_t i = 0; i < subs.size() && !context->generic_families_[g]; ++i) {
            if (subs[i] == name)
                break;
            if (auto it = context->names_.find(lower(subs[i])); it != context->names_.end())
                context->generic_families_[g] = it->second;
        }
    }
    // A second pass, so that kSystemUi can borrow the sans-serif family the configuration named,
    // whatever order the generic values have.
    for (uint8_t g = 0; g < kGenericCount; ++g) {
        if (context->generic_families_[g])
            continue;
        if (g == kSystemUi && context->generic_families_[kSansSerif])
            context->generic_families_[g] = context->generic_families_[kSansSerif];
        else if (auto name = generic_default_family(g); !name.empty())
            if (auto it = context->names_.find(lower(name)); it != context->names_.end())
                context->generic_families_[g] = it->second;
    }
    return context;
}

// Tries the installed names first, then earlier answers, then the configuration's aliases. None
// means that callers have to supply their own fallback, as resolve_font does with the sans-serif
// list.
std::optional<uint64_t> FontContext::family_id(std::string_view name) const {
    if (name.empty())
        return std::nullopt;
    std::string folded = lower(name);
    if (auto it = names_.find(folded); it != names_.end())
        return it->second;
    // The configuration's answer for a name the system lacks is asked once.
    if (auto it = substitutes_.find(folded); it != substitutes_.end())
        return it->second;
    // A family the system lacks resolves as the desktop resolves it, through the configuration's
    // own aliases; the generic defaults every unknown name receives are left to our own
    // sans-serif list. They begin where an unknown name's list continues.
    std::vector<std::string> substitutes = substituted_families(name);
    std::optional<uint64_t> found;
    // Entry 0 is the asked name, already known to be missing. If the rest is X, Y, D and D is
    // generic_start_, X and Y are tried and D ends the search.
    for (size_t i = 1; !found && i < substitutes.size(); ++i) {
        if (substitutes[i] == generic_start_)
            break;
        if (auto it = names_.find(lower(substitutes[i])); it != names_.end())
            found = it->second;
    }
    // A failed search is stored too, so a missing family costs one substitution per context.
    substitutes_.emplace(std::move(folded), found);
    return found;
}

// Lists the family names the configuration would try for `name`, in order of preference. They are
// copied out because the strings belong to the pattern destroyed below.
std::vector<std::string> FontContext::substituted_families(std::string_view name) const {
    FcPattern* p = FcPatternCreate();
    // A string_view need not end in a null byte, which fontconfig expects.
    std::string owned(name);
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(owned.c_str()));
    FcConfigSubstitute(static_cast<FcConfig*>(config_), p, FcMatchPattern);
    std::vector<std::string> out;
    FcChar8* value = nullptr;
    for (int i = 0; FcPatternGetString(p, FC_FAMILY, i, &value) == FcResultMatch; ++i)
        out.emplace_back(reinterpret_cast<char*>(value));
    FcPatternDestroy(p);
    return out;
}

// Gives one id or none; the range check must come before the array is indexed.
std::vector<uint64_t> FontContext::generic_list(uint8_t generic) const {
    if (generic < kGenericCount && generic_families_[generic])
        return {*generic_families_[generic]};
    return {};
}

// Lists candidates family by family in the order of the ids: the best face, its same-style copies,
// then the family's default face. For bold in a family with two bold files and a regular one, that
// is bold, bold, regular. Ids without a family are skipped, and repeated ids give repeated
// matches.
std::vector<MatchedFont> FontContext::query(std::span<const uint64_t> family_ids,
                                            const RequestAttributes& want) const {
    std::vector<MatchedFont> out;
    for (uint64_t id : family_ids) {
        const FontFamily* fam = family(id);
        if (!fam)
            continue;
        const CollectionFont* best = css_best(*fam, want);
        if (!best)
            continue;
        std::vector<const CollectionFont*> taken = {best};
        for (const auto& f : fam->fonts)
            if (&f != best && same_style(f, *best))
                taken.push_back(&f);
        // The default face may hold characters the styled one lacks. It gets its own synthesis, so
        // a regular face at 400 standing in for 700 is emboldened.
        const CollectionFont* normal = &fam->fonts[fam->default_font];
        if (std::find(taken.begin(), taken.end(), normal) == taken.end())
            taken.push_back(normal);
        for (auto* f : taken)
            out.push_back({f, 0, synthesis_for(*f, want), 0});
    }
    return out;
}

// Answers from the character set fontconfig listed, so no font file is opened. A face listed
// without one covers nothing.
bool FontContext::covers(const MatchedFont& font, char32_t code_point) const {
    return font.font && font.font->charset &&
           FcCharSetHasChar(static_cast<FcCharSet*>(font.font->charset), code_point);
}

// Asks fontconfig to rank all fonts for a language, a character or both, and reduces the ranking
// to family ids, best first.
std::vector<uint64_t> FontContext::sorted_families(const std::string& language,
                                                   std::optional<char32_t> code_point) const {
    FcPattern* p = FcPatternCreate();
    if (!language.empty())
        FcPatternAddString(p, FC_LANG, reinterpret_cast<const FcChar8*>(language.c_str()));
    if (code_point) {
        FcCharSet* wanted = FcCharSetCreate();
        FcCharSetAddChar(wanted, *code_point);
        FcPatternAddCharSet(p, FC_CHARSET, wanted);
        // The pattern keeps its own reference to the set, so ours can go now.
        FcCharSetDestroy(wanted);
    }
    auto* config = static_cast<FcConfig*>(config_);
    FcConfigSubstitute(config, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result;
    // FcFalse turns trimming off, so fonts that add no new characters to those before them stay in
    // the ranking.
    FcFontSet* sorted = FcFontSort(config, p, FcFalse, nullptr, &result);
    FcPatternDestroy(p);
    std::vector<uint64_t> out;
    if (!sorted)
        return out;
    for (int i = 0; i < sorted->nfont; ++i) {
        FcChar8* name = nullptr;
        if (FcPatternGetString(sorted->fonts[i], FC_FAMILY, 0, &name) != FcResultMatch)
            continue;
        auto it = names_.find(lower(reinterpret_cast<char*>(name)));
        // A family appears once per face in the ranking; keeping its first appearance preserves
        // its best rank.
        if (it != names_.end() && std::find(out.begin(), out.end(), it->second) == out.end())
            out.push_back(it->second);
    }
    FcFontSetDestroy(sorted);
    return out;
}

// A usable locale wins over the script: Cyrl with "uk-UA" gives "uk-ua", and without a locale it
// gives "ru". The result is empty when neither says anything.
std::string FontContext::fallback_language(std::string_view script, const std::optional<std::string>& locale) {
    std::string language;
    if (locale)
        language = fontconfig_language(*locale).value_or("");
    if (language.empty())
        language = script_language(script);
    return language;
}

const std::vector<uint64_t>& FontContext::fallback_families(std::string_view script,
                                                            const std::optional<std::string>& locale) const {
    std::string language = fallback_language(script, locale);
    // Keyed by language rather than by script and locale, so Hira and Kana without a locale share
    // one ranking. An empty language is a key like the others.
    auto [it, fresh] = fallback_lists_.try_emplace(language);
    if (fresh)
        it->second = sorted_families(language, std::nullopt);
    return it->second;
}

// Ranks fallback faces for a script, with the families for Han text added at the end. The key
// holds all that the result depends on; something new that changes the query must go into it as
// well.
const std::vector<MatchedFont>& FontContext::fallback_fonts(std::string_view script,
                                                            const std::optional<std::string>& locale,
                                                            const RequestAttributes& attributes) const {
    std::string key = fallback_language(script, locale) + '\n' + fallback_language("Hani", std::nullopt) + '\n' +
                      std::to_string(attributes.width) + '\n' + std::to_string(attributes.weight) +
                      (attributes.italic ? "i" : "n");
    auto [it, fresh] = fallback_queries_.try_emplace(key);
    if (fresh) {
        // A copy, because the Han families are appended to it and the cached list must stay as it
        // is.
        std::vector<uint64_t> ids = fallback_families(script, locale);
        for (uint64_t id : fallback_families("Hani", std::nullopt))
            if (std::find(ids.begin(), ids.end(), id) == ids.end())
                ids.push_back(id);
        it->second = query(ids, attributes);
    }
    return it->second;
}

// Asks fontconfig about this one character and does not cache the answer, so it costs a full
// ranking on each call.
std::optional<MatchedFont> FontContext::charset_match(char32_t code_point, const std::optional<std::string>& locale,
                                                      const RequestAttributes& attributes) const {
    std::string language = locale ? fontconfig_language(*locale).value_or("") : "";
    // The ranking merely prefers fonts with the character, so each match is still tested for it.
    for (const auto& match : query(sorted_families(language, code_point), attributes))
        if (covers(match, code_point))
            return match;
    return std::nullopt;
}

// Tells whether a search for a fallback can succeed at all. The table is built by the first call
// in the process and afterwards costs one lookup.
bool FontContext::any_font_covers(char32_t code_point) const {
    // Every context lists the faces of the one configuration of the process, so the first one to
    // ask can make the union for all of them: one bit per code point, kept by blocks of 256, so a
    // block no face touches is answered without a bitmap.
    using Block = std::array<FcChar32, FC_CHARSET_MAP_SIZE>;
    struct Union {
        std::vector<int32_t> index = std::vector<int32_t>(0x110000 / 256, -1);
        std::vector<Block> blocks;
    };
    static const Union covered = [this] {
        Union u;
        for (const auto& family : families_)
            for (const auto& font : family.fonts) {
                if (!font.charset)
                    continue;
                const auto* set = static_cast<const FcCharSet*>(font.charset);
                FcChar32 map[FC_CHARSET_MAP_SIZE], next = 0;
                // A page is 256 code points starting at `base`, held as eight 32-bit words, the
                // same layout as Block, so words can be merged one to one.
                for (FcChar32 base = FcCharSetFirstPage(set, map, &next); base != FC_CHARSET_DONE;
                     base = FcCharSetNextPage(set, map, &next)) {
                    if (base / 256 >= u.index.size())
                        continue;
                    int32_t& at = u.index[base / 256];
                    // -1 marks a block not met so far; it then gets the next free slot.
                    if (at < 0) {
                        at = int32_t(u.blocks.size());
                        u.blocks.push_back({});
                    }
                    for (size_t k = 0; k < FC_CHARSET_MAP_SIZE; ++k)
                        u.blocks[size_t(at)][k] |= map[k];
                }
            }
        return u;
    }();
    if (code_point >= 0x110000)
        return false;
    // U+20AC is 8364: block 32, offset 172 within it, so word 5 and bit 12.
    int32_t at = covered.index[code_point / 256];
    return at >= 0 && (covered.blocks[size_t(at)][(code_point % 256) / 32] >> (code_point % 32) & 1) != 0;
}

// Ids belong to files, not faces, so the faces of a font collection share one. The entry is
// inserted before the size is read, so ids start at 1 and 0 can mean "not given yet".
uint64_t FontContext::data_id(const CollectionFont& font) {
    auto& source = sources_[font.file];
    if (source.id == 0)
        source.id = sources_.size();
    return source.id;
}

std::shared_ptr<const FontData> FontContext::font_data(const CollectionFont& font) {
    // Gives the entry its id at the moment it is created. Creating entries without this could hand
    // the same id to two files.
    data_id(font);
    auto& source = sources_[font.file];
    // The file is read at most once. A failed read stays as a null pointer and is not tried again.
    if (!source.tried) {
        source.tried = true;
        source.data = FontData::read_file(font.file);
    }
    return source.data;
}

// Finds the font for a style: the named family first, then sans-serif. The answer is null when no
// match can be opened.
FontRef resolve_font(FontContext& context, const model::TextStyle& style) {
    StyleKey key{style.family, style.weight, style.width, style.slant};
    if (auto it = context.styles.find(key); it != context.styles.end())
        return it->second;
    std::vector<uint64_t> ids;
    if (auto id = context.family_id(style.family))
        ids.push_back(*id);
    for (uint64_t id : context.generic_list(kSansSerif))
        ids.push_back(id);
    auto matches = context.query(ids, request_attributes(style));
    // Keeping eight matches also limits how many files the glyph count below can open.
    if (matches.size() > 8)
        matches.resize(8);
    FontRef result;
    if (!matches.empty()) {
        // Refers to the face inside the collection, not to an element of `matches`, so overwriting
        // those elements in the loop leaves it intact.
        const CollectionFont& first = *matches.front().font;
        // Among the copies of the first match's face (same family and style), the one with the
        // most glyphs; later copies win ties.
        size_t chosen = 0;
        uint32_t most = 0;
        for (size_t i = 0; i < matches.size(); ++i) {
            const CollectionFont& f = *matches[i].font;
            if (f.family_id != first.family_id || !same_style(f, first))
                continue;
            matches[i] = with_glyph_count(context, matches[i]);
            // Counts of 500, 0 and 500 choose the third copy. An unreadable copy counts 0 and wins
            // just when the others are 0 too.
            if (matches[i].glyph_count >= most) {
                most = matches[i].glyph_count;
                chosen = i;
            }
        }
        result = font_instance_for(context, matches[chosen], style.weight);
        // A match whose data cannot be read must not leave the style without a font while other
        // matches would open.
        for (size_t i = 0; !result && i < matches.size(); ++i)
            if (i != chosen)
                result = font_instance_for(context, matches[i], style.weight);
    }
    // A null result is stored as well, so a style without a font is not searched for again.
    context.styles.emplace(std::move(key), result);
    return result;
}

// Looks for the character in the style's own family list, in order. Among the faces query offers,
// the first that covers it wins, which may be a family's default face rather than its styled one.
std::optional<MatchedFont> find_font_for_char(FontContext& context, std::span<const FamilyRef> families,
                                              const model::TextStyle& style, char32_t code_point) {
    std::vector<uint64_t> ids;
    for (const auto& ref : families) {
        if (ref.kind == FamilyRef::Name) {
            if (auto id = context.family_id(ref.name))
                ids.push_back(*id);
        } else if (ref.kind == FamilyRef::Id) {
            ids.push_back(ref.id);
        } else if (ref.kind == FamilyRef::Generic) {
            for (uint64_t id : context.generic_list(ref.generic))
                ids.push_back(id);
        } else {
            // Another kind of entry ends the list, and families after it are not considered.
            break;
        }
    }
    for (const auto& match : context.query(ids, request_attributes(style)))
        if (context.covers(match, code_point))
            return match;
    return std::nullopt;
}

// Separates two kinds of "no font": an empty optional means the key was not searched yet, while an
// optional holding a null font means the search found none.
std::optional<FontRef> lookup_char_fallback(const FontContext& context, const CharFallbackKey& key) {
    auto it = context.char_fallbacks.find(key);
    if (it == context.char_fallbacks.end())
        return std::nullopt;
    return it->second;
}

// Opens the face to count its glyphs; one that cannot be opened counts 0, which puts it last in
// resolve_font's choice.
MatchedFont with_glyph_count(FontContext& context, MatchedFont font) {
    auto face = Face::open(context.font_data(*font.font), font.font->face_index);
    font.glyph_count = face ? face->glyph_count() : 0;
    return font;
}

// Opens the matched face, applies its synthesis and builds the metrics, or returns the instance
// made earlier for the same key. Null means the file or face could not be opened.
FontRef font_instance_for(FontContext& context, const MatchedFont& font, uint16_t weight) {
    std::vector<model::VariationSetting> settings;
    const FontSynthesis& s = font.synthesis;
    if (s.wdth)
        settings.push_back({model::make_tag("wdth"), *s.wdth});
    if (s.wght)
        settings.push_back({model::make_tag("wght"), *s.wght});
    if (s.ital)
        settings.push_back({model::make_tag("ital"), 1});
    else if (s.slnt)
        settings.push_back({model::make_tag("slnt"), *s.slnt});

    // Asking for the id does not read the file, so a cached instance is found without touching the
    // disk. The weight counts just when axis settings exist: a fixed regular face asked for at 300
    // and at 400 is one instance.
    InstanceKey key{context.data_id(*font.font),
                    font.font->face_index,
                    s.embolden,
                    uint16_t(settings.empty() ? 0 : weight),
                    s.skew != 0,
                    {}};
    // The float's bits are stored, so values are hashed and compared exactly, without rounding.
    for (const auto& v : settings)
        key.settings.emplace_back(v.tag, std::bit_cast<uint32_t>(v.value));
    if (auto it = context.instances.find(key); it != context.instances.end())
        return it->second;

    FaceRef face = Face::open(context.font_data(*font.font), font.font->face_index);
    // No instance is stored on failure, but font_data remembers an unreadable file, so trying
    // again stays cheap.
    if (!face)
        return nullptr;
    // The axis ranges come from the font itself here, so a value outside them is limited once
    // more. Settings that land on the defaults give a plain face.
    if (!settings.empty())
        face = face->at_coordinates(face->normalized_coordinates(settings));
    const FontFamily* family = context.family(font.font->family_id);
    std::optional<float> skew;
    if (s.skew != 0)
        skew = float(s.skew);
    // `key` is still read here, so it must not be moved into the map before this call.
    FontRef instance = build_font_metrics(face, key.font_data_id, font.font->face_index,
                                          family ? family->name : "", s.embolden, skew);
    context.instances.emplace(std::move(key), instance);
    return instance;
}

}  // namespace text::fonts
