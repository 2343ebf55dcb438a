#pragma once

#include <string>

#include "platform/media/media_type.h"
#include "platform/media/source_reader.h"
#include "common/media_error/media_error.h"
#include "tavel_app/media/info/system_reader.h"

namespace tavel_app::media::system {

// The name of the system's media reader in messages.
inline constexpr const char* kSystemName = "FFmpeg";

// The process's system reader of movie files, on the platform's source reader. Stateless; any
// number of threads may open files through it at once. An opened source obeys the interrupt of
// the opening thread's InterruptScope.
info::SystemReader& system_reader();

// The stream description the movie records are built from, attribute by attribute.
info::SystemStreamType to_system_stream_type(const platform::media::MediaType& type);

// A failed system call as a media error: the I/O error for a file that cannot be read,
// Cancelled when the reader was interrupted, else Decode "FFmpeg: {} ({})" with the system's text
// and its code as "0x" and eight lower-case hexadecimal digits.
common::media_error::MediaError system_failure(const platform::media::ReaderError& failure);

}  // namespace tavel_app::media::system
