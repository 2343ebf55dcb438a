#pragma once

#include "tavel_app/media/info/media_text.h"
#include "tavel_app/media/info/movie_info.h"

namespace tavel_app::media::boxes {

// The codec a sample entry's type code names, compared byte for byte; unknown codes are Other
// with fourcc_text of the code.
info::SourceVideoCodec video_codec_of(info::FourCc code);
info::SourceAudioCodec audio_codec_of(info::FourCc code);

}  // namespace tavel_app::media::boxes
