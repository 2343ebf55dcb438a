/*
 * Renders captions as SubRip or WebVTT text and writes the result through a temporary-file helper.
 * export_captions takes the format from the path, caption_file_text lays out the cues, and
 * cue_body prepares each text. Blank lines are left out of the cue text because they would end the
 * cue. Escaping differs by format: SubRip escapes just what its reader would interpret, WebVTT
 * every "&", "<" and ">".
 */
#include <fmt/format.h>

#include "document/text_chars.h"
#include "tavel_app/interchange/captions/captions.h"
#include "tavel_app/interchange/text/temp_file.h"

namespace tavel_app::interchange::captions {
namespace {

// The lines of a text that are not blank, a carriage return before a line feed dropped; blank
// lines would end the cue early for every reader.
std::vector<std::string_view> shown_lines(std::string_view text) {
    // The views point into the given text, which must outlive them.
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (;;) {
        size_t end = text.find('\n', start);
        std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (!document::is_blank(line))
            lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return lines;
}

// Only what the SubRip reader takes for markup is escaped: a "<" that opens one of its tags and an
// "&" that opens one of its four entities; any other "<" or "&" is written as it is.
std::string escape_subrip_markup(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    for (size_t i = 0; i < line.size(); ++i) {
        // For example, "&amp;" is written as "&amp;amp;", which the reader decodes back to
        // "&amp;", while "a < b" passes unchanged.
        const std::string_view rest = line.substr(i);
        if (line[i] == '<' && subrip_tag_at(line, i) > 0)
            out += "&lt;";
        else if (line[i] == '&' && (rest.starts_with("&lt;") || rest.starts_with("&gt;") || rest.starts_with("&amp;") ||
                                    rest.starts_with("&nbsp;")))
            out += "&amp;";
        // A no-break space alone would make a blank line, which ends a cue.
        else if (rest.starts_with("\xC2\xA0"))
            out += "&nbsp;", ++i;
        else
            out.push_back(line[i]);
    }
    return out;
}

std::string cue_body(const Caption& caption, CaptionFileKind kind) {
    const bool has_speaker = caption.speaker && !caption.speaker->empty();
    std::string body;
    if (kind == CaptionFileKind::SubRip) {
        // The speaker becomes a plain prefix, as in "Ann: Hello". The SubRip reader doesn't split
        // it off again, so after a new import it is part of the text.
        std::string base = has_speaker ? fmt::format("{}: {}", *caption.speaker, caption.text) : caption.text;
        // Escaping comes before the blank-line filter, so a line of no-break spaces is already
        // "&nbsp;" and is kept. The result needs a name because the line views point into it.
        const std::string escaped = escape_subrip_markup(base);
        for (std::string_view line : shown_lines(escaped)) {
            if (!body.empty())
                body.push_back('\n');
            body += line;
        }
        return body;
    }
    bool first = true;
    for (std::string_view line : shown_lines(caption.text)) {
        if (!first)
            body.push_back('\n');
        first = false;
        body += escape_caption_text(line);
    }
    // One voice tag opens the whole body. Escaping the name keeps a ">" in it from closing the tag
    // early.
    if (has_speaker)
        body = fmt::format("<v {}>{}", escape_caption_text(*caption.speaker), body);
    return body;
}

}  // namespace

std::string format_caption_time(Rational time, char separator) {
    int64_t ms = 0;
    // Zero and negative times are written as zero.
    if (time.numerator > 0) {
        // Rounds to the nearest millisecond, halves upwards: 1/3 s gives 2003 / 6 = 333, and
        // 1/2000 s gives 4000 / 4000 = 1. The 128-bit type keeps the product from overflowing. The
        // denominator must be positive.
        __int128 twice = static_cast<__int128>(time.numerator) * 2000 + time.denominator;
        __int128 rounded = twice / (static_cast<__int128>(time.denominator) * 2);
        ms = rounded > INT64_MAX ? INT64_MAX : static_cast<int64_t>(rounded);
    }
    // 3723004 ms gives "01:02:03,004" with a comma. Hours widen past two digits when needed.
    return fmt::format("{:02}:{:02}:{:02}{}{:03}", ms / 3'600'000, (ms / 60'000) % 60, (ms / 1000) % 60, separator,
                       ms % 1000);
}

std::string escape_caption_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Works on one input character at a time, so the ampersands it writes are not escaped again.
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

std::string caption_file_text(const std::vector<Caption>& captions, CaptionFileKind kind) {
    std::string out;
    if (kind == CaptionFileKind::WebVtt) {
        // With no captions the WebVTT text is just this header, while the SubRip text is empty.
        out = "WEBVTT\n\n";
        for (const Caption& c : captions) {
            out += fmt::format("{} --> {}\n{}\n\n", format_caption_time(c.start, '.'), format_caption_time(c.end, '.'),
                               cue_body(c, kind));
        }
        return out;
    }
    size_t number = 0;
    for (const Caption& c : captions) {
        // Cues are numbered from 1, and the blank line after each one is what separates it from
        // the next.
        out += fmt::format("{}\n{} --> {}\n{}\n\n", ++number, format_caption_time(c.start, ','),
                           format_caption_time(c.end, ','), cue_body(c, kind));
    }
    return out;
}

std::expected<void, std::string> export_captions(const std::vector<Caption>& captions,
                                                 const std::filesystem::path& path) {
    // The same extension rule as on import, so any path that doesn't end in vtt gets SubRip text.
    return text::write_through_temp_file(path, caption_file_text(captions, caption_file_kind(path)));
}

}  // namespace tavel_app::interchange::captions
