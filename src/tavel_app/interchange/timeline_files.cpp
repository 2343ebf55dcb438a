/*
 * Moves a timeline between the document and files in four formats: xmeml, EDL, OTIO and FCPXML.
 * Export runs the format's writer in memory, settles the target path, which for a bundle lies
 * inside a folder, and writes the text through a temporary file. Import goes the other way: the
 * extension gives a first format, the text is read under the timeline limits, the content of an
 * XML file may change that format, and the chosen reader adds a sequence that then becomes the
 * active one. Both return notes for the user, or an error as display text.
 */
#include "tavel_app/interchange/timeline_files.h"

#include <sys/stat.h>

#include <cerrno>

#include <fmt/format.h>

#include "common/truncate.h"
#include "document/frame_rate_text.h"
#include "tavel_app/interchange/edl/edl_reader.h"
#include "tavel_app/interchange/edl/edl_writer.h"
#include "tavel_app/interchange/fcpxml/fcpxml_reader.h"
#include "tavel_app/interchange/fcpxml/fcpxml_writer.h"
#include "tavel_app/interchange/otio/otio_reader.h"
#include "tavel_app/interchange/otio/otio_writer.h"
#include "tavel_app/interchange/text/temp_file.h"
#include "tavel_app/interchange/text/text_file.h"
#include "tavel_app/interchange/text/white_space.h"
#include "tavel_app/interchange/timeline/lookup.h"
#include "tavel_app/interchange/xmeml/xmeml_reader.h"
#include "tavel_app/interchange/xmeml/xmeml_writer.h"

namespace tavel_app::interchange {
namespace {

namespace fs = std::filesystem;

constexpr const char* kBundleDocument = "Info.fcpxml";

// The extension is lower-cased before the comparison, so "Cut.FCPXMLD" is a bundle name too.
bool is_bundle_name(const fs::path& path) {
    return text::ascii_lower(path.extension().native()) == ".fcpxmld";
}

// stat follows symbolic links, so a link to a folder counts as a folder. A path that cannot be
// examined counts as none.
bool is_folder(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// No timeline format here turns one clip's sound off while it plays on.
bool has_muted_sound(const document::Sequence& sequence) {
    // Clips on video tracks carry a mute flag of their own, so both lists are searched, up to the
    // first muted clip.
    for (const auto* list : {&sequence.video_tracks, &sequence.audio_tracks}) {
        for (const auto& track : **list) {
            for (const auto& clip : *track->clips) {
                if (clip->audio->mute)
                    return true;
            }
        }
    }
    return false;
}

}  // namespace

std::expected<std::vector<std::string>, std::string> export_timeline(const document::Document& document,
                                                                     TimelineFormat format, const fs::path& path) {
    const auto& media = document.timeline.media;
    const auto& sequences = document.timeline.sequences;
    auto written = format == TimelineFormat::Xmeml ? xmeml::write_xmeml(media, sequences, document.active)
                   : format == TimelineFormat::Edl ? edl::write_edl(media, sequences, document.active)
                   : format == TimelineFormat::Otio ? otio::write_otio(media, sequences, document.active)
                                                    : fcpxml::write_fcpxml(media, sequences, document.active);
    // The whole text exists in memory before the disk is touched, so a writer's refusal, such as
    // an active id that matches no sequence, leaves neither a file nor a new folder behind.
    if (!written)
        return std::unexpected(to_string(written.error()));
    fs::path target = path;
    // The folder is made without asking first whether it exists. EEXIST is accepted when a folder
    // is already there; a plain file of that name is reported as ENOTDIR.
    if (format == TimelineFormat::Fcpxml && is_bundle_name(path)) {
        // Other editors open an FCPXML bundle as a folder; files they keep in it stay.
        if (::mkdir(path.c_str(), 0777) != 0 && !(errno == EEXIST && is_folder(path)))
            return std::unexpected(common::to_string(common::IoError::from_errno(errno == EEXIST ? ENOTDIR : errno)));
        target = path / kBundleDocument;
    }
    if (auto ok = text::write_through_temp_file(target, written->text); !ok)
        return std::unexpected(ok.error());
    if (const auto* sequence = timeline::find_sequence(sequences, document.active); sequence && has_muted_sound(*sequence))
        written->notes.emplace_back("Muted sound was written as playing; these files cannot turn a clip's sound off.");
    return std::move(written->notes);
}

std::expected<std::vector<std::string>, std::string> import_timeline(document::Document& document, const fs::path& path,
                                                                     std::string_view not_a_timeline) {
    auto kind = timeline::timeline_file_kind(path);
    // The extension alone decides here, before the disk is read, so a path of an unknown kind is
    // refused even when no such file exists.
    if (!kind)
        return std::unexpected(std::string(not_a_timeline));
    const text::Limits limits = text::Limits::timelines();
    fs::path file = path;
    // Only FCPXML looks inside a folder. A folder with another format's extension goes on to
    // read_text_file and fails there.
    if (*kind == TimelineFormat::Fcpxml && is_folder(path))
        file = path / kBundleDocument;
    auto content = text::read_text_file(limits, file);
    if (!content)
        return std::unexpected(to_string(content.error()));
    if (*kind == TimelineFormat::Fcpxml || *kind == TimelineFormat::Xmeml) {
        const bool xml_name = *kind == TimelineFormat::Xmeml;
        // The content outranks the extension: "<xmeml" within the first 4,096 characters picks the
        // xmeml reader even for a .fcpxml file, and an .xml file that holds "<fcpxml" goes to the
        // FCPXML reader. A .fcpxml file with neither mark still goes to that reader, which reports
        // the error in its own words.
        const bool xmeml = common::truncate_chars(*content, 4096).find("<xmeml") != std::string::npos;
        kind = xmeml ? TimelineFormat::Xmeml : TimelineFormat::Fcpxml;
        // An XML file of neither kind (an effect or a clip saved on its own) holds no timeline.
        if (!xmeml && xml_name && content->find("<fcpxml") == std::string::npos)
            return std::unexpected(to_string(common::media_error::MediaError::parse("the file holds no timeline")));
    }
    // Stands in when the document has no active sequence: the EDL reader takes its rate and size
    // from here, the OTIO reader its size.
    document::VideoFormat active{1920, 1080, {25, 1}, false, {1, 1}};
    bool from_active = false;
    for (const auto& s : *document.timeline.sequences) {
        if (s->id == document.active) {
            active = s->video;
            from_active = true;
            break;
        }
    }
    std::error_code ec;
    // Taken from the file rather than from the path passed in, so for a bundle this is the bundle
    // folder itself. The error_code overload keeps fs::absolute from throwing on a file system
    // error.
    const fs::path folder = fs::absolute(file, ec).parent_path();
    document::Project& project = document.timeline;
    auto read = *kind == TimelineFormat::Xmeml ? xmeml::read_xmeml(project, *content, limits, folder)
                : *kind == TimelineFormat::Edl
                    ? edl::read_edl(project, *content, active.rate, active.width, active.height, limits, folder)
                : *kind == TimelineFormat::Otio ? otio::read_otio(project, *content, active.width, active.height, limits, folder)
                                                : fcpxml::read_fcpxml_text(project, *content, limits, folder);
    if (!read)
        return std::unexpected(to_string(read.error()));
    // Set only after the reader succeeded, so a failed import leaves the active sequence as it
    // was.
    document.active = read->sequence_id;
    // The format was copied out before the reader ran, so the note names the rate of the sequence
    // that was open and not that of the new one. A rate of 25/1 is printed as 25; a rate with
    // another denominator goes through frame_rate_text.
    if (*kind == TimelineFormat::Edl) {
        // The list itself names no rate: say which one its timecodes were counted at.
        read->notes.insert(read->notes.begin(),
                           fmt::format("The edit decision list names no frame rate; its timecodes were read at {} frames a "
                                       "second, {}.",
                                       active.rate.denominator == 1 ? std::to_string(active.rate.numerator)
                                                                    : document::frame_rate_text(active.rate),
                                       from_active ? "the rate of the sequence that was open" : "the usual rate"));
    }
    return std::move(read->notes);
}

}  // namespace tavel_app::interchange
