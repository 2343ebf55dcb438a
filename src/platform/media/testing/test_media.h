#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/test_tools/tool_run.h"

namespace platform::media::testing {

// Media files for tests, made with Debian's ffmpeg on first use in a process (so once per run)
// below a folder of the test build. Pictures carry their frame index twice: as a row of eight
// blocks across the top 32 lines (block k, 16 pixels wide, is white when bit k of the index is
// set) and drawn as digits for a person looking at them. Sounds are sine tones of 1/8 amplitude.
class TestMedia {
  public:
    explicit TestMedia(std::filesystem::path folder);

    // The path of a named fixture, made if this process has not made it yet. Stops the test
    // program with a message when ffmpeg is missing or fails. Names: see test_media.cpp.
    std::filesystem::path get(const std::string& name) const;
    // A file `name` made by ffmpeg from these arguments (the output path follows them), once per
    // process; stops the test program with ffmpeg's output when it fails.
    std::filesystem::path make(const std::string& name, std::vector<std::string> arguments) const;
    // A path in the folder for files a test writes itself.
    std::filesystem::path scratch(const std::string& name) const;

    const std::filesystem::path& folder() const { return folder_; }

  private:
    std::filesystem::path folder_;
};

// Runs ffmpeg with these arguments after its quiet, overwrite-allowed defaults.
test_tools::ToolRun run_ffmpeg(const std::vector<std::string>& arguments);

// The frame index read back from an 8-bit luma plane of a coded picture (block centres, row 16).
int frame_code(const unsigned char* luma, size_t stride, unsigned width);

// Picture size and rate of the coded fixtures.
inline constexpr unsigned kWidth = 128;
inline constexpr unsigned kHeight = 72;

}  // namespace platform::media::testing
