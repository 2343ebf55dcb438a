#include <fmt/format.h>

#include "common/utf8.h"
#include "document/text_chars.h"
#include "tavel_app/interchange/captions/captions.h"
#include "tavel_app/interchange/text/text_file.h"
#include "tavel_app/interchange/text/white_space.h"

namespace tavel_app::interchange::captions {
namespace {

using text::Limits;

// The text ready for splitting: size-checked, without a leading U+FEFF, line feeds only.
std::expected<std::string, MediaError> prepare(std::string_view input, const Limits& limits) {
    if (auto ok = text::check_text_size(limits, input.size()); !ok)
        return std::unexpected(ok.error());
    if (input.starts_with("\xEF\xBB\xBF"))
        input.remove_prefix(3);
    std::string out;
    out.reserve(input.size());
    for (size_t i = 0; i < input.size(); ++i) {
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

struct Timing {
    Rational start;
    Rational end;
};

std::optional<Timing> read_timing(std::string_view line) {
    size_t arrow = line.find("-->");
    auto start = parse_caption_time(line.substr(0, arrow));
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
    explicit CueList(const Limits& limits) : limits_(limits) {}

    std::expected<void, MediaError> add(const Timing& timing, const std::vector<std::string_view>& lines,
                                        std::optional<std::string> speaker) {
        std::string joined;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (i > 0)
                joined.push_back('\n');
            joined += clean_caption_text(text::trim_end(lines[i]));
        }
        if (joined.size() > limits_.max_text_length)
            return std::unexpected(MediaError::limit("a caption is too long"));
        captions_.push_back(Caption{timing.start, timing.end, std::move(joined), std::move(speaker)});
        if (captions_.size() > limits_.max_entries)
            return std::unexpected(MediaError::limit("too many captions"));
        return {};
    }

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

bool is_digits(std::string_view s) {
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

}  // namespace

CaptionFileKind caption_file_kind(const std::filesystem::path& path) {
    std::string name = common::utf8_lossy(path.filename().native());
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return CaptionFileKind::SubRip;
    return text::ascii_lower(std::string_view(name).substr(dot + 1)) == "vtt" ? CaptionFileKind::WebVtt
                                                                                : CaptionFileKind::SubRip;
}

std::optional<Rational> parse_caption_time(std::string_view input) {
    std::string_view t = text::trim(input);
    std::string_view fraction = "0";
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
    const size_t offset = 3 - fields.size();
    for (size_t i = 0; i < fields.size(); ++i) {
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
    if (seconds > 360'000)
        return std::nullopt;
    int64_t ms = 0;
    for (char c : fraction)
        ms = ms * 10 + (c - '0');
    ms *= fraction.size() == 1 ? 100 : fraction.size() == 2 ? 10 : 1;
    return Rational::make(seconds * 1000 + ms, 1000);
}

std::string clean_caption_text(std::string_view line) {
    std::string kept;
    kept.reserve(line.size());
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '<') {
            size_t close = line.find('>', i + 1);
            if (close == std::string_view::npos)
                break;
            i = close;
        } else if (line[i] == '{' && i + 1 < line.size() && line[i + 1] == '\\') {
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
    replace_all(kept, "&lt;", "<");
    replace_all(kept, "&gt;", ">");
    replace_all(kept, "&nbsp;", "\xC2\xA0");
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
        if (!is_timing(line)) {
            if (i >= lines.size())
                break;
            line = lines[i++];
            if (!is_timing(line))
                continue;
        }
        auto timing = read_timing(line);
        std::vector<std::string_view> text_lines;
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
    std::vector<std::string_view> blocks;
    std::string_view rest = *prepared;
    for (;;) {
        size_t cut = rest.find("\n\n");
        std::string_view block = rest.substr(0, cut);
        while (block.starts_with('\n'))
            block.remove_prefix(1);
        while (block.ends_with('\n'))
            block.remove_suffix(1);
        blocks.push_back(block);
        if (cut == std::string_view::npos)
            break;
        rest = rest.substr(cut + 2);
    }
    size_t b = 0;
    while (b < blocks.size() && document::is_blank(blocks[b]))
        ++b;
    if (b == blocks.size() || !blocks[b].starts_with("WEBVTT"))
        return std::unexpected(MediaError::parse("not a WebVTT file"));
    CueList cues(limits);
    for (++b; b < blocks.size(); ++b) {
        std::vector<std::string_view> lines;
        for (std::string_view line : split_lines(blocks[b])) {
            if (!document::is_blank(line))
                lines.push_back(line);
        }
        if (lines.empty())
            continue;
        std::string_view first = lines.front();
        if (first.starts_with("NOTE") || first.starts_with("STYLE") || first.starts_with("REGION"))
            continue;
        size_t timing_line = 0;
        if (!is_timing(first)) {
            if (lines.size() < 2 || !is_timing(lines[1]))
                continue;
            timing_line = 1;
        }
        auto timing = read_timing(lines[timing_line]);
        if (!timing)
            continue;
        std::vector<std::string_view> text_lines(lines.begin() + static_cast<std::ptrdiff_t>(timing_line) + 1,
                                                 lines.end());
        std::optional<std::string> speaker;
        for (std::string_view line : text_lines) {
            if ((speaker = voice_name(line)))
                break;
        }
        if (auto added = cues.add(*timing, text_lines, std::move(speaker)); !added)
            return std::unexpected(added.error());
    }
    return cues.finish();
}

std::expected<std::vector<Caption>, std::string> import_captions(const std::filesystem::path& path) {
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
