/*
 * Builds catalogue texts from small string helpers, runs them through parse_model_manifest and
 * compares the outcome with the expected error text or the fields read. The helpers nest: file
 * blocks go into a model block, and model blocks follow a head, so a case can spoil one value
 * while the rest still passes. Further tests cover exact lookup, the size limit, the built-in
 * catalogue against its source file and against pinned sizes and checksums, and the text forms of
 * ModelError.
 */
#include "shell/ml/catalogue.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <fstream>
#include <sstream>

#include "shell/ml/test_support.h"

namespace shell::ml {
namespace {

using testing::catalogue_text;

// Has the length and the lowercase hex form that the checker accepts for a checksum; it is not
// compared with real file contents.
const std::string kZeros(64, '0');

// The extra text lands inside the file table, after its last key. It must be whole TOML lines
// ending in a newline, or the next block's header would join its last line.
std::string file_block(std::string_view name, std::string_view extra = {}) {
    return fmt::format("[[model.file]]\nname = \"{}\"\nsize = 1\nsha256 = \"{}\"\n{}", name, kZeros, extra);
}

// Extra keys are put before the file blocks, because TOML gives a key that follows a
// [[model.file]] header to that file and not to the model.
std::string model_block(std::string_view id, std::string_view name, std::string_view extra = {},
                        std::string_view files = {}) {
    // An empty files argument brings in one default file named f. A case that wants no file block
    // therefore passes a single space, which TOML ignores, along with file = [] in extra.
    return fmt::format(
        "[[model]]\nid = \"{}\"\nname = \"{}\"\nversion = \"1\"\nkind = \"speech\"\nlicence = \"l\"\n"
        "weights_licence = \"w\"\nproject = \"p\"\nsource = \"s\"\n{}{}",
        id, name, extra, files.empty() ? file_block("f") : std::string(files));
}

// The head must come first: after a [[model]] header, format and base_url would be read as keys of
// that model.
std::string catalogue(std::string_view models, std::string_view head = "format = 1\nbase_url = \"https://m.example\"\n") {
    return std::string(head) + std::string(models);
}

// The size is taken as text and pasted without quotes, so a case writes the TOML integer exactly
// as it is to be read, including values outside the accepted range.
std::string sized_file(std::string_view size, std::string_view sha) {
    return fmt::format("[[model.file]]\nname = \"f\"\nsize = {}\nsha256 = \"{}\"\n", size, sha);
}

// Ids and names run m0, m1 and so on without repeats, so the duplicate rules stay quiet and the
// number of models decides: 64 pass and 65 give "model count".
std::string many_models(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += model_block("m" + std::to_string(i), "m" + std::to_string(i));
    }
    return text;
}

// Distinct file names keep the duplicate check out of the way; with 17 files the error is "files
// of a" and not "f in a".
std::string many_files(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += file_block("f" + std::to_string(i));
    }
    return text;
}

// The format goes in without quotes and the url with them.
std::string head_with(std::string_view format, std::string_view url) {
    return fmt::format("format = {}\nbase_url = \"{}\"\n", format, url);
}

// Limits are tried on both sides: an id of 48 bytes passes and 49 fails, and a size of 4294967296
// passes while 4294967297 fails. A changed limit needs both of its rows changed.
TEST(Catalogue, ChecksGiveTheirTexts) {
    struct Case {
        std::string name;
        std::string text;
        std::string error;  // empty: passes
    };
    // Shared by the cases about format and base url; the model itself passes, so the error has to
    // come from the head.
    const std::string one = model_block("a", "a");
    // A shared name is reported under the second model's id, so a and b both named n give "b
    // twice". Needs may point forward but goes one level deep: a may need b, unless b needs c. A
    // file name may appear once without a platform and once with one, but not twice for the same
    // platform.
    const std::vector<Case> cases = {
        {"smallest", catalogue_text(), ""},
        {"format 2", catalogue(one, head_with("2", "https://m")), "format 2"},
        {"plain http", catalogue(one, head_with("1", "http://m")), "base url http://m"},
        {"upper-case scheme", catalogue(one, head_with("1", "HTTPS://m")), "base url HTTPS://m"},
        {"scheme alone", catalogue(one, head_with("1", "https://")), "base url https://"},
        {"ends in slash", catalogue(one, head_with("1", "https://m/")), "base url https://m/"},
        {"one letter host", catalogue(one, head_with("1", "https://m")), ""},
        {"no models", head_with("1", "https://m") + "model = []\n", "model count"},
        {"64 models", catalogue(many_models(64)), ""},
        {"65 models", catalogue(many_models(65)), "model count"},
        {"same name", catalogue(model_block("a", "n") + model_block("b", "n")), "b twice"},
        {"same id", catalogue(model_block("a", "n") + model_block("a", "o")), "a twice"},
        {"48-byte id", catalogue(model_block(std::string(48, 'a'), "n")), ""},
        {"49-byte id", catalogue(model_block(std::string(49, 'a'), "n")), "names of " + std::string(49, 'a')},
        {"upper-case id", catalogue(model_block("Ab", "n")), "names of Ab"},
        {"underscore id", catalogue(model_block("a_b", "n")), "names of a_b"},
        {"name starts with dot", catalogue(model_block("a", ".n")), "names of a"},
        {"name with space", catalogue(model_block("a", "n m")), "names of a"},
        {"name with slash", catalogue(model_block("a", "n/m")), "names of a"},
        {"97-byte name", catalogue(model_block("a", std::string(97, 'n'))), "names of a"},
        {"needs itself", catalogue(model_block("a", "a", "needs = \"a\"\n")), "a needs a"},
        {"needs unknown", catalogue(model_block("a", "a", "needs = \"z\"\n")), "a needs z"},
        {"needs a later model", catalogue(model_block("a", "a", "needs = \"b\"\n") + model_block("b", "b")), ""},
        {"needs a model that needs",
         catalogue(model_block("a", "a", "needs = \"b\"\n") + model_block("b", "b", "needs = \"c\"\n") +
                   model_block("c", "c")),
         "a needs b"},
        {"no files", catalogue(model_block("a", "a", "file = []\n", " ")), "files of a"},
        {"16 files", catalogue(model_block("a", "a", {}, many_files(16))), ""},
        {"17 files", catalogue(model_block("a", "a", {}, many_files(17))), "files of a"},
        {"size 0", catalogue(model_block("a", "a", {}, sized_file("0", kZeros))), "f in a"},
        {"size 1", catalogue(model_block("a", "a", {}, sized_file("1", kZeros))), ""},
        {"size 4 GiB", catalogue(model_block("a", "a", {}, sized_file("4294967296", kZeros))), ""},
        {"size past 4 GiB", catalogue(model_block("a", "a", {}, sized_file("4294967297", kZeros))), "f in a"},
        {"upper-case sha", catalogue(model_block("a", "a", {}, sized_file("1", std::string(64, 'A')))), "f in a"},
        {"63-digit sha", catalogue(model_block("a", "a", {}, sized_file("1", std::string(63, '0')))), "f in a"},
        {"bad archive sha", catalogue(model_block("a", "a", {}, file_block("f", "archive_sha256 = \"x\"\n"))), "f in a"},
        {"same file twice", catalogue(model_block("a", "a", {}, file_block("f") + file_block("f"))), "f in a"},
        {"once plain once for a platform",
         catalogue(model_block("a", "a", {}, file_block("f") + file_block("f", "platform = \"linux-x86_64\"\n"))), ""},
        {"twice for one platform",
         catalogue(model_block("a", "a", {}, file_block("f", "platform = \"p\"\n") + file_block("f", "platform = \"p\"\n"))),
         "f in a"},
    };
    for (const Case& c : cases) {
        auto parsed = parse_model_manifest(c.text);
        if (c.error.empty()) {
            // error() may be called only when there is no value, so the condition guards it in the
            // message too.
            EXPECT_TRUE(parsed.has_value()) << c.name << ": " << (parsed ? "" : to_string(parsed.error()));
        } else {
            // An assertion that ends the test, because the next line reads error(), which a
            // successful result does not have.
            ASSERT_FALSE(parsed.has_value()) << c.name;
            EXPECT_EQ(parsed.error(), ModelError::of(ModelError::Kind::Manifest, c.error)) << c.name;
        }
    }
}

// These texts fail while being read into the records, before the catalogue's own rules matter.
// Their messages are longer, so a case names just a part that must occur.
TEST(Catalogue, ReaderRefusesWhatTheRecordsDoNotTake) {
    struct Case {
        std::string name;
        std::string text;
        std::string mentions;
    };
    const std::vector<Case> cases = {
        {"negative format", catalogue(model_block("a", "a"), "format = -1\nbase_url = \"https://m\"\n"), "u32"},
        {"text format", catalogue(model_block("a", "a"), "format = \"1\"\nbase_url = \"https://m\"\n"), "u32"},
        {"missing licence", catalogue_text().replace(catalogue_text().find("licence = \"l\"\n"), 14, ""), "licence"},
        {"unknown model key", catalogue_text("colour = \"red\"\n"), "struct Model"},
        {"unknown file key", catalogue_text({}, "colour = \"red\"\n"), "struct ModelFile"},
        {"duplicate key", catalogue_text("quality = 1\nquality = 2\n"), "quality"},
        {"capital kind", catalogue_text().replace(catalogue_text().find("\"speech\""), 8, "\"Speech\""),
         "`speech`, `subject`, `people`, `language`, `translate`, `runtime`"},
        {"quality 256", catalogue_text("quality = 256\n"), "u8"},
        {"table for text", catalogue_text("needs = { a = 1 }\n"), "string"},
        {"not TOML", "format = = 1", "line 1"},
        {"binary", std::string("\xff\xfe\0\x01", 4), ""},
        {"header key starting with a sign", "format = 1\n[=[model]]\n", "invalid table header at line 2"},
        {"letter outside a string", "\xcf\x8e", "a character that is not ASCII at line 1, column 1"},
        {"letter inside a string", "format = 1\nbase_url = \"https://\xcf\x8e\"\n", "not ASCII at line 2, column 21"},
        {"control character in a header", "format = 1\n[\x1cmodel]]\n", "control character at line 2, column 2"},
    };
    for (const Case& c : cases) {
        auto parsed = parse_model_manifest(c.text);
        ASSERT_FALSE(parsed.has_value()) << c.name;
        EXPECT_EQ(parsed.error().kind, ModelError::Kind::Manifest) << c.name;
        EXPECT_NE(parsed.error().text.find(c.mentions), std::string::npos) << c.name << ": " << parsed.error().text;
    }
}

// The text starts with a UTF-8 byte order mark, which the reader must skip although it refuses
// other characters that are not ASCII.
TEST(Catalogue, ReadsFieldsKindsAndDefaults) {
    std::string text = "\xEF\xBB\xBF" + catalogue_text("quality = 7\n", "platform = \"linux-x86_64\"\nmember = \"m\"\n");
    auto parsed = parse_model_manifest(text);
    ASSERT_TRUE(parsed.has_value()) << to_string(parsed.error());
    const Model& model = parsed->model[0];
    EXPECT_EQ(model.quality, 7);
    EXPECT_FALSE(model.needs.has_value());
    EXPECT_EQ(model.file[0].platform, "linux-x86_64");
    EXPECT_EQ(model.file[0].member, "m");
    EXPECT_FALSE(model.file[0].upstream.has_value());

    auto defaults = parse_model_manifest(catalogue_text());
    ASSERT_TRUE(defaults.has_value());
    EXPECT_EQ(defaults->model[0].quality, 0);

    // The order must follow ModelKind, since the position is compared with the enumerator's value:
    // people is at index 2 and must read as 2. A new kind goes at the same place in both lists.
    const std::string_view kinds[] = {"speech", "subject", "people", "language", "translate", "runtime"};
    for (size_t i = 0; i < std::size(kinds); ++i) {
        std::string with_kind = catalogue_text();
        with_kind.replace(with_kind.find("\"speech\""), 8, fmt::format("\"{}\"", kinds[i]));
        auto read = parse_model_manifest(with_kind);
        ASSERT_TRUE(read.has_value()) << kinds[i];
        EXPECT_EQ(static_cast<size_t>(read->model[0].kind), i);
    }
}

TEST(Catalogue, SizeLimitComesFirst) {
    std::string text = catalogue_text();
    // Newlines are harmless filler in TOML, so the text stays valid at exactly 262144 bytes and
    // the one byte added below can fail on length alone.
    std::string at_limit = text + std::string(kManifestMaxBytes - text.size(), '\n');
    EXPECT_TRUE(parse_model_manifest(at_limit).has_value());
    EXPECT_EQ(parse_model_manifest(at_limit + "\n").error(), ModelError::of(ModelError::Kind::Manifest, "too large"));
}

TEST(Catalogue, FindIsExact) {
    auto parsed = parse_model_manifest(catalogue(model_block("speech-base", "a") + model_block("people", "b")));
    ASSERT_TRUE(parsed.has_value());
    // Compares addresses: the result points into the vector passed in, so it holds only while that
    // vector lives and is not changed.
    EXPECT_EQ(find_model_entry(parsed->model, "people"), &parsed->model[1]);
    EXPECT_EQ(find_model_entry(parsed->model, "People"), nullptr);
    // A prefix of speech-base must not match.
    EXPECT_EQ(find_model_entry(parsed->model, "speech"), nullptr);
    EXPECT_EQ(find_model_entry({}, "people"), nullptr);
}

// The program stops with "models/manifest.toml is checked by a test" when this fails.
TEST(Catalogue, BuiltInCatalogueIsCheckedByATest) {
    // Opened as binary so that the comparison covers the exact bytes, line endings included.
    std::ifstream source(ZVP_MODELS_MANIFEST, std::ios::binary);
    std::stringstream text;
    text << source.rdbuf();
    EXPECT_EQ(builtin_catalogue_text(), text.str());
    // Called after the text comparison, so a difference is already reported if this call stops the
    // program.
    const ModelManifest& catalogue = model_catalogue();
    for (std::string_view id : {"speech-base", "speech-small", "speech-best", "people"}) {
        EXPECT_NE(find_model_entry(catalogue.model, id), nullptr) << id;
    }
    EXPECT_EQ(find_model_entry(catalogue.model, "speech-best")->file[0].name, "ggml-large-v3-turbo.bin");
}

// A wrong size or checksum here makes every download of that model end as damaged and deletes a
// genuine file copied in by hand.
TEST(Catalogue, BuiltInFilesCarryThePublishedSizesAndChecksums) {
    struct Published {
        std::string_view id, file;
        uint64_t size;
        std::string_view sha256;
    };
    // Written out a second time on purpose of the check: a change to a file in the catalogue fails
    // here until its row is changed as well.
    const Published published[] = {
        {"speech-base", "ggml-base.bin", 147951465, "60ed5bc3dd14eea856493d334349b405782ddcaf0028d4b5df4088345fba2efe"},
        {"speech-small", "ggml-small.bin", 487601967,
         "1be3a9b2063867b937e64e2ec7483364a79917e157fa98c5d94b5c1fffea987b"},
        {"speech-best", "ggml-large-v3-turbo.bin", 1624555275,
         "1fc70f774d38eb169993ac391eea357ef47c88757ef72ee5943879b7e8e2bc69"},
        {"people", "modnet_photographic_portrait_matting.onnx", 25888640,
         "07c308cf0fc7e6e8b2065a12ed7fc07e1de8febb7dc7839d7b7f15dd66584df9"},
        {"picture-runtime", "libonnxruntime.so.1", 47552704,
         "f19a4da48c4c65e0cdccff82354482f657fa91a3455b66174195b94ca55b0e6f"},
    };
    const ModelManifest& catalogue = model_catalogue();
    // Makes a model added to the catalogue fail until it gets a row, as the loop below visits just
    // the rows.
    EXPECT_EQ(catalogue.model.size(), std::size(published));
    for (const Published& p : published) {
        const Model* model = find_model_entry(catalogue.model, p.id);
        ASSERT_NE(model, nullptr) << p.id;
        // With exactly one file per model, checking file[0] covers the whole model.
        ASSERT_EQ(model->file.size(), 1u) << p.id;
        EXPECT_EQ(model->file[0].name, p.file);
        EXPECT_EQ(model->file[0].size, p.size) << p.id;
        EXPECT_EQ(model->file[0].sha256, p.sha256) << p.id;
    }
    EXPECT_EQ(find_model_entry(catalogue.model, "picture-runtime")->version, "1.31.1");
    // Searches the raw text, so the word fails the test wherever it stands, even in a TOML
    // comment.
    EXPECT_EQ(builtin_catalogue_text().find("placeholder"), std::string::npos);
}

// to_string gives a sentence built around the stored text, while debug_string gives the kind with
// that text in quotes. Cancelled carries no text in either form.
TEST(ModelError, DisplayAndDebugForms) {
    using K = ModelError::Kind;
    EXPECT_EQ(to_string(ModelError::of(K::Damaged, "f.bin")), "the model file f.bin does not match its checksum");
    EXPECT_EQ(to_string(ModelError::of(K::Unavailable, "no data folder")), "not available here: no data folder");
    EXPECT_EQ(to_string(ModelError::cancelled()), "cancelled");
    EXPECT_EQ(debug_string(ModelError::of(K::Manifest, "model count")), "Manifest(\"model count\")");
    EXPECT_EQ(debug_string(ModelError::cancelled()), "Cancelled");
}

}  // namespace
}  // namespace shell::ml
