#pragma once

#include <memory>

#include "tavel_app/export/movie/movie_export.h"
#include "tavel_app/export/still/still_export.h"
#include "tavel_app/media/cache/media_cache.h"

namespace tavel_app::export_::sources {

// The export's sound: the sequence's whole mix through the media cache. A clip whose sound
// cannot be decoded fails it with a text naming the clip and its file; one whose sound ends
// early is silent past its end.
decltype(movie::ExportSources::sound) sequence_mix(std::shared_ptr<media::cache::MediaCache> cache);

// The export's frames: the sequence's composition at each frame time, scaled to fit the export
// size and centred on it with bars where the shapes differ, drawn by the compositor's threads.
// A clip whose picture cannot be had ends the frames with the source's failure naming it.
decltype(movie::ExportSources::frames) sequence_frames(std::shared_ptr<media::cache::MediaCache> cache);

// Both, as the editor's export uses them.
movie::ExportSources sequence_sources(std::shared_ptr<media::cache::MediaCache> cache);

// The still export's drawing: the sequence at its own size on the processor.
still::StillFrameDrawer sequence_still(std::shared_ptr<media::cache::MediaCache> cache);

// The composition of one export frame: the inner composition when it is the export's size, else
// a W × H composition showing it centred at its own scale, or stretched to it when the sides
// differ by no more than the rounding to even sizes.
std::shared_ptr<const compositor::model::Composition> fit_to_export(
    std::shared_ptr<const compositor::model::Composition> inner, uint32_t width, uint32_t height);

}  // namespace tavel_app::export_::sources
