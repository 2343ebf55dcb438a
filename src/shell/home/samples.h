#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace shell::home {

struct Companion {
    std::string file_name;
    std::span<const std::uint8_t> bytes;
};

// A file the program carries for practice; every use writes a fresh copy.
struct Sample {
    std::string key;
    std::string title;
    std::string summary;
    std::string detail;
    std::string file_name;
    std::span<const std::uint8_t> bytes;
    std::span<const std::uint8_t> poster;  // JPEG
    std::vector<Companion> companions;
    bool portrait = false;

    static Sample make(std::string key, std::string title, std::string summary, std::string detail, std::string file_name,
                       std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> poster);
};

// The built-in samples in catalogue order, their texts in the current language.
std::vector<Sample> sample_catalogue();

// Lets a test fail the write of the n-th file of a copy (counting from 0).
using WriteFault = std::function<bool(std::size_t file)>;

// Writes a copy of the sample into the samples folder under the first free name (Coast.mp4,
// Coast 2.mp4 ... Coast 999.mp4; a sample with companions gets a folder of its own, A day
// outdoors, A day outdoors 2 ...) and answers the path to open. Each file goes through a temporary
// name and is renamed into place, never over an existing one; on a failure what this copy wrote
// is removed, so no partial copy stands under a sample's name.
std::expected<std::filesystem::path, std::string> copy_out_sample(const Sample& sample,
                                                                  const std::filesystem::path& samples_folder,
                                                                  const WriteFault& fault = {});

}  // namespace shell::home
