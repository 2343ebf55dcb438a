#include "tavel_app/media/video/video_decoder.h"

namespace tavel_app::media::video {

namespace {

const Rational kForwardWindow = Rational::integer(3);
const Rational kShortestCover = Rational::make(1, 1'000'000);

bool covers(const DecodedFrame& frame, Rational t) {
    Rational length = frame.duration < kShortestCover ? kShortestCover : frame.duration;
    return frame.time <= t && t < frame.time + length;
}

}  // namespace

std::expected<std::optional<DecodedFrame>, MediaError> VideoReader::frame_at(Rational t) {
    if (t.is_negative()) {
        t = Rational{};
    }
    if (held_ && covers(*held_, t)) {
        return held_;
    }
    bool forward = held_ && positioned_ && held_->time <= t && t < held_->time + kForwardWindow;
    if (!forward) {
        auto sought = decoder_->seek(t);
        if (!sought) {
            return std::unexpected(sought.error());
        }
        held_.reset();
        positioned_ = true;
    }
    for (;;) {
        auto next = decoder_->next_frame();
        if (!next) {
            return std::unexpected(next.error());
        }
        if (!*next) {
            positioned_ = false;
            if (held_) {
                Rational one = frame_length(decoder_->info().frame_rate);
                Rational length = held_->duration < one ? one : held_->duration;
                if (t < held_->time + length) {
                    return held_;
                }
            }
            return std::optional<DecodedFrame>{};
        }
        held_ = std::move(**next);
        if (covers(*held_, t) || t < held_->time) {
            return held_;
        }
    }
}

std::expected<Picture, MediaError> read_back_nv12(const DecodedFrame& frame) {
    return frame.image;
}

}  // namespace tavel_app::media::video
