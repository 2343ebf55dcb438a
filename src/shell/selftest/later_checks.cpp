/*
 * Runs the two checks that go through files on disk: one writes a still, the project, captions and
 * a timeline and reads each again, the other exports a short film and reads back its pictures and
 * sound. Both take their document from make_check_fixture and reach the operations under check
 * through CheckOperations, so a caller can put another one in a slot. Steps run in order, and the
 * first failure returns its text. For the film, add_counting_clip places pictures that carry their
 * own number, export_movie renders them, read_film collects the numbers and film_is_right compares
 * them with the expected ones.
 */
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <span>

#include "shell/selftest/checks.h"
#include "document/package/open.h"
#include "document/package/save.h"
#include "tavel_app/editor/commands/edited.h"
#include "tavel_app/export/movie/movie_export.h"
#include "tavel_app/export/presets/presets.h"
#include "tavel_app/export/sources/sequence_sources.h"
#include "tavel_app/export/still/still_export.h"
#include "tavel_app/interchange/captions/captions.h"
#include "tavel_app/interchange/timeline_files.h"
#include "tavel_app/media/probe/container_probe.h"
#include "tavel_app/media/still/decode/still_decoding.h"
#include "platform/media/source_reader.h"

namespace shell::selftest {

namespace {

namespace cmd = tavel_app::editor::commands;
namespace package = document::package;
using document::time::Rational;

// The check only needs the film; progress is not watched and nothing asks to stop.
struct QuietProgress : tavel_app::export_::movie::ExportProgress {
    void progress(float) override {}
    bool cancelled() override { return false; }
};

namespace still_decode = tavel_app::media::still::decode;

// Whether the bytes decode as a PNG picture of the sequence's size.
bool is_png_of_size(std::span<const std::uint8_t> bytes, const document::Sequence* sequence) {
    using tavel_app::media::still::StillFormat;
    // A null sequence gives false, since there is no size to compare with. The format is sniffed
    // before decoding, so a readable picture of another format fails too.
    if (!sequence || still_decode::sniff_still_format(bytes) != StillFormat::Png)
        return false;
    auto decoded = still_decode::decode_still(bytes, StillFormat::Png, tavel_app::media::still::StillLimits{});
    return decoded && decoded->pixels.width == sequence->video.width &&
           decoded->pixels.height == sequence->video.height;
}

// The counting clip of the export check: from its second frame (1/30 s, a start between two
// microseconds) on, so that a picture drawn from the frame before shows the wrong number.
constexpr std::uint32_t kCountingInFrame = 1;
// Two tests are tied to a length of one second: film_is_right takes the sample rate itself as the
// expected number of sound frames, and check_export accepts 0.8 to 1.3 s. They must change
// together with this value.
const Rational kFilmLength = Rational::integer(1);

// What the exported film holds, read back with the system reader.
struct FilmContent {
    std::vector<std::uint32_t> numbers;  // each picture's, in order
    std::uint64_t sound_frames = 0;
    std::uint32_t sample_rate = 0;
    float loudest = 0;
};

// Opens the film twice, once for the pictures and once for the sound, and reads each selected
// stream to its end. A failure to open, set up or decode gives nullopt. A film without a sound
// stream still returns its numbers, with sample_rate left at 0, which film_is_right then rejects.
std::optional<FilmContent> read_film(const std::filesystem::path& film) {
    namespace pm = platform::media;
    FilmContent content;
    auto pictures = pm::SourceReader::open(film);
    if (!pictures || !(*pictures)->select_only(pm::kFirstVideoStream) ||
        !(*pictures)->set_picture_output(pm::kFirstVideoStream))
        return std::nullopt;
    while (true) {
        auto sample = (*pictures)->read_sample(pm::kFirstVideoStream);
        if (!sample || sample->decoder_failed)
            return std::nullopt;
        if (sample->end_of_stream)
            break;
        // A sample may carry no picture. Skipping it keeps one entry for each picture, which
        // film_is_right needs because it treats the index as the picture's place in time.
        if (const auto& p = sample->picture)
            content.numbers.push_back(read_counting_picture(p->luma.data(), p->luma_stride, p->width, p->height));
    }
    auto sound = pm::SourceReader::open(film);
    if (!sound)
        return std::nullopt;
    auto type = (*sound)->native_type(pm::kFirstAudioStream);
    if (!type)  // no sound at all: no frames
        return content;
    content.sample_rate = type->sample_rate.value_or(0);
    // The sound is read at the film's own rate, so one second of it is sample_rate frames. A rate
    // of 0 leaves nothing to measure against and ends the read.
    if (content.sample_rate == 0 || !(*sound)->select_only(pm::kFirstAudioStream) ||
        !(*sound)->set_sound_output(pm::kFirstAudioStream, 1, content.sample_rate))
        return std::nullopt;
    while (true) {
        auto sample = (*sound)->read_sample(pm::kFirstAudioStream);
        if (!sample || sample->decoder_failed)
            return std::nullopt;
        if (sample->end_of_stream)
            break;
        content.sound_frames += sample->sound.size();
        for (float v : sample->sound)
            content.loudest = std::max(content.loudest, std::abs(v));
    }
    return content;
}

// Whether the film is the sequence's first second: every picture the counting clip's frame under
// it, and a second of sound that is heard, give or take one AAC frame of 1,024 samples.
bool film_is_right(const FilmContent& film, document::time::FrameRate rate, std::uint64_t pictures) {
    // Comparing the counts first keeps the index in the loop within numbers, and a zero numerator
    // would be a division by zero there.
    if (film.numbers.size() != pictures || rate.numerator == 0)
        return false;
    for (std::uint64_t k = 0; k < pictures; ++k) {
        // Finds the clip's frame at the moment of film picture k, then adds the in-point.
        // Multiplying before dividing matters: at 24 pictures a second, k = 5 gives 5 × 30 × 1 /
        // 24 = 6, rounded down, so the picture must show 7. Dividing 30 by 24 first would give 6
        // instead.
        const std::uint64_t shown = kCountingInFrame + k * kCountingRate * rate.denominator / rate.numerator;
        if (film.numbers[k] != shown)
            return false;
    }
    const auto expected_frames = static_cast<std::int64_t>(film.sample_rate);  // one second
    // Both counts are signed, so a sound that is too short gives a negative difference and does
    // not wrap. At 48,000 samples a second, 46,976 to 49,024 frames pass. The loudness test
    // refuses a track of the right length that is silent.
    return film.sample_rate > 0 && std::abs(static_cast<std::int64_t>(film.sound_frames) - expected_frames) <= 1024 &&
           film.loudest > 0.001f;
}

}  // namespace

CheckResult check_files(const CheckOperations& ops) {
    auto fixture = make_check_fixture("files", ops);
    if (!fixture)
        return std::unexpected(fixture.error());
    auto doc = fixture->document;
    const auto& folder = fixture->folder;
    auto cache = check_media_cache(doc);

    const auto frame = folder / "frame.png";
    if (auto ok = ops.export_still_frame(doc, 3, 1, frame, tavel_app::export_::sources::sequence_still(cache)); !ok)
        return std::unexpected(ok.error());
    auto bytes = still_decode::read_media_bytes(frame);
    if (!bytes)
        return std::unexpected(bytes.error());
    if (!is_png_of_size(*bytes, cmd::find_active_sequence(doc)))
        return std::unexpected(std::string("the frame is not a PNG"));

    auto content = ops.write_document_json(doc, {});
    if (!content)
        return std::unexpected(to_string(content.error()));
    const auto again = folder / "again.ztav";
    if (auto saved = ops.save_project_file(again, *content, false); !saved)
        return std::unexpected(to_string(saved.error()));
    auto opened = ops.open_project_file(again);
    if (!opened)
        return std::unexpected(package::project_open_error_text(opened.error()));
    // Nothing has edited doc since it was written out, so a difference here arose in writing,
    // saving or opening. Only the timelines are compared.
    if (!(opened->document.timeline == doc.timeline))
        return std::unexpected(std::string("the saved project came back different"));

    // A null sequence has already ended the check in is_png_of_size. The pointer looks into doc,
    // so it is used before import_timeline edits that document.
    const auto* sequence = cmd::find_active_sequence(doc);
    std::vector<document::Caption> captions;
    if (sequence)
        for (const auto& c : *sequence->captions)
            captions.push_back(*c);
    const auto srt = folder / "captions.srt";
    if (auto ok = ops.export_captions(captions, srt); !ok)
        return std::unexpected(ok.error());
    auto read = ops.import_captions(srt);
    if (!read)
        return std::unexpected(read.error());
    // Compares the number of captions and the text of the first one; an empty list must come back
    // empty.
    if (read->size() != captions.size() || (!captions.empty() && (*read)[0].text != captions[0].text))
        return std::unexpected(std::string("the captions did not come back"));

    const auto fcpxml = folder / "timeline.fcpxml";
    if (auto ok = ops.export_timeline(doc, tavel_app::interchange::TimelineFormat::Fcpxml, fcpxml); !ok)
        return std::unexpected(ok.error());
    // The import adds to doc itself, so the count has to be taken before it.
    const std::size_t before = doc.timeline.sequences->size();
    if (auto ok = ops.import_timeline(doc, fcpxml, tavel_app::interchange::kNotATimelineFile); !ok)
        return std::unexpected(ok.error());
    remove_check_folder(folder);
    if (doc.timeline.sequences->size() == before + 1)
        return {};
    return std::unexpected(std::string("the timeline file did not open as a sequence"));
}

CheckResult check_export(const CheckOperations& ops) {
    auto fixture = make_check_fixture("export", ops);
    if (!fixture)
        return std::unexpected(fixture.error());
    auto doc = fixture->document;
    const auto film = fixture->folder / "film.mp4";
    auto* sequence = cmd::active_sequence_for_edit(doc);
    if (!sequence)
        return refused(cmd::EditError::nothing_to_change);
    // The size is changed in the document that gets exported. At 320 pixels wide, each of the
    // eight columns of a counting picture that fills the frame is 40 pixels wide.
    sequence->video.width = 320;
    sequence->video.height = 180;
    const document::time::FrameRate rate = sequence->video.rate;
    // Over the title, for the whole film, with room for the clip's in-point at its end.
    const std::uint32_t counting_frames =
        kCountingInFrame + static_cast<std::uint32_t>(kFilmLength.to_seconds()) * kCountingRate + 1;
    // counting_frames is 1 + 30 + 1 = 32, so the movie holds the numbers 0 to 31. From 1/30 s on,
    // one second of it shows 1 to 30 and leaves one picture spare.
    if (auto ok = add_counting_clip(doc, fixture->folder, fixture->tracks.v2, counting_frames,
                                    Rational::make(kCountingInFrame, kCountingRate), Rational::integer(0), kFilmLength);
        !ok)
        return std::unexpected(ok.error());
    // Built after the counting clip is placed, because the cache gets its paths from the
    // document's media list at this moment.
    auto cache = check_media_cache(doc);
    tavel_app::export_::movie::ExportRequest request;
    request.range = document::time::TimeRange{Rational::integer(0), kFilmLength};
    request.target = film.string();
    request.choice = tavel_app::export_::presets::export_choice_by_id("web_small");
    request.burn_captions = true;
    QuietProgress progress;
    auto exported = ops.export_movie(std::make_shared<const document::Document>(doc), request, progress,
                                     tavel_app::export_::sources::sequence_sources(cache));
    if (!exported)
        return std::unexpected(exported.error().cancelled ? std::string("cancelled") : exported.error().reason);
    auto probed = ops.probe_media_file(film, common::media_error::MediaLimits{});
    if (!probed)
        return std::unexpected(common::media_error::to_string(probed.error()));
    // The film lies in the check's folder, so it must be read before the folder is removed.
    const auto content = read_film(film);
    remove_check_folder(fixture->folder);
    const double seconds = probed->duration.to_seconds();
    const std::uint64_t pictures =
        probed->video.empty() ? 0 : probed->video.front().frame_count.value_or(0);
    const auto whole_pictures = static_cast<std::uint64_t>(document::time::time_to_frame(rate, kFilmLength, false));
    if (pictures == whole_pictures && seconds >= 0.8 && seconds < 1.3 && content &&
        film_is_right(*content, rate, pictures))
        return {};
    // The text gives only count and length. When both look right, the cause is in what read_film
    // found or in the numbers and sound that film_is_right compared.
    return std::unexpected(fmt::format("the film has {} pictures and lasts {} s", pictures, shortest(seconds)));
}

}  // namespace shell::selftest
