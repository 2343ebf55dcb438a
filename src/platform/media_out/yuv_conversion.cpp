/*
 * Converts packed BGRA pictures to planar 4:2:0 with a libswscale context that create() sets up
 * once and each convert() reuses. The object owns the context and frees it when destroyed. With
 * one thread the caller's pointers go straight to the library; with more, its input and output
 * memory is first wrapped in frames that borrow it, so both paths write into the caller's planes.
 */
#include "platform/media_out/yuv_conversion.h"

#include <algorithm>

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace platform::media_out {

namespace {

// Given to av_buffer_create as the free callback, so dropping the last reference leaves the
// caller's memory alone. A null callback would make the library free it.
void keep_buffer(void*, uint8_t*) {}

// A frame that lends the caller's storage to the library without copying it.
struct BorrowedFrame {
    AVFrame* frame = av_frame_alloc();
    ~BorrowedFrame() { av_frame_free(&frame); }

    int lend(AVPixelFormat format, int width, int height, uint8_t* const planes[], const int strides[], int count,
             const int plane_heights[]) {
        if (!frame)
            return AVERROR(ENOMEM);
        frame->format = format;
        frame->width = width;
        frame->height = height;
        for (int p = 0; p < count; ++p) {
            frame->data[p] = planes[p];
            frame->linesize[p] = strides[p];
            // An output frame without buffers would get new planes from the library, and the
            // result would miss the caller's. A BGRA plane 1920 wide and 1080 high is 7680 × 1080
            // = 8,294,400 bytes. If a later plane fails, the destructor releases the earlier
            // references.
            frame->buf[p] = av_buffer_create(planes[p], static_cast<size_t>(strides[p]) * plane_heights[p],
                                             keep_buffer, nullptr, 0);
            if (!frame->buf[p])
                return AVERROR(ENOMEM);
        }
        return 0;
    }
};

}  // namespace

std::unique_ptr<YuvConversion> YuvConversion::create(int width, int height, int threads) {
    if (width <= 0 || height <= 0)
        return nullptr;
    threads = std::max(threads, 1);
    SwsContext* s = sws_alloc_context();
    if (!s)
        return nullptr;
    // The options have to be in place before sws_init_context, which builds the scaler from them.
    const bool set = av_opt_set_int(s, "srcw", width, 0) >= 0 && av_opt_set_int(s, "srch", height, 0) >= 0 &&
                     av_opt_set_int(s, "dstw", width, 0) >= 0 && av_opt_set_int(s, "dsth", height, 0) >= 0 &&
                     av_opt_set_int(s, "src_format", AV_PIX_FMT_BGRA, 0) >= 0 &&
                     av_opt_set_int(s, "dst_format", AV_PIX_FMT_YUV420P, 0) >= 0 &&
                     av_opt_set_int(s, "sws_flags", SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INP, 0) >= 0 &&
                     av_opt_set_int(s, "threads", threads, 0) >= 0;
    if (!set || sws_init_context(s, nullptr, nullptr) < 0) {
        sws_freeContext(s);
        return nullptr;
    }
    // The closing arguments leave brightness at 0 and contrast and saturation at 1.0, which is 1
    // << 16 in 16.16 fixed point.
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    // RGB in is full range; YUV out limited, both BT.709.
    sws_setColorspaceDetails(s, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
    return std::unique_ptr<YuvConversion>(new YuvConversion(s, width, height, threads));
}

YuvConversion::~YuvConversion() { sws_freeContext(scaler_); }

int YuvConversion::convert(const uint8_t* bgra, uint8_t* const planes[3], const int strides[3]) {
    const int strides_in[1] = {width_ * 4};
    if (threads_ == 1) {
        const uint8_t* rows[1] = {bgra};
        // Success returns the number of rows written, folded here to 0.
        const int rc = sws_scale(scaler_, rows, strides_in, 0, height_, planes, strides);
        return rc < 0 ? rc : 0;
    }
    // Only the frame call spreads the work over the library's threads.
    BorrowedFrame in, out;
    uint8_t* const in_planes[1] = {const_cast<uint8_t*>(bgra)};  // only read
    const int in_heights[1] = {height_};
    // Rounded up so that an odd last row has chroma: 101 rows give 51.
    const int chroma = (height_ + 1) / 2;
    const int out_heights[3] = {height_, chroma, chroma};
    if (int rc = in.lend(AV_PIX_FMT_BGRA, width_, height_, in_planes, strides_in, 1, in_heights); rc < 0)
        return rc;
    if (int rc = out.lend(AV_PIX_FMT_YUV420P, width_, height_, planes, strides, 3, out_heights); rc < 0)
        return rc;
    return std::min(sws_scale_frame(scaler_, out.frame, in.frame), 0);
}

}  // namespace platform::media_out
