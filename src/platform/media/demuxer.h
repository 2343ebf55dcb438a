#pragma once

#include <cstddef>
#include <expected>
#include <memory>
#include <string>

extern "C" {
#include <libavformat/avformat.h>
}

#include "platform/files/regular_file.h"
#include "platform/media/interrupt.h"
#include "platform/media/source_reader.h"

namespace platform::media {

using files::RegularFile;

// FFmpeg's container reading over a regular file that we opened: the library reads through our
// descriptor, may open nothing by name (references to other files and protocols are refused) and
// stops waiting once the interrupt fires. For code that drives libavformat itself; the source
// reader is built on it.
class Demuxer {
  public:
    struct Options {
        Interrupt interrupt;
        size_t buffer_size = 65'536;
        // A file name whose extension hints at the container; only the probe reads it.
        std::string name_hint;
        // Whether the library reads ahead to complete the streams' descriptions.
        bool find_stream_info = true;
    };

    // The file is read from its current position on, and must be positioned at its start.
    static std::expected<std::unique_ptr<Demuxer>, ReaderError> open(RegularFile file, Options options);
    ~Demuxer();
    Demuxer(const Demuxer&) = delete;
    Demuxer& operator=(const Demuxer&) = delete;

    AVFormatContext* context() const { return context_; }
    const Interrupt& interrupt() const { return *interrupt_; }
    const RegularFile& file() const { return file_; }

  private:
    Demuxer(RegularFile file, Interrupt interrupt);

    RegularFile file_;
    std::unique_ptr<Interrupt> interrupt_;  // its address is handed to the library
    AVIOContext* io_ = nullptr;
    AVFormatContext* context_ = nullptr;
    int64_t size_ = -1;
};

// The error of a failed library call: Interrupted when the interrupt fired (or the call said it
// was stopped), System with the library's text otherwise.
ReaderError library_error(int code, const Interrupt& interrupt);
// The library's own text for an error code.
std::string library_error_text(int code);

}  // namespace platform::media
