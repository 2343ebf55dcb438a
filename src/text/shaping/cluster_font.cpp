#include "text/shaping/shaping.h"
#include "text/unicode/unicode.h"

namespace text::shaping {
namespace {

using fonts::FamilyRef;

// Characters the span's font keeps although it has no glyph for them: spaces and controls draw
// nothing, so they never start a fallback search.
bool kept_without_glyph(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
        return true;
    if (c == 0xAD || c == 0x200B || c == 0x200C || c == 0x200D || c == 0x2028 || c == 0x2029 || c == 0xFEFF)
        return true;
    return unicode::is_white_space(c);
}

const std::vector<FamilyRef>& last_resort_families() {
    static const std::vector<FamilyRef> list = [] {
        std::vector<FamilyRef> l;
        for (uint8_t g : {fonts::kSansSerif, fonts::kSystemUi, fonts::kSerif, fonts::kEmoji, fonts::kMath,
                          fonts::kMonospace})
            l.push_back(FamilyRef::generic_list(g));
        for (const char* name : {"Apple Symbols", "Segoe UI Symbol", "Segoe UI Historic", "Arial Unicode MS",
                                 "Noto Sans Symbols", "Noto Sans Symbols2", "Noto Sans Math", "Noto Music",
                                 "DejaVu Sans", "STIX Two Text", "Cambria Math", "LastResort"})
            l.push_back(FamilyRef::named(name));
        return l;
    }();
    return list;
}

}  // namespace

FontRef choose_cluster_font(fonts::FontContext& context, const model::TextStyle& style,
                            const FontRef& span_font, char32_t c, bool emoji) {
    if (span_font) {
        if (emoji ? span_font->face->has_colour_glyphs() && span_font->has_glyph(c)
                  : span_font->has_glyph(c) || kept_without_glyph(c))
            return span_font;
    }
    fonts::CharFallbackKey key{style.locale, uint32_t(c), style.weight, uint8_t(emoji ? 1 : 0), style.slant};
    std::optional<FontRef> cached = fonts::lookup_char_fallback(context, key);
    if (!cached && !context.any_font_covers(c)) {
        // Every step of the search below asks whether a font covers c; none does.
        context.char_fallbacks.emplace(key, nullptr);
        cached = FontRef{};
    }
    if (!cached) {
        std::optional<fonts::MatchedFont> match;
        if (emoji) {
            static const std::vector<FamilyRef> emoji_list = {FamilyRef::generic_list(fonts::kEmoji)};
            match = fonts::find_font_for_char(context, emoji_list, style, c);
        }
        std::string script = unicode::script_code(c);
        if (!match && script != "Zyyy" && script != "Zinh" && script != "Zzzz") {
            // A locale that does not parse as a language tag is left out of the families.
            for (const auto& m : context.fallback_fonts(script, style.locale, fonts::request_attributes(style)))
                if (context.covers(m, c)) {
                    match = m;
                    break;
                }
        }
        if (!match)
            match = fonts::find_font_for_char(context, last_resort_families(), style, c);
        // A character no listed family covers, whatever its script, gets the configuration's own
        // match for it; the answer is cached with the character.
        if (!match)
            match = context.charset_match(c, style.locale, fonts::request_attributes(style));
        FontRef found = match ? fonts::font_instance_for(context, *match, style.weight) : nullptr;
        context.char_fallbacks.emplace(key, found);
        cached = found;
    }
    return *cached ? *cached : span_font;
}

}  // namespace text::shaping
