/*
 * Builds a Document from the parsed document.json value and writes one back. Reading takes the
 * known keys out of the top-level object one by one and keeps what is left as extra keys. The
 * order matters: bins are cleaned against the media of the timeline, the id counter is raised from
 * both, and titles are completed before validate_document judges the result. A failing step
 * returns at once, so a half-read document does not leave the reader. A format-1 value has to go
 * through migrate_v1_document first.
 */
#include "document/document_json.h"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_set>

#include "common/truncate.h"
#include "document/title_spec.h"
#include "document/validate.h"

namespace document {
namespace {

constexpr size_t kMaxBins = 500;
// Counted in characters, not bytes: 1000 two-byte letters take 2000 bytes and still fit.
constexpr size_t kMaxBinNameChars = 1000;
// The largest id a document may use; one more is left for the counter.
constexpr uint64_t kMaxId = 9'223'372'036'854'775'806ULL;

void clean_bins(std::vector<Bin>& bins, const Project& project) {
    std::unordered_set<uint64_t> media_ids;
    media_ids.reserve(project.media->size());
    for (const Shared<MediaItem>& m : *project.media)
        media_ids.insert(m->id);
    for (Bin& bin : bins) {
        // Unknown ids go first, so that repeats they stood between become neighbours: with 9
        // unknown, [3, 9, 3] becomes [3, 3] and then [3]. Repeats that are still apart, as in [3,
        // 7, 3], stay.
        std::erase_if(bin.media, [&](uint64_t id) { return !media_ids.contains(id); });
        bin.media.erase(std::unique(bin.media.begin(), bin.media.end()), bin.media.end());
        bin.name = common::truncate_chars(bin.name, kMaxBinNameChars);
    }
}

// Links count like the records' own ids, so the counter also reaches an id that only a link names.
// The media lists of bins are left out: after clean_bins they hold only ids of project media,
// which are seen here anyway.
uint64_t largest_id(const Project& project, const std::vector<Bin>& bins) {
    uint64_t largest = 0;
    auto see = [&](uint64_t id) { largest = std::max(largest, id); };
    for (const Shared<MediaItem>& m : *project.media)
        see(m->id);
    for (const Bin& b : bins)
        see(b.id);
    for (const Shared<Sequence>& s : *project.sequences) {
        see(s->id);
        for (const Shared<Marker>& m : *s->markers)
            see(m->id);
        for (const SharedList<Track>* tracks : {&s->video_tracks, &s->audio_tracks}) {
            for (const Shared<Track>& t : **tracks) {
                see(t->id);
                for (const Shared<Transition>& tr : *t->transitions)
                    see(tr->id);
                for (const Shared<Clip>& c : *t->clips) {
                    see(c->id);
                    if (c->link)
                        see(*c->link);
                    for (const Shared<Effect>& e : *c->effects)
                        see(e->id);
                }
            }
        }
    }
    return largest;
}

bool has_title(const Track& track) {
    return std::any_of(track.clips->begin(), track.clips->end(),
                       [](const Shared<Clip>& c) { return c->source.kind() == ClipSource::Kind::Title; });
}

// Every title's stored settings pass through TitleSpec and are merged back, so a loaded document
// holds only complete and clamped titles. Only the paths to title clips are made writable; at load
// nothing is shared, so nothing is copied.
void update_titles(Project& project) {
    const size_t sequence_count = project.sequences->size();
    for (size_t si = 0; si < sequence_count; ++si) {
        const Sequence& seen = *(*project.sequences)[si];
        for (bool video : {true, false}) {
            const SharedList<Track>& tracks = video ? seen.video_tracks : seen.audio_tracks;
            for (size_t ti = 0; ti < tracks->size(); ++ti) {
                if (!has_title(*(*tracks)[ti]))
                    continue;
                Sequence& sequence = project.sequences.make_writable()[si].make_writable();
                SharedList<Track>& writable_tracks = video ? sequence.video_tracks : sequence.audio_tracks;
                Track& track = writable_tracks.make_writable()[ti].make_writable();
                std::vector<Shared<Clip>>& clips = track.clips.make_writable();
                for (Shared<Clip>& shared_clip : clips) {
                    if (shared_clip->source.kind() != ClipSource::Kind::Title)
                        continue;
                    ClipSource::Title& title = *shared_clip.make_writable().source.as_title();
                    // from_json finishes its spec before merge_into changes the same object. A
                    // stored size of 2000 comes back as 1000.0, and keys the spec does not know
                    // stay.
                    TitleSpec::from_json(title.fields).merge_into(title.fields);
                }
            }
        }
    }
}

// Puts the place in front of the reader's message, as in: the bins: missing field "name".
DocumentError damaged_in(std::string_view where, const ReadError& error) {
    return DocumentError::damaged(fmt::format("{}: {}", where, error.message));
}

}  // namespace

ReadResult<Bin> read_bin_json(json::Value&& value) {
    // The order here is also the order of the array form: [5, "Clips", [3]] fills id, name and
    // media. Without media the list stays empty.
    static constexpr std::array kFields{
        field<&Bin::id, read_u64>("id", kRequired),
        field<&Bin::name, read_string>("name", kRequired),
        field<&Bin::media, read_vector<read_u64>>("media"),
    };
    return read_record(std::move(value), "Bin", kFields);
}

std::expected<Document, DocumentError> read_document_json(const json::Value& input) {
    // The explicit copy is a temporary, so this call picks the overload below and the caller's
    // value stays whole.
    return read_document_json(json::Value(input));
}

std::expected<Document, DocumentError> read_document_json(json::Value&& input) {
    // top points into this value, so it has to stay in place until the leftover keys are moved out
    // at the end.
    json::Value copy = std::move(input);
    json::Object* top = copy.if_object();
    if (top == nullptr)
        return std::unexpected(DocumentError::damaged("the document is not an object"));

    // remove_swap puts the last member in the freed place, which can change the order of the keys
    // that stay.
    std::optional<json::Value> timeline = top->remove_swap("timeline");
    if (!timeline)
        return std::unexpected(DocumentError::damaged("no timeline"));
    ReadResult<Project> project = read_project_json(std::move(*timeline));
    if (!project)
        return std::unexpected(damaged_in("the timeline", project.error()));

    Document doc;
    doc.timeline = std::move(*project);
    const std::vector<Shared<Sequence>>& sequences = *doc.timeline.sequences;

    // Taken out even if it proves unusable, so that it cannot end up among the extra keys.
    std::optional<json::Value> active = top->remove_swap("active");
    if (sequences.empty())
        return std::unexpected(DocumentError::damaged("no sequence"));
    // The first sequence is the answer unless "active" is an unsigned number that names another; a
    // wrong type or an unknown id is no error.
    doc.active = sequences.front()->id;
    if (active && active->is_unsigned()) {
        const uint64_t wanted = active->as_unsigned();
        if (std::any_of(sequences.begin(), sequences.end(),
                        [&](const Shared<Sequence>& s) { return s->id == wanted; })) {
            doc.active = wanted;
        }
    }

    if (std::optional<json::Value> bins = top->remove_swap("bins")) {
        auto read = read_vector<read_bin_json>(std::move(*bins));
        if (!read)
            return std::unexpected(damaged_in("the bins", read.error()));
        doc.bins = std::move(*read);
        if (doc.bins.size() > kMaxBins)
            return std::unexpected(DocumentError::limit("too many bins"));
    }
    clean_bins(doc.bins, doc.timeline);

    const uint64_t largest = largest_id(doc.timeline, doc.bins);
    if (largest > kMaxId)
        return std::unexpected(DocumentError::damaged("ids near the end of the range"));
    // The counter only goes up: with 40 as the largest id, 2 becomes 40 and 900 stays.
    doc.timeline.next_id = std::max(doc.timeline.next_id, largest);

    update_titles(doc.timeline);

    // Whatever the three removals left behind is kept for the next save.
    doc.extra = std::move(*top);
    if (auto valid = validate_document(doc); !valid)
        return std::unexpected(std::move(valid.error()));
    return doc;
}

std::expected<json::Value, WriteError> write_document_json(const Document& doc) {
    // Starting from the kept keys puts them ahead of the three inserted below. After a read they
    // hold none of those three.
    json::Object top = doc.extra;
    auto project = write_project_json(doc.timeline);
    if (!project)
        return std::unexpected(std::move(project.error()));
    top.insert("timeline", std::move(*project));
    top.insert("active", doc.active);
    json::Array bins;
    bins.reserve(doc.bins.size());
    for (const Bin& b : doc.bins) {
        json::Object o;
        o.insert("id", b.id);
        o.insert("name", b.name);
        json::Array media;
        media.reserve(b.media.size());
        for (uint64_t id : b.media)
            media.emplace_back(id);
        o.insert("media", std::move(media));
        bins.push_back(std::move(o));
    }
    top.insert("bins", std::move(bins));
    return json::Value(std::move(top));
}

std::expected<void, std::string> migrate_v1_document(json::Value& value) {
    json::Value old = std::move(value);
    // Set before the first check, so that a failure leaves null behind.
    value = nullptr;
    const json::Value* first_id = nullptr;
    if (const json::Value* sequences = old.find("sequences")) {
        if (const json::Array* list = sequences->if_array(); list != nullptr && !list->empty()) {
            first_id = (*list)[0].find("id");
        }
    }
    if (first_id == nullptr)
        return std::unexpected(std::string("the project has no sequence"));
    // Copied before old is moved from, since first_id points into old. The type is not checked: an
    // id of "one" is passed on as text.
    json::Value active = *first_id;
    json::Object migrated;
    migrated.insert("timeline", std::move(old));
    migrated.insert("active", std::move(active));
    migrated.insert("bins", json::Array{});
    value = std::move(migrated);
    return {};
}

}  // namespace document
