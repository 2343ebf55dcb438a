#include <utility>

#include "tavel_app/media/video/video_decoder.h"

namespace tavel_app::media::video {

namespace {

const Rational kForwardWindow = Rational::integer(3);
// Times that went through floating point (speed, remap) land up to half a microsecond before
// the frame start they stand for.
const Rational kReachSlack = Rational::make(1, 2'000'000);

bool reached(const DecodedFrame& frame, Rational t) {
    return frame.time <= t + (frame.time_slack > kReachSlack ? frame.time_slack : kReachSlack);
}

uint64_t bytes_of(const DecodedFrame& frame) {
    uint64_t bytes = 0;
    for (const auto& plane : frame.image.planes) {
        bytes += plane.data ? plane.data->size() : 0;
    }
    return bytes;
}

}  // namespace

Rational VideoReader::last_frame_end(const DecodedFrame& frame) const {
    const Rational one = frame_length(decoder_->info().frame_rate);
    return frame.time + (frame.duration < one ? one : frame.duration);
}

void VideoReader::keep_run(uint64_t bytes) {
    run_budget_ = bytes;
    while (run_bytes_ > run_budget_ && !run_.empty()) {
        run_bytes_ -= bytes_of(run_.front());
        run_.pop_front();
    }
}

void VideoReader::hold(DecodedFrame frame) {
    if (held_ && run_budget_ > 0) {
        run_bytes_ += bytes_of(*held_);
        run_.push_back(std::move(*held_));
        keep_run(run_budget_);
    }
    held_ = std::move(frame);
}

bool VideoReader::last_frame_covers(Rational t) const {
    return held_ && reached(*held_, t) && t < last_frame_end(*held_);
}

std::expected<std::optional<DecodedFrame>, MediaError> VideoReader::frame_at(Rational t, std::stop_token stop) {
    if (t.is_negative()) {
        t = Rational{};
    }
    // A frame shows from its start until the next frame's start, which is known only once the
    // next frame is decoded: the frames' own durations can overlap the next start, or end
    // before it (a variable-rate stream whose frames carry the shortest length).
    following_.reset();
    if (held_ && ahead_ && reached(*held_, t) && !reached(*ahead_, t)) {
        following_ = ahead_;
        return held_;
    }
    // After the end of the stream the held frame still answers the times it covers: a seek
    // would decode again everything from the key frame before it.
    if (!positioned_ && !ahead_ && last_frame_covers(t)) {
        return held_;
    }
    // A step back among the frames decoded on the way to the held one.
    if (held_ && !run_.empty() && reached(run_.front(), t) && !reached(*held_, t)) {
        size_t i = 0;
        while (i + 1 < run_.size() && reached(run_[i + 1], t)) {
            ++i;
        }
        following_ = i + 1 < run_.size() ? run_[i + 1] : *held_;
        return run_[i];
    }
    if (stop.stop_requested()) {
        return std::unexpected(MediaError::cancelled());
    }
    // Up to the time of the last seek, decoding on is never longer than seeking again: the key
    // frame before t is at or before the one that seek went to. A decoding stopped on its way
    // there is so taken up again rather than begun anew.
    const bool forward = held_ && positioned_ && held_->time <= t &&
                         (t < held_->time + kForwardWindow || (sought_ && t <= *sought_));
    if (!forward) {
        auto sought = decoder_->seek(t);
        if (!sought) {
            return std::unexpected(sought.error());
        }
        sought_ = t;
        held_.reset();
        ahead_.reset();
        run_.clear();
        run_bytes_ = 0;
        positioned_ = true;
    }
    for (;;) {
        std::optional<DecodedFrame> next;
        if (ahead_) {
            next = std::exchange(ahead_, std::nullopt);
        } else {
            if (stop.stop_requested()) {
                return std::unexpected(MediaError::cancelled());
            }
            auto decoded = decoder_->next_frame();
            if (!decoded) {
                return std::unexpected(decoded.error());
            }
            next = std::move(*decoded);
        }
        if (!next) {
            positioned_ = false;
            if (last_frame_covers(t)) {
                return held_;
            }
            return std::optional<DecodedFrame>{};
        }
        if (!reached(*next, t)) {
            if (held_ && reached(*held_, t)) {
                ahead_ = std::move(next);  // the held frame shows until this one starts
                following_ = ahead_;
            } else {
                hold(std::move(*next));  // before the first frame: the first frame
            }
            return held_;
        }
        hold(std::move(*next));
    }
}

std::expected<Picture, MediaError> read_back_nv12(const DecodedFrame& frame) {
    return frame.image;
}

}  // namespace tavel_app::media::video
