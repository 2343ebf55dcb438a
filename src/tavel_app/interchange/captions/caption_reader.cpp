/*
 * Turns the text of a SubRip or WebVTT file into a list of timed captions. import_captions reads
 * the file, picks the reader by file extension and turns errors into strings. Both readers first
 * normalise the input with prepare, cut it into line views and hand each finished cue to a
 * CueList, which enforces the limits and reports an input without cues as an error. A cue with an
 * unreadable timing line is skipped, while a broken limit ends the whole read. The line views
 * point into a string held by the reader, so that string must outlive the loop.
 */
#include <algorithm>
#include <cstdint>

#include <fmt/format.h>

#include "document/text_chars.h"
#include "tavel_app/interchange/captions/captions.h"
#include "tavel_app/interchange/text/text_file.h"
#include "tavel_app/interchange/text/white_space.h"
#include "text/unicode/unicode.h"

namespace tavel_app::interchange::captions {
namespace {

using text::Limits;

// The text ready for splitting: size-checked, without a leading U+FEFF, line feeds only.
std::expected<std::string, MediaError> prepare(std::string_view input, const Limits& limits) {
    // The size is checked before anything is copied, and a leading byte order mark still counts
    // towards it.
    if (auto ok = text::check_text_size(limits, input.size()); !ok)
        return std::unexpected(ok.error());
    if (input.starts_with("\xEF\xBB\xBF"))
        input.remove_prefix(3);
    std::string out;
    out.reserve(input.size());
    for (size_t i = 0; i < input.size(); ++i) {
        // A return with its line feed becomes one line feed, and a lone return becomes one too, so
        // "a\r\n\r\nb" turns into "a\n\nb" and blank lines keep their meaning as separators.
        if (input[i] == '\r') {
            out.push_back('\n');
            if (i + 1 < input.size() && input[i + 1] == '\n')
                ++i;
        } else {
            out.push_back(input[i]);
        }
    }
    return out;
}

// The views point into the given text and hold no copy. A line feed at the very end adds no empty
// line: "a\n\nb\n" gives "a", "" and "b", and an empty text gives no lines.
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool is_timing(std::string_view line) { return line.find("-->") != std::string_view::npos; }

// Both timing readers raise the end to at least the start, so a cue may have zero length but not a
// negative one.
struct Timing {
    Rational start;
    Rational end;
};

std::optional<Timing> read_timing(std::string_view line) {
    // The caller must have checked is_timing first, because without an arrow the sum arrow + 3
    // below would wrap around to 2.
    size_t arrow = line.find("-->");
    auto start = parse_caption_time(line.substr(0, arrow));
    // The first word after the arrow is the end time; anything later on the line, such as
    // coordinates, is ignored.
    auto words = text::split_white_space(line.substr(arrow + 3));
    if (!start || words.empty())
        return std::nullopt;
    auto end = parse_caption_time(words.front());
    if (!end)
        return std::nullopt;
    return Timing{*start, document::time::max_time(*start, *end)};
}

// Collects the cues of one reader under the length and count limits.
class CueList {
  public:
    // The limits are kept by reference and must outlive the list.
    explicit CueList(const Limits& limits) : limits_(limits) {}

    std::expected<void, MediaError> add(const Timing& timing, const std::vector<std::string_view>& lines,
                                        std::optional<std::string> speaker) {
        std::string joined;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (i > 0)
                joined.push_back('\n');
            // Each line is cleaned on its own, so markup can't run from one line into the next.
            // Trimming comes first, while a trailing "&nbsp;" is still an entity, so the no-break
            // space it stands for is kept.
            joined += clean_caption_text(text::trim_end(lines[i]));
        }
        // The length is counted in bytes after cleaning, with the line feeds between lines
        // included.
        if (joined.size() > limits_.max_text_length)
            return std::unexpected(MediaError::limit("a caption is too long"));
        captions_.push_back(Caption{timing.start, timing.end, std::move(joined), std::move(speaker)});
        // Checked after the insert, so exactly max_entries captions pass and the next one fails.
        // The readers give up on this error and drop the list.
        if (captions_.size() > limits_.max_entries)
            return std::unexpected(MediaError::limit("too many captions"));
        return {};
    }

    // For text that is already stripped and decoded; it is stored unchanged under the same two
    // limits as add.
    std::expected<void, MediaError> add_text(const Timing& timing, std::string text, std::optional<std::string> speaker) {
        if (text.size() > limits_.max_text_length)
            return std::unexpected(MediaError::limit("a caption is too long"));
        captions_.push_back(Caption{timing.start, timing.end, std::move(text), std::move(speaker)});
        if (captions_.size() > limits_.max_entries)
            return std::unexpected(MediaError::limit("too many captions"));
        return {};
    }

    // Call this last and once, since it moves the captions out of the list.
    std::expected<std::vector<Caption>, MediaError> finish() {
        if (captions_.empty())
            return std::unexpected(MediaError::parse("no captions were found"));
        return std::move(captions_);
    }

  private:
    const Limits& limits_;
    std::vector<Caption> captions_;
};

// The name of the first voice tag of a line, or none.
std::optional<std::string> voice_name(std::string_view line) {
    size_t at = line.find("<v");
    if (at == std::string_view::npos)
        return std::nullopt;
    std::string_view rest = line.substr(at + 2);
    size_t close = rest.find('>');
    if (close == std::string_view::npos)
        return std::nullopt;
    std::string_view inside = rest.substr(0, close);
    // A dot directly after the v starts class names, which run to the first space: ".loud Mary"
    // yields "Mary". With classes but no space there is no name.
    if (inside.starts_with('.')) {
        size_t space = inside.find(' ');
        if (space == std::string_view::npos)
            return std::nullopt;
        inside = inside.substr(space + 1);
    }
    std::string_view name = text::trim(inside);
    if (name.empty())
        return std::nullopt;
    return std::string(name);
}

// An empty string passes too, so callers that need at least one digit check for that themselves.
bool is_digits(std::string_view s) {
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}


// WebVTT's white space between the parts of a timing line.
bool vtt_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// A WebVTT timestamp: [hh+:]mm:ss.ttt, minutes and seconds of two digits, thousandths of three.
std::optional<Rational> read_vtt_timestamp(std::string_view line, size_t& at) {
    // Reads a run of digits, moves past it and returns how many there were, which lets the caller
    // demand an exact width. The value stops growing once it reaches 10^12, so a long run can't
    // overflow, yet its digits are still counted.
    auto digits = [&](int64_t& value) {
        const size_t from = at;
        value = 0;
        while (at < line.size() && line[at] >= '0' && line[at] <= '9') {
            if (value < 1'000'000'000'000)
                value = value * 10 + (line[at] - '0');
            ++at;
        }
        return at - from;
    };
    if (at >= line.size() || line[at] < '0' || line[at] > '9')
        return std::nullopt;
    int64_t v1 = 0, v2 = 0, v3 = 0, v4 = 0;
    const size_t first = digits(v1);
    // The first number must be hours if it isn't two digits wide or exceeds 59; a second colon is
    // then required. Otherwise that colon decides between hours and minutes.
    const bool hours = first != 2 || v1 > 59;
    if (at >= line.size() || line[at] != ':')
        return std::nullopt;
    ++at;
    if (digits(v2) != 2)
        return std::nullopt;
    if (hours || (at < line.size() && line[at] == ':')) {
        if (at >= line.size() || line[at] != ':')
            return std::nullopt;
        ++at;
        if (digits(v3) != 2)
            return std::nullopt;
    } else {
        // There were two fields, so they move one place down: "01:02.500" has v1 = 1 and v2 = 2,
        // which become minutes and seconds and give 62500 thousandths.
        v3 = v2;
        v2 = v1;
        v1 = 0;
    }
    if (at >= line.size() || line[at] != '.')
        return std::nullopt;
    ++at;
    if (digits(v4) != 3)
        return std::nullopt;
    // Up to 100 hours are accepted, which also keeps the product below far from overflow.
    if (v2 > 59 || v3 > 59 || v1 > 100)
        return std::nullopt;
    return Rational::make(((v1 * 60 + v2) * 60 + v3) * 1000 + v4, 1000);
}

// The timing line of a cue: start, "-->", end, white space around them; what follows is settings.
std::optional<Timing> read_webvtt_timing(std::string_view line) {
    size_t at = 0;
    auto skip = [&] {
        while (at < line.size() && vtt_space(line[at]))
            ++at;
    };
    skip();
    auto start = read_vtt_timestamp(line, at);
    if (!start)
        return std::nullopt;
    skip();
    // The position is at most the line's length here, so substr can't throw; a remainder that is
    // too short just compares unequal.
    if (line.substr(at, 3) != "-->")
        return std::nullopt;
    at += 3;
    skip();
    // Parsing stops after this timestamp, so cue settings behind it are neither checked nor kept.
    auto end = read_vtt_timestamp(line, at);
    if (!end)
        return std::nullopt;
    return Timing{*start, document::time::max_time(*start, *end)};
}

struct NamedReference {
    std::string_view name;
    std::string_view text;
};

// The table must be sorted by name in string_view order, because the lookup below is a binary
// search. Names are compared with the text that follows the "&".
constexpr NamedReference kNamedReferences[] = {
#include "tavel_app/interchange/captions/html_entities.inc"
};

// HTML's character reference after "&" at `at`: its text and how many bytes it took, or none when
// the "&" is plain text.
std::optional<std::pair<std::string, size_t>> character_reference(std::string_view s, size_t at) {
    if (at >= s.size())
        return std::nullopt;
    // Numeric form: decimal digits, or hexadecimal ones after an x in either case.
    if (s[at] == '#') {
        size_t p = at + 1;
        const bool hex = p < s.size() && (s[p] == 'x' || s[p] == 'X');
        if (hex)
            ++p;
        const size_t digits_from = p;
        uint64_t value = 0;
        while (p < s.size()) {
            const char c = s[p];
            // The letters a to f count as digits in the hexadecimal form alone; -1 marks the end
            // of the number.
            int d = c >= '0' && c <= '9' ? c - '0' : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10 : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (d < 0)
                break;
            // Clamped to one past the last code point. The value can't overflow however many
            // digits follow, and it stays out of range, so it ends up as U+FFFD.
            value = std::min<uint64_t>(value * (hex ? 16 : 10) + static_cast<uint64_t>(d), 0x110000);
            ++p;
        }
        // Without a digit, as in "&#;" or "&#x;", the text is no reference and stays as written.
        if (p == digits_from)
            return std::nullopt;
        // The semicolon is optional but is consumed when present: "&#65" and "&#65;" both give
        // "A", taking 3 and 4 bytes counted from the "#".
        if (p < s.size() && s[p] == ';')
            ++p;
        // Code points of the old Windows code page where C1 controls stand.
        static constexpr uint16_t kWindows1252[32] = {
            0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
            0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
            0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
        uint32_t c = static_cast<uint32_t>(value);
        // Zero, surrogates and values past the last code point can't be written as valid
        // characters and are replaced. A value from 0x80 to 0x9F goes through the table, so
        // "&#128;" gives U+20AC.
        if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
        else if (c >= 0x80 && c <= 0x9F)
            c = kWindows1252[c - 0x80];
        std::string out;
        ::text::unicode::append_utf8(out, c);
        return std::pair{out, p - at};
    }
    // The longest name that the text begins with.
    for (size_t length = std::min<size_t>(32, s.size() - at); length > 0; --length) {
        // Lengths are tried from long to short, so a short name can't win over a longer one that
        // begins with it. Names of more than 32 bytes are not tried.
        const std::string_view candidate = s.substr(at, length);
        auto found = std::lower_bound(std::begin(kNamedReferences), std::end(kNamedReferences), candidate,
                                      [](const NamedReference& r, std::string_view n) { return r.name < n; });
        if (found != std::end(kNamedReferences) && found->name == candidate)
            return std::pair{std::string(found->text), length};
    }
    return std::nullopt;
}

// A cue's text without its tags, a tag running to its ">" across lines (or to the end), and with
// its character references decoded.
std::string webvtt_cue_text(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '<') {
            const size_t close = s.find('>', i + 1);
            // A tag that is never closed swallows the rest of the cue.
            if (close == std::string_view::npos)
                break;
            i = close;
        } else if (c == '&') {
            if (auto ref = character_reference(s, i + 1)) {
                out += ref->first;
                // This leaves i on the last byte of the reference and the loop steps past it: for
                // "&amp;" at 0, four bytes follow the "&" and i becomes 4. Decoded text is not
                // scanned again, so a decoded "<" can't open a tag.
                i += ref->second;
            } else {
                out.push_back('&');
            }
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace

CaptionFileKind caption_file_kind(const std::filesystem::path& path) {
    std::string name = common::utf8_lossy(path.filename().native());
    // The last dot counts. A name without one, or with one just at the front such as ".vtt", is
    // taken as SubRip, as is any extension other than vtt in whatever case.
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return CaptionFileKind::SubRip;
    return text::ascii_lower(std::string_view(name).substr(dot + 1)) == "vtt" ? CaptionFileKind::WebVtt
                                                                                : CaptionFileKind::SubRip;
}

std::optional<Rational> parse_caption_time(std::string_view input) {
    std::string_view t = text::trim(input);
    std::string_view fraction = "0";
    // Comma and period both work as the separator. A missing fraction reads as zero, but a
    // separator with nothing or more than three characters behind it is refused.
    size_t sep = t.find_last_of(",.");
    if (sep != std::string_view::npos) {
        fraction = t.substr(sep + 1);
        t = t.substr(0, sep);
        if (fraction.empty() || fraction.size() > 3)
            return std::nullopt;
    }
    if (!is_digits(fraction))
        return std::nullopt;
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (;;) {
        size_t colon = t.find(':', start);
        fields.push_back(t.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
        if (colon == std::string_view::npos)
            break;
        start = colon + 1;
    }
    if (fields.size() != 2 && fields.size() != 3)
        return std::nullopt;
    int64_t values[3] = {0, 0, 0};
    // Fields are aligned to the right, so "02:03" fills minutes and seconds and leaves the hours
    // at zero.
    const size_t offset = 3 - fields.size();
    for (size_t i = 0; i < fields.size(); ++i) {
        // Three digits per field at most, so the sums below can't overflow.
        if (fields[i].empty() || fields[i].size() > 3 || !is_digits(fields[i]))
            return std::nullopt;
        int64_t v = 0;
        for (char c : fields[i])
            v = v * 10 + (c - '0');
        values[offset + i] = v;
    }
    if (values[1] >= 60 || values[2] >= 60)
        return std::nullopt;
    int64_t seconds = values[0] * 3600 + values[1] * 60 + values[2];
    // 360,000 seconds are 100 hours. The fraction isn't part of this check, so "100:00:00,999"
    // still passes.
    if (seconds > 360'000)
        return std::nullopt;
    int64_t ms = 0;
    for (char c : fraction)
        ms = ms * 10 + (c - '0');
    // Scales the fraction to thousandths by its width: "5" gives 500, "05" gives 50 and "005"
    // gives 5.
    ms *= fraction.size() == 1 ? 100 : fraction.size() == 2 ? 10 : 1;
    return Rational::make(seconds * 1000 + ms, 1000);
}

// Returns the length in bytes of the tag that starts at this position, or 0 if there is none. The
// cleaning below and the SubRip writer's escaping both rely on it, so a change here alters what is
// stripped and what is escaped together.
size_t subrip_tag_at(std::string_view line, size_t at) {
    if (at >= line.size() || line[at] != '<')
        return 0;
    size_t p = at + 1;
    const bool closing = p < line.size() && line[p] == '/';
    if (closing)
        ++p;
    size_t name_end = p;
    while (name_end < line.size() && ((line[name_end] >= 'a' && line[name_end] <= 'z') || (line[name_end] >= 'A' && line[name_end] <= 'Z')))
        ++name_end;
    const std::string name = text::ascii_lower(line.substr(p, name_end - p));
    // Must come before line[name_end] is read below.
    if (name_end >= line.size())
        return 0;
    // These tags take no attributes, so the ">" has to follow the name at once.
    if (name == "i" || name == "b" || name == "u" || (name == "font" && closing))
        return line[name_end] == '>' ? name_end + 1 - at : 0;
    if (name != "font")
        return 0;
    // An opening font tag may carry attributes, but the name must end here; "font1" is not a tag.
    if (line[name_end] != '>' && line[name_end] != ' ' && line[name_end] != '\t')
        return 0;
    const size_t close = line.find('>', name_end);
    return close == std::string_view::npos ? 0 : close + 1 - at;
}

std::string clean_caption_text(std::string_view line) {
    std::string kept;
    kept.reserve(line.size());
    for (size_t i = 0; i < line.size(); ++i) {
        if (const size_t tag = subrip_tag_at(line, i)) {
            // Lands on the tag's last byte, and the loop's own step moves past it.
            i += tag - 1;
        } else if (line[i] == '{' && i + 1 < line.size() && line[i + 1] == '\\') {
            // A brace followed by a backslash opens a style override that is dropped up to its
            // closing brace, so "{\an8}Hi" gives "Hi". Without a closing brace the rest of the
            // line goes too. A brace without the backslash is ordinary text.
            size_t close = line.find('}', i + 2);
            if (close == std::string_view::npos)
                break;
            i = close;
        } else {
            kept.push_back(line[i]);
        }
    }
    auto replace_all = [](std::string& s, std::string_view from, std::string_view to) {
        std::string out;
        size_t at = 0;
        for (size_t hit; (hit = s.find(from, at)) != std::string::npos; at = hit + from.size())
            out.append(s, at, hit - at).append(to);
        out.append(s, at);
        s = std::move(out);
    };
    // Entities are decoded after the tags are gone, so an escaped tag survives as visible text.
    replace_all(kept, "&lt;", "<");
    replace_all(kept, "&gt;", ">");
    replace_all(kept, "&nbsp;", "\xC2\xA0");
    // The ampersand has to come last: "&amp;lt;" must end as "&lt;", and decoding it earlier would
    // turn it into "<".
    replace_all(kept, "&amp;", "&");
    return kept;
}

std::expected<std::vector<Caption>, MediaError> parse_cues(std::string_view input, const Limits& limits) {
    auto prepared = prepare(input, limits);
    if (!prepared)
        return std::unexpected(prepared.error());
    const auto lines = split_lines(*prepared);
    CueList cues(limits);
    size_t i = 0;
    while (i < lines.size()) {
        std::string_view line = lines[i++];
        if (document::is_blank(line))
            continue;
        // A line without an arrow is taken as the cue's counter, whatever it says, and the next
        // line should be the timing. If that has no arrow either, both are passed over and the
        // search goes on behind them.
        if (!is_timing(line)) {
            if (i >= lines.size())
                break;
            line = lines[i++];
            if (!is_timing(line))
                continue;
        }
        auto timing = read_timing(line);
        std::vector<std::string_view> text_lines;
        // The text is collected even when the timing couldn't be read, so that the lines of a
        // skipped cue aren't mistaken for new cues. It runs to the next blank line, and an arrow
        // inside it is plain text.
        while (i < lines.size() && !document::is_blank(lines[i]))
            text_lines.push_back(lines[i++]);
        if (!timing)
            continue;
        if (auto added = cues.add(*timing, text_lines, std::nullopt); !added)
            return std::unexpected(added.error());
    }
    return cues.finish();
}

std::expected<std::vector<Caption>, MediaError> read_webvtt(std::string_view input, const Limits& limits) {
    auto prepared = prepare(input, limits);
    if (!prepared)
        return std::unexpected(prepared.error());
    // NUL is no character of a WebVTT text; it reads as U+FFFD.
    std::string text;
    text.reserve(prepared->size());
    for (char c : *prepared) {
        if (c == '\0')
            text += "\xEF\xBF\xBD";
        else
            text.push_back(c);
    }
    // The signature must stand at the very start and be followed by a space, a tab, a line feed or
    // the end of the text.
    if (!text.starts_with("WEBVTT") ||
        (text.size() > 6 && text[6] != ' ' && text[6] != '\t' && text[6] != '\n'))
        return std::unexpected(MediaError::parse("not a WebVTT file"));
    const auto lines = split_lines(text);
    CueList cues(limits);
    // Blocks as the W3C parser collects them: the header block after the signature line, then
    // blocks between blank lines; a line with "-->" starts a cue only as a block's first or
    // second line and otherwise ends the block, so cues without a blank line between them read.
    size_t i = 1;
    bool in_header = true;
    while (i < lines.size()) {
        // Here an empty line, not one of mere white space, separates blocks. One directly after
        // the signature line means that there are no further header lines.
        if (!in_header) {
            while (i < lines.size() && lines[i].empty())
                ++i;
        } else if (lines[i].empty()) {
            in_header = false;
            continue;
        }
        std::string buffer;
        std::optional<Timing> timing;
        bool seen_arrow = false;
        size_t count = 0;
        while (i < lines.size()) {
            std::string_view line = lines[i];
            ++count;
            if (line.find("-->") != std::string_view::npos) {
                // The second-line case lets an identifier precede the timing. Otherwise the loop
                // breaks without advancing i, so the arrow line becomes the first line of the next
                // block. That pass accepts it because in_header is false by then, which keeps the
                // outer loop moving.
                if (!in_header && (count == 1 || (count == 2 && !seen_arrow))) {
                    seen_arrow = true;
                    // seen_arrow is set even if the timing can't be read, so the block's text is
                    // still consumed and then dropped. Clearing the buffer discards the
                    // identifier.
                    timing = read_webvtt_timing(line);
                    buffer.clear();
                    ++i;
                    continue;
                }
                break;
            }
            ++i;
            if (line.empty())
                break;
            if (!buffer.empty())
                buffer.push_back('\n');
            buffer += line;
        }
        in_header = false;
        // Blocks without an arrow, such as header lines, notes and styles, end here.
        if (!seen_arrow || !timing)
            continue;
        std::optional<std::string> speaker;
        // The speaker is taken from the raw buffer, since webvtt_cue_text removes the voice tags.
        // The first line that yields a name decides for the whole cue.
        for (std::string_view line : split_lines(buffer)) {
            if ((speaker = voice_name(line)))
                break;
        }
        if (auto added = cues.add_text(*timing, webvtt_cue_text(buffer), std::move(speaker)); !added)
            return std::unexpected(added.error());
    }
    return cues.finish();
}

std::expected<std::vector<Caption>, std::string> import_captions(const std::filesystem::path& path) {
    // This object must live until the reader returns, as the reader's CueList refers to it.
    const Limits limits = Limits::standard();
    auto content = text::read_text_file(limits, path);
    if (!content)
        return std::unexpected(to_string(content.error()));
    auto read = caption_file_kind(path) == CaptionFileKind::WebVtt ? read_webvtt(*content, limits)
                                                                    : parse_cues(*content, limits);
    if (!read)
        return std::unexpected(to_string(read.error()));
    return std::move(*read);
}

}  // namespace tavel_app::interchange::captions
