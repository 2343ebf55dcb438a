/*
 * Opens a media file with FFmpeg's libavformat, reading through an already open descriptor instead
 * of a path. Demuxer::open builds an I/O context whose callbacks, read_packet and seek_file, get
 * the Demuxer itself as their opaque pointer, so the object must stay at one address and is handed
 * out in a unique_ptr. The Interrupt is consulted both by the reads and by the library's own
 * callback. Any failure returns a ReaderError, and the destructor frees whatever had been set up
 * by then.
 */
#include "platform/media/demuxer.h"

#include <unistd.h>
#include <cerrno>
#include <mutex>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

namespace platform::media {

namespace {

void quiet_library_once() {
    // Failures come back as values; the library's own chatter on stderr would only repeat them.
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

int read_packet(void* opaque, uint8_t* buffer, int size) {
    auto* self = static_cast<Demuxer*>(opaque);
    if (self->interrupt().fired()) {
        return AVERROR_EXIT;
    }
    for (;;) {
        ssize_t n = ::read(self->file().fd(), buffer, static_cast<size_t>(size));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return AVERROR(errno);
        }
        // read reports the end of the file as 0, but the library expects AVERROR_EOF from this
        // callback.
        return n == 0 ? AVERROR_EOF : static_cast<int>(n);
    }
}

int64_t seek_file(void* opaque, int64_t offset, int whence) {
    auto* self = static_cast<Demuxer*>(opaque);
    // With this flag the library asks for the total size, and the file position must not move.
    if (whence & AVSEEK_SIZE) {
        auto size = self->file().size();
        return size ? static_cast<int64_t>(*size) : AVERROR(EIO);
    }
    // A hint of the library's own that lseek does not know, so it is taken off before whence is
    // passed on.
    whence &= ~AVSEEK_FORCE;
    off_t result = ::lseek(self->file().fd(), static_cast<off_t>(offset), whence);
    return result < 0 ? AVERROR(errno) : static_cast<int64_t>(result);
}

int interrupt_callback(void* opaque) {
    return static_cast<const Interrupt*>(opaque)->fired() ? 1 : 0;
}

// Demuxers call this hook when a file's content refers to another file or address; refusing keeps
// such content from having it opened.
int refuse_open(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
    return AVERROR(EPERM);
}

}  // namespace

std::string library_error_text(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    if (av_strerror(code, text, sizeof text) < 0) {
        return "unknown error";
    }
    return text;
}

ReaderError library_error(int code, const Interrupt& interrupt) {
    ReaderError error;
    // A fired interrupt wins over the code, since the library may report the abort as some other
    // error: EIO after an interrupt still becomes Interrupted, with its code kept.
    if (interrupt.fired() || code == AVERROR_EXIT) {
        error.kind = ReaderError::Kind::Interrupted;
        error.code = code;
        error.message = "interrupted";
        return error;
    }
    error.kind = ReaderError::Kind::System;
    error.code = code;
    error.message = library_error_text(code);
    return error;
}

// The Interrupt gets its own heap object because the library keeps a raw pointer to it for its
// callback.
Demuxer::Demuxer(RegularFile file, Interrupt interrupt)
    : file_(std::move(file)), interrupt_(std::make_unique<Interrupt>(std::move(interrupt))) {}

Demuxer::~Demuxer() {
    if (context_) {
        avformat_close_input(&context_);
    }
    if (io_) {
        // Freed through the context, as the library may have replaced the buffer that open
        // allocated. With custom I/O, closing the input leaves both to their owner.
        av_freep(&io_->buffer);
        avio_context_free(&io_);
    }
}

std::expected<std::unique_ptr<Demuxer>, ReaderError> Demuxer::open(RegularFile file, Options options) {
    quiet_library_once();
    std::unique_ptr<Demuxer> self(new Demuxer(std::move(file), std::move(options.interrupt)));
    auto size = self->file_.size();
    if (!size) {
        ReaderError error;
        error.kind = ReaderError::Kind::Io;
        error.io = size.error();
        return std::unexpected(error);
    }
    self->size_ = static_cast<int64_t>(*size);

    auto* buffer = static_cast<unsigned char*>(av_malloc(options.buffer_size));
    if (!buffer) {
        return std::unexpected(library_error(AVERROR(ENOMEM), self->interrupt()));
    }
    self->io_ = avio_alloc_context(buffer, static_cast<int>(options.buffer_size), 0, self.get(), read_packet,
                                   nullptr, seek_file);
    if (!self->io_) {
        // The buffer has no other owner until the I/O context exists; after that the destructor
        // frees it.
        av_free(buffer);
        return std::unexpected(library_error(AVERROR(ENOMEM), self->interrupt()));
    }
    AVFormatContext* context = avformat_alloc_context();
    if (!context) {
        return std::unexpected(library_error(AVERROR(ENOMEM), self->interrupt()));
    }
    context->pb = self->io_;
    context->flags |= AVFMT_FLAG_CUSTOM_IO;
    context->interrupt_callback.callback = interrupt_callback;
    context->interrupt_callback.opaque = self->interrupt_.get();
    context->io_open = refuse_open;
    // On failure the library frees the context itself.
    int rc = avformat_open_input(&context, options.name_hint.c_str(), nullptr, nullptr);
    if (rc < 0) {
        return std::unexpected(library_error(rc, self->interrupt()));
    }
    // Stored only after a successful open, so the destructor never closes a context the library
    // has already freed. A later failure to find stream info leaves the closing to the destructor.
    self->context_ = context;
    if (options.find_stream_info) {
        rc = avformat_find_stream_info(context, nullptr);
        if (rc < 0) {
            return std::unexpected(library_error(rc, self->interrupt()));
        }
    }
    return self;
}

}  // namespace platform::media
