/*
 * Helpers for the model tests: they make folders and files on disk, and build models and catalogue
 * text to go with them. model_of takes its checksums from sha256_hex, so bytes stored with
 * write_bytes match the model made from the same contents.
 */
#include "shell/ml/test_support.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <fstream>

#include "shell/update/web.h"

namespace shell::ml::testing {

// Call this from a running test, as there is no current test info outside one. Suite "A", test "B"
// and name "cache" give "A.B/cache". Calling it again with the same name in one test empties the
// folder again.
std::filesystem::path fresh_folder(std::string_view name) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::filesystem::path folder = std::filesystem::path(ZVP_TEST_OUTPUT) /
                                   (std::string(info->test_suite_name()) + "." + info->name()) / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

void write_bytes(const std::filesystem::path& path, std::string_view bytes) {
    // Makes missing parent folders, so the path may lie deeper than what exists; an existing file
    // is replaced.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string sha256_hex(std::string_view bytes) {
    std::array<uint8_t, 32> digest{};
    crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return update::hex_lower_32(digest);
}

Model model_of(std::string id, std::initializer_list<std::string_view> contents) {
    Model model;
    // The name is built before id is moved from on the next line. model_of("m", {"ab", "c"}) gives
    // "m-files" with f0 of 2 bytes and f1 of 1.
    model.name = id + "-files";
    model.id = std::move(id);
    model.version = "1";
    size_t i = 0;
    for (std::string_view content : contents) {
        ModelFile file;
        file.name = "f" + std::to_string(i++);
        file.size = content.size();
        file.sha256 = sha256_hex(content);
        model.file.push_back(std::move(file));
    }
    return model;
}

// The extra lines go in as they are. model_lines must end in a line break, because the
// [[model.file]] header follows directly and has to start its own line. file_lines extend that
// file's table or open new ones. The checksum has 64 digits, the hex length of 32 bytes.
std::string catalogue_text(std::string_view model_lines, std::string_view file_lines) {
    return "format = 1\nbase_url = \"https://models.example\"\n[[model]]\nid = \"a\"\nname = \"a\"\n"
           "version = \"1\"\nkind = \"speech\"\nlicence = \"l\"\nweights_licence = \"w\"\nproject = \"p\"\n"
           "source = \"s\"\n" +
           std::string(model_lines) + "[[model.file]]\nname = \"f\"\nsize = 1\nsha256 = \"" + std::string(64, '0') +
           "\"\n" + std::string(file_lines);
}

}  // namespace shell::ml::testing
