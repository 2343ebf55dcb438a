/*
 * Builds the inputs that tests of the package layer feed in, and captures the log output they
 * check. Raw entries carry their bytes together with method, checksum and sizes, and the archive
 * writer lays them out as a ZIP in memory, copying those fields as given. Manifest text and
 * document text become entries first, then an archive, which can be written into a folder
 * belonging to the running test. Sample documents go through the JSON parser and the document
 * reader, so building one exercises both. Log capture swaps global logging state for the lifetime
 * of an object, so captures that overlap must end in reverse order.
 */
#include "document/package/test_support.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <sstream>

#include "document/document_json.h"

namespace document {
// GoogleTest finds PrintTo by argument-dependent lookup, which is why this overload sits in this
// namespace and not with the helpers below.
void PrintTo(const OpenError& error, std::ostream* out) {
    *out << package::debug_string(error);
}
}  // namespace document

namespace document::package {
void PrintTo(const OpenFailure& failure, std::ostream* out) {
    *out << debug_string(failure);
}
}  // namespace document::package

namespace document::package::testing {
namespace {

namespace fs = std::filesystem;

// Writes the low byte first, as ZIP requires, and drops everything above 16 bits: 0x4b50 becomes
// 50 4b.
void put16(std::vector<uint8_t>& out, uint64_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint64_t v) {
    put16(out, v & 0xFFFF);
    put16(out, (v >> 16) & 0xFFFF);
}

}  // namespace

json::Value js(std::string_view text) {
    std::string t(text);
    // Every apostrophe is replaced, even inside a string value, so test text cannot hold a literal
    // one.
    for (char& c : t) {
        if (c == '\'')
            c = '"';
    }
    auto v = json::parse(t);
    if (!v) {
        // Marks the test as failed without stopping it; the caller goes on with a default value.
        ADD_FAILURE() << "bad test JSON: " << json::to_string(v.error()) << ": " << t;
        return {};
    }
    return std::move(*v);
}

std::vector<uint8_t> bytes_of(std::string_view text) {
    return {text.begin(), text.end()};
}

std::string text_of(std::span<const uint8_t> bytes) {
    return {bytes.begin(), bytes.end()};
}

Document full_document() {
    std::ifstream in(std::string(ZVP_TESTDATA) + "/full_document.json", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    auto value = json::parse(s.str());
    EXPECT_TRUE(value.has_value());
    auto document = read_document_json(*value);
    EXPECT_TRUE(document.has_value()) << to_string(document.error());
    return document.value_or(Document{});
}

// Clip ids count up from 100 and next_id is the first one unused. With 3 clips the ids are 100 to
// 102, the starts "0", "1" and "2", the media duration "4" and next_id 103. Doubled braces in the
// format strings come out as single ones.
Document document_with_clips(size_t clips) {
    std::string list;
    list.reserve(clips * 80);
    for (size_t i = 0; i < clips; ++i) {
        if (i > 0)
            list += ',';
        list += fmt::format(
            R"({{"id":{},"source":{{"kind":"media","media":1}},"start":"{}","duration":"1"}})", 100 + i, i);
    }
    const std::string text = fmt::format(
        R"({{"timeline":{{"media":[{{"id":1,"name":"a.mov","path":"/films/a.mov","kind":"video","duration":"{}"}}],)"
        R"("sequences":[{{"id":2,"name":"Main","video":[1920,1080,"25"],)"
        R"("video_tracks":[{{"id":3,"kind":"video","clips":[{}]}}],"audio_tracks":[]}}],"next_id":{}}},"active":2}})",
        clips + 1, list, 100 + clips);
    auto value = json::parse(text);
    EXPECT_TRUE(value.has_value());
    auto document = read_document_json(*value);
    EXPECT_TRUE(document.has_value()) << to_string(document.error());
    return document.value_or(Document{});
}

// Must be called while a test is running, since the name comes from the current test. A second
// call in the same test empties the folder again.
fs::path fresh_folder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = fmt::format("{}.{}", info->test_suite_name(), info->name());
    for (char& c : name) {
        // Parameterized tests have slashes in their names, which would otherwise create nested
        // folders.
        if (c == '/')
            c = '_';
    }
    fs::path folder = fs::path(ZVP_TEST_OUTPUT) / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

std::vector<uint8_t> read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const fs::path& path, std::span<const uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

uint32_t crc_of(std::span<const uint8_t> bytes) {
    return static_cast<uint32_t>(::crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
}

RawEntry stored_entry(std::string name, std::vector<uint8_t> bytes) {
    RawEntry e;
    e.name = std::move(name);
    e.method = 0;
    // Checksum and sizes have to be taken before the bytes are moved into the entry.
    e.crc = crc_of(bytes);
    e.size = e.csize = bytes.size();
    e.data = std::move(bytes);
    return e;
}

RawEntry deflated_entry(std::string name, std::vector<uint8_t> bytes) {
    z_stream z{};
    // Negative window bits give raw deflate data with no zlib header or trailer, the form ZIP
    // method 8 expects.
    deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // Room for the worst case lets a single Z_FINISH call complete the stream.
    std::vector<uint8_t> out(deflateBound(&z, static_cast<uLong>(bytes.size())) + 16);
    z.next_in = bytes.data();
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    RawEntry e;
    e.name = std::move(name);
    e.method = 8;
    // Checksum and size describe the uncompressed input; only csize describes the deflated output.
    e.crc = crc_of(bytes);
    e.size = bytes.size();
    e.csize = out.size();
    e.data = std::move(out);
    return e;
}

// Nothing is checked against the data, so an entry with a wrong checksum or size yields an archive
// that states it. Counts are written in 16 bits and offsets in 32, with no ZIP64 records.
std::vector<uint8_t> build_zip(const std::vector<RawEntry>& entries) {
    std::vector<uint8_t> out;
    std::vector<uint64_t> offsets;
    for (const RawEntry& e : entries) {
        // The directory needs the start of each local header. After a stored "mimetype" entry with
        // 29 bytes of data, the next offset is 30 + 8 + 29 = 67.
        offsets.push_back(out.size());
        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, 0);
        put16(out, e.method);
        put16(out, 0);
        put16(out, 0x21);
        put32(out, e.crc);
        put32(out, e.csize);
        put32(out, e.size);
        put16(out, e.name.size());
        put16(out, 0);
        out.insert(out.end(), e.name.begin(), e.name.end());
        out.insert(out.end(), e.data.begin(), e.data.end());
    }
    const uint64_t directory = out.size();
    for (size_t i = 0; i < entries.size(); ++i) {
        const RawEntry& e = entries[i];
        put32(out, 0x02014b50);
        // The high byte 3 names Unix as the host system, so the upper half of the external
        // attributes below is read as a file mode, 0100644.
        put16(out, 0x033F);
        put16(out, 20);
        put16(out, 0);
        put16(out, e.method);
        put16(out, 0);
        put16(out, 0x21);
        put32(out, e.crc);
        put32(out, e.csize);
        put32(out, e.size);
        put16(out, e.name.size());
        put16(out, 0);
        put16(out, 0);
        put16(out, 0);
        put16(out, 0);
        put32(out, 0x81A40000);
        put32(out, offsets[i]);
        out.insert(out.end(), e.name.begin(), e.name.end());
    }
    // Measured before the end record is appended, so that it covers the directory headers alone.
    const uint64_t directory_size = out.size() - directory;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, entries.size());
    put16(out, entries.size());
    put32(out, directory_size);
    put32(out, directory);
    put16(out, 0);
    return out;
}

std::string manifest_json(std::string_view more, uint32_t version, uint32_t min_reader) {
    std::string text = fmt::format(
        R"({{"format":"tavel","version":{},"min_reader":{},"app_version":"1.2.1","created":10,"modified":20)",
        version, min_reader);
    // The object is still open here, so extra members are passed without a leading comma or
    // closing brace.
    if (!more.empty()) {
        text += ',';
        text += more;
    }
    text += '}';
    return text;
}

std::vector<RawEntry> package_entries(std::string_view manifest, std::string_view document) {
    return {
        stored_entry("mimetype", bytes_of("application/x-plexa-tavel+zip")),
        deflated_entry("manifest.json", bytes_of(manifest)),
        deflated_entry("document.json", bytes_of(document)),
    };
}

struct LogCapture::Sink : logging::RecordSink {
    void write(logging::Level level, std::string_view target, std::string_view line) override {
        // The line is "[LEVEL target] message"; keep the message after that prefix.
        const std::string prefix = logging::record_line(level, target, "");
        std::lock_guard lock(mutex);
        lines.push_back(
            fmt::format("{} {}: {}", logging::level_name(level), target, line.substr(prefix.size())));
    }
    std::mutex mutex;
    std::vector<std::string> lines;
};

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()), previous_level_(logging::max_level()) {
    // The old level was saved in the initializer list, before this line lowers the threshold to
    // let trace records through.
    logging::set_max_level(logging::Level::Trace);
    previous_sink_ = logging::set_record_sink(sink_);
}

LogCapture::~LogCapture() {
    logging::set_record_sink(std::move(previous_sink_));
    logging::set_max_level(previous_level_);
}

std::vector<std::string> LogCapture::lines() const {
    // Copies under the lock that write() takes, so a test can read while other threads log.
    std::lock_guard lock(sink_->mutex);
    return sink_->lines;
}

}  // namespace document::package::testing
