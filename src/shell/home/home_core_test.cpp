/*
 * Tests the start screen's logic without a window: layout, search, date texts, file status and
 * picture decoding. Most tests walk a table of cases and print the failing one. Inputs are made on
 * the spot: PNG data through Qt, project packages through the zip writer, and files in subfolders
 * of ZVP_TEST_OUTPUT, which stay there after the run.
 */
#include <gtest/gtest.h>

// Before Qt: its keyword macros meet the writer's names.
#include "zip/sink.h"
#include "zip/writer.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include <QBuffer>
#include <QImage>

#include "shell/home/file_status.h"
#include "shell/home/layout.h"
#include "shell/home/picture.h"
#include "shell/home/recent_text.h"
#include "shell/home/search.h"
#include "shell/prefs/settings.h"

namespace shell::home {
namespace {

TEST(HomeLayout, ContentWidthsAndColumnsFollowTheScreen) {
    EXPECT_FLOAT_EQ(content_width(500), 240);
    EXPECT_FLOAT_EQ(content_width(1000), 672);
    EXPECT_FLOAT_EQ(content_width(1400), 1000);
    struct Case {
        float w;
        int tasks, tiles, recent, samples;
    };
    // The widths stand in pairs on either side of a step. From 519 to 520 tasks, tiles and recent
    // files gain columns while samples stay at 2; samples reach 3 only at 760.
    for (const Case& c : {Case{519, 2, 2, 2, 2}, Case{520, 3, 4, 3, 2}, Case{759, 3, 4, 3, 2}, Case{760, 4, 5, 4, 3}}) {
        EXPECT_EQ(task_columns(c.w), c.tasks) << c.w;
        EXPECT_EQ(tile_columns(c.w), c.tiles) << c.w;
        EXPECT_EQ(recent_columns(c.w), c.recent) << c.w;
        EXPECT_EQ(sample_columns(c.w), c.samples) << c.w;
    }
    EXPECT_FLOAT_EQ(recent_preview_height(300, 2), 88.75f);
    // Four columns in a width of 100 are at most 25 wide each, yet the height is 60: it does not
    // shrink in proportion.
    EXPECT_FLOAT_EQ(recent_preview_height(100, 4), 60);
}

TEST(HomeSearch, ScoresWordsByWhereTheyAreFound) {
    struct Case {
        const char* query;
        const char* title;
        const char* further;
        std::optional<std::uint32_t> score;
    };
    // A query word gives 3 at the start of a title word, 2 inside one and 1 in the further text,
    // and the title gains 2 when it begins with the whole query. So "trim a" is 3 + 3 + 2 = 8, but
    // "trim recording" is 3 + 3 = 6. One word found nowhere voids the match, and a blank query
    // matches nothing.
    const Case cases[] = {
        {"Sub", "Add subtitles", "captions srt", 3},
        {"add", "Add subtitles", "", 5},
        {"srt", "Add subtitles", "captions srt", 1},
        {"sub xyz", "Add subtitles", "captions srt", std::nullopt},
        {"trim recording", "Trim a long recording", "", 6},
        {"trim a", "Trim a long recording", "", 8},
        {"   ", "Trim a long recording", "", std::nullopt},
        {"btit", "Add subtitles", "", 2},
        {"ÉTÉ", "Un été 2024", "", 3},
        {"2024", "Un été 2024", "", 3},
    };
    for (const Case& c : cases) EXPECT_EQ(match_score(c.query, c.title, c.further), c.score) << c.query;
    // The no-break space counts as blank too, so a query of it alone starts no search.
    EXPECT_FALSE(is_searching(" \t\u00a0"));
    EXPECT_TRUE(is_searching(" a "));
}

TEST(HomeSearch, HitsComeByKindThenScoreWithTiesInListOrder) {
    // The tasks are listed out of score order, and two of them tie, so both the sorting and the
    // keeping of list order show.
    std::vector<TaskCard> tasks = {{"a", "Make a clip", "", "", {}, 0},
                                   {"b", "Clip trimming", "", "", {}, 0},
                                   {"c", "Another clip", "", "", {}, 0}};
    std::vector<TaskCard> sizes = {{"hd", "Widescreen HD", "", "new project sequence size", {}, 0}};
    std::vector<RecentEntry> files = {{"/home/me/clip.mp4", 0}, {"/home/me/notes.txt", 1}};
    const auto hits = search_hits("clip", tasks, sizes, files);
    ASSERT_EQ(hits.size(), 4u);
    EXPECT_EQ(hits[0].title, "Clip trimming");  // 3 + 2
    EXPECT_EQ(hits[1].title, "Make a clip");    // 3, before the other 3
    EXPECT_EQ(hits[2].title, "Another clip");
    EXPECT_EQ(hits[3].kind, HitKind::File);
    EXPECT_EQ(hits[3].detail, "/home/me");
    EXPECT_EQ(hits[3].entry->path, "/home/me/clip.mp4");
    // The word stands in no title, only in the further text of the size card, whose hit is of kind
    // Template.
    const auto sized = search_hits("size", tasks, sizes, files);
    ASSERT_EQ(sized.size(), 1u);
    EXPECT_EQ(sized[0].kind, HitKind::Template);
}

TEST(HomeRecentText, DatesNamesAndMetaLines) {
    const DateTexts texts{"Today, {time}", "Yesterday, {time}", "Jan,Feb,Mar,Apr,May,Jun,Jul,Aug,Sep,Oct,Nov,Dec",
                          "{day} {month}", "{day} {month} {year}"};
    // The first of March in a year without a leap day, so yesterday falls in another month: 28
    // February.
    const LocalStamp now{2026, 3, 1, 12, 0};
    EXPECT_EQ(recent_date_text({2026, 3, 1, 9, 5}, now, texts), "Today, 09:05");
    EXPECT_EQ(recent_date_text({2026, 2, 28, 23, 59}, now, texts), "Yesterday, 23:59");
    EXPECT_EQ(recent_date_text({2026, 1, 3, 8, 0}, now, texts), "3 Jan");
    EXPECT_EQ(recent_date_text({2021, 3, 3, 8, 0}, now, texts), "3 Mar 2021");
    // A date after now is neither today nor yesterday and takes the plain form of the same year.
    EXPECT_EQ(recent_date_text({2026, 3, 2, 8, 0}, now, texts), "2 Mar");
    // Across a leap day and a year's end.
    EXPECT_EQ(days_between({2024, 2, 28}, {2024, 3, 1}), 2);
    // Only three hours lie between the two stamps; the calendar day decides, not the elapsed time.
    EXPECT_EQ(recent_date_text({2025, 12, 31, 22, 0}, {2026, 1, 1, 1, 0}, texts), "Yesterday, 22:00");
    const DateTexts short_list{texts.today, texts.yesterday, "Jan", texts.day_month, texts.day_month_year};
    // May asks for the fifth name of a list of one. The month stays empty and the pattern's space
    // remains.
    EXPECT_EQ(recent_date_text({2026, 5, 4, 0, 0}, now, short_list), "4 ");

    // A leading dot starts a hidden name, not an extension; otherwise the part after the last dot
    // counts, in capitals.
    EXPECT_EQ(placeholder_extension(".profile"), "");
    EXPECT_EQ(placeholder_extension("clip.final.mp4"), "MP4");
    EXPECT_EQ(placeholder_extension("README"), "");
    EXPECT_EQ(folder_name_of("/clip.mp4"), "");
    EXPECT_EQ(folder_name_of("/home/me/Videos/clip.mp4"), "Videos");
    // The comma appears only when both parts are there.
    EXPECT_EQ(recent_meta_line("", "Today, 09:05"), "Today, 09:05");
    EXPECT_EQ(recent_meta_line("Videos", ""), "Videos");
    EXPECT_EQ(recent_meta_line("Videos", "3 Mar"), "Videos, 3 Mar");
}

TEST(HomeFileStatus, ChecksTellMissingFromUnreadable) {
    const auto dir = std::filesystem::path(ZVP_TEST_OUTPUT) / "status";
    std::filesystem::create_directories(dir);
    const auto file = dir / "a.ztav";
    // The temporary stream closes at the end of the statement, so the byte is on disk before the
    // check.
    std::ofstream(file) << "x";
    const FileCheck present = check_recent_file(file.string());
    EXPECT_EQ(present.state, FileState::Present);
    // 2020-01-01 in 100 ns units since 1601 is well below; a fresh file is later.
    EXPECT_GT(present.last_write, 132'223'104'000'000'000u);
    EXPECT_EQ(check_recent_file((dir / "gone.ztav").string()).state, FileState::Missing);
    // A path through a file is not "missing": ENOTDIR.
    EXPECT_EQ(check_recent_file((file / "inner").string()).state, FileState::Unknown);

    using S = FileState;
    struct Case {
        S old_state;
        std::uint64_t old_time;
        S now;
        std::uint64_t now_time;
        bool changed;
    };
    // Present to Unknown changes the screen although both belong to the same state class; equal
    // states differ only through the write time of a present file.
    for (const Case& c : {Case{S::Pending, 0, S::Present, 5, true}, Case{S::Present, 5, S::Present, 5, false},
                          Case{S::Present, 5, S::Present, 6, true}, Case{S::Present, 5, S::Unknown, 0, true},
                          Case{S::Unknown, 0, S::Unknown, 0, false}, Case{S::Missing, 0, S::Missing, 0, false},
                          Case{S::Present, 5, S::Missing, 0, true}}) {
        RecentFileStatus old{c.old_state, c.old_time};
        EXPECT_EQ(status_changed(old, {c.now, c.now_time}), c.changed)
            << static_cast<int>(c.old_state) << "→" << static_cast<int>(c.now);
    }
}

// An opaque PNG of one colour. Its three channels differ, so a swapped channel order shows in the
// decoded bytes.
std::vector<std::uint8_t> png_of(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(QColor(200, 40, 10));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return {bytes.begin(), bytes.end()};
}

TEST(HomePicture, PreviewsFitInside480AndRefuseWhatIsTooLarge) {
    // The longer side becomes 480: 4000 × 0.12 = 480 and 2000 × 0.12 = 240. A picture that already
    // fits is not enlarged.
    EXPECT_EQ(preview_size(4000, 2000), (PictureSize{480, 240}));
    EXPECT_EQ(preview_size(300, 200), (PictureSize{300, 200}));
    // Scaling by 0.48 would bring the side of 1 below one pixel; it is kept at 1.
    EXPECT_EQ(preview_size(1, 1000), (PictureSize{1, 480}));
    EXPECT_EQ(preview_size(1000, 1), (PictureSize{480, 1}));

    const auto picture = decode_picture(png_of(1200, 600));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 480u);
    EXPECT_EQ(picture->height, 240u);
    // Blue, green, red, alpha.
    EXPECT_EQ(picture->bgra[0], 10);
    EXPECT_EQ(picture->bgra[1], 40);
    EXPECT_EQ(picture->bgra[2], 200);
    EXPECT_EQ(picture->bgra[3], 255);
    EXPECT_FALSE(decode_picture(png_of(9000, 10)));  // a side over 8,192
    // A small valid picture padded one byte past the cap: the refusal comes from the input's
    // length, not from its width and height.
    std::vector<std::uint8_t> big = png_of(8, 8);
    big.resize(kPictureInputCap + 1, 0);
    EXPECT_FALSE(decode_picture(big));
    // Begins like a PNG and breaks off, so a check of the first bytes alone would not refuse it.
    const std::vector<std::uint8_t> junk = {0x89, 'P', 'N', 'G', 0, 1, 2};
    EXPECT_FALSE(decode_picture(junk));
}

// A picture 960 × 4 of two alternating columns, as PNG in each sample layout the decoder hands
// back: gray, RGB and RGBA at 8 bits, and RGB at 16 bits. Scaled to 480 × 2, every pixel is the
// mean of one column of each.
TEST(HomePicture, PreviewsAverageEverySampleLayoutAlike) {
    struct Case {
        QImage::Format format;
        QColor left, right;
        std::array<int, 4> bgra;
    };
    // Red is (100 + 202) / 2 = 151, green 30, blue 125, and alpha (255 + 55) / 2 = 155. The
    // colours are averaged without weighting by alpha: weighted, red in the RGBA case would be
    // about 118.
    const Case cases[] = {
        {QImage::Format_Grayscale8, QColor(100, 100, 100), QColor(202, 202, 202), {151, 151, 151, 255}},
        {QImage::Format_RGB888, QColor(100, 20, 0), QColor(202, 40, 250), {125, 30, 151, 255}},
        {QImage::Format_ARGB32, QColor(100, 20, 0, 255), QColor(202, 40, 250, 55), {125, 30, 151, 155}},
        {QImage::Format_RGBX64, QColor(100, 20, 0), QColor(202, 40, 250), {125, 30, 151, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.format));
        QImage image(960, 4, c.format);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 960; ++x) image.setPixelColor(x, y, x % 2 == 0 ? c.left : c.right);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(image.save(&buffer, "PNG"));
        const auto picture = decode_picture(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        ASSERT_TRUE(picture);
        ASSERT_EQ(picture->width, 480u);
        ASSERT_EQ(picture->height, 2u);
        // The first and the last pixel: 480 × 2 × 4 is 3,840 bytes, so the last starts at 3,836. A
        // wrong row step would show there.
        for (size_t at : {size_t{0}, picture->bgra.size() - 4})
            for (int k = 0; k < 4; ++k) EXPECT_EQ(picture->bgra[at + static_cast<size_t>(k)], c.bgra[static_cast<size_t>(k)]) << at << " " << k;
    }
}

// Writes a package of two entries. A failed ASSERT leaves only this helper; the calling test goes
// on.
void write_package(const std::filesystem::path& path, std::span<const std::uint8_t> thumbnail) {
    zip::MemorySink sink;
    zip::Writer writer(sink);
    ASSERT_TRUE(writer.put_entry("manifest.json", zip::Method::Deflate, std::string_view("{}")));
    ASSERT_TRUE(writer.put_entry("thumbnail.png", zip::Method::Deflate, thumbnail));
    // The zip directory is written at the end, so the sink's bytes are complete only after finish.
    ASSERT_TRUE(writer.finish());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(sink.bytes().data()),
                                                static_cast<std::streamsize>(sink.bytes().size()));
}

TEST(HomePicture, ProjectThumbnailsAreReadWithinTheirCap) {
    const auto dir = std::filesystem::path(ZVP_TEST_OUTPUT) / "thumbs";
    std::filesystem::create_directories(dir);
    const auto png = png_of(64, 40);
    write_package(dir / "a.ztav", png);
    auto bytes = read_project_thumbnail((dir / "a.ztav").string());
    ASSERT_TRUE(bytes);
    // The thumbnail comes back still encoded, byte for byte as it was packed.
    EXPECT_EQ(*bytes, png);
    // 17 MiB of zeros pack small; the entry is refused before it is inflated.
    write_package(dir / "bomb.ztav", std::vector<std::uint8_t>(kPictureInputCap + (1u << 20), 0));
    EXPECT_FALSE(read_project_thumbnail((dir / "bomb.ztav").string()));
    std::ofstream(dir / "plain.ztav") << "not a package";
    // A file that is no package and a path with no file both give an empty result.
    EXPECT_FALSE(read_project_thumbnail((dir / "plain.ztav").string()));
    EXPECT_FALSE(read_project_thumbnail((dir / "none.ztav").string()));
}

}  // namespace
}  // namespace shell::home
