/*
 * Turns the TOML text of a model catalogue into a ModelManifest or an error. The text passes a
 * size limit, a byte check and a header check before toml++ reads it. The parsed tree is then
 * copied out by tables of Field rows, with read_record and read_array calling each other down from
 * manifest to models to files. The rules on values come last, ending with check_model for each
 * model. The first failure ends the work, so a partly read manifest is not returned.
 * model_catalogue() sends the built-in text down the same path once and keeps the result.
 */
#include "shell/ml/catalogue.h"

// These must stand before the include. Without exceptions, toml::parse returns a result that is
// tested for failure instead of throwing.
#define TOML_EXCEPTIONS 0
#define TOML_HEADER_ONLY 1
// The reader's internal assertions fire on some malformed texts that it then reports as errors
// anyway; off, the test build reads such texts as the release build does.
#define TOML_ASSERT(expr) static_assert(true)
#include <toml++/toml.h>

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <span>

#include "common/fatal.h"
#include "common/utf8.h"

namespace shell::ml {
namespace {

using Read = std::expected<void, std::string>;

std::string place(const toml::node& node) {
    const auto& where = node.source().begin;
    return fmt::format("line {}, column {}", where.line, where.column);
}

Read wrong_type(const toml::node& node, std::string_view expected) {
    return std::unexpected(fmt::format("invalid type at {}: expected {}", place(node), expected));
}

Read read_text(const toml::node& node, std::string& out) {
    if (const auto* value = node.as_string()) {
        out = value->get();
        return {};
    }
    return wrong_type(node, "a string");
}

Read read_optional_text(const toml::node& node, std::optional<std::string>& out) {
    // A key that is present gives a set optional, even when its text is empty; an absent key
    // leaves it unset because this reader is not called.
    out.emplace();
    return read_text(node, *out);
}

Read read_flag(const toml::node& node, bool& out) {
    if (const auto* value = node.as_boolean()) {
        out = value->get();
        return {};
    }
    return wrong_type(node, "a boolean");
}

// The range comes from T, while type is just the name shown in messages, so the two must agree.
// With "u8" and an 8-bit T, 255 is read and 256 is refused.
template <typename T>
Read read_unsigned(const toml::node& node, T& out, std::string_view type) {
    const auto* value = node.as_integer();
    if (!value) {
        return wrong_type(node, type);
    }
    int64_t number = value->get();
    // The sign is tested before the cast: -1 as uint64_t is the largest value there is and would
    // pass as a u64.
    if (number < 0 || static_cast<uint64_t>(number) > std::numeric_limits<T>::max()) {
        return std::unexpected(
            fmt::format("invalid value at {}: {} is out of range for {}", place(node), number, type));
    }
    out = static_cast<T>(number);
    return {};
}

// The position in this list is cast to ModelKind, so the order must be that of the enumerators.
// The error text in read_kind spells the names out again and has to change with it.
constexpr std::string_view kKindNames[] = {"speech", "subject", "people", "language", "translate", "runtime"};

Read read_kind(const toml::node& node, ModelKind& out) {
    std::string text;
    if (auto read = read_text(node, text); !read) {
        return read;
    }
    for (size_t i = 0; i < std::size(kKindNames); ++i) {
        if (text == kKindNames[i]) {
            out = static_cast<ModelKind>(i);
            return {};
        }
    }
    return std::unexpected(fmt::format(
        "unknown variant `{}` at {}, expected one of `speech`, `subject`, `people`, `language`, "
        "`translate`, `runtime`",
        text, place(node)));
}

// One row per key a record takes: its name, whether it must be there, and how it is read.
template <typename R>
struct Field {
    std::string_view key;
    bool required;
    // Gets the whole record and stores into the member it is responsible for.
    std::function<Read(const toml::node&, R&)> read;
};

// Reads one table into out, whose members keep their defaults where an optional key is absent. On
// an error out may be half filled, so callers drop it.
template <typename R>
Read read_record(const toml::node& node, std::string_view record_name, std::span<const Field<R>> fields,
                 R& out) {
    const auto* table = node.as_table();
    if (!table) {
        return wrong_type(node, fmt::format("struct {}", record_name));
    }
    // Unknown keys are looked for first, so a misspelt optional key is an error and not silently
    // skipped. With `nmae` written for `name`, the message names `nmae` rather than a missing
    // `name`.
    for (const auto& [key, value] : *table) {
        bool known = false;
        for (const auto& field : fields) {
            known = known || field.key == key.str();
        }
        if (!known) {
            std::string expected;
            for (const auto& field : fields) {
                expected += fmt::format("{}`{}`", expected.empty() ? "" : ", ", field.key);
            }
            return std::unexpected(fmt::format("unknown field `{}` at {} in struct {}, expected one of {}",
                                               key.str(), place(value), record_name, expected));
        }
    }
    // Follows the order of the field table, not of the text, so the table decides which of several
    // faults is reported.
    for (const auto& field : fields) {
        const toml::node* value = table->get(field.key);
        if (!value) {
            if (field.required) {
                return std::unexpected(fmt::format("missing field `{}` at {} in struct {}", field.key,
                                                   place(node), record_name));
            }
            continue;
        }
        if (auto read = field.read(*value, out); !read) {
            return read;
        }
    }
    return {};
}

// Appends one record for each element. An empty array passes here; the counts are checked later,
// in parse_model_manifest and check_model.
template <typename R>
Read read_array(const toml::node& node, std::string_view record_name, std::span<const Field<R>> fields,
                std::vector<R>& out) {
    const auto* array = node.as_array();
    if (!array) {
        return wrong_type(node, fmt::format("a sequence of struct {}", record_name));
    }
    for (const auto& element : *array) {
        R record;
        if (auto read = read_record(element, record_name, fields, record); !read) {
            return read;
        }
        out.push_back(std::move(record));
    }
    return {};
}

// The generic lambda lets one macro serve files, models and the manifest alike.
#define TEXT(member) [](const toml::node& n, auto& r) { return read_text(n, r.member); }
#define OPTIONAL_TEXT(member) [](const toml::node& n, auto& r) { return read_optional_text(n, r.member); }

// These tables hold std::function and are built at program start, so a static initialiser in
// another source file must not parse a manifest.
const Field<ModelFile> kFileFields[] = {
    {"name", true, TEXT(name)},
    {"platform", false, OPTIONAL_TEXT(platform)},
    {"size", true, [](const toml::node& n, ModelFile& r) { return read_unsigned(n, r.size, "u64"); }},
    {"sha256", true, TEXT(sha256)},
    {"upstream", false, OPTIONAL_TEXT(upstream)},
    {"archive", false, OPTIONAL_TEXT(archive)},
    {"archive_sha256", false, OPTIONAL_TEXT(archive_sha256)},
    {"member", false, OPTIONAL_TEXT(member)},
    {"placeholder", false, [](const toml::node& n, ModelFile& r) { return read_flag(n, r.placeholder); }},
};

const Field<Model> kModelFields[] = {
    {"id", true, TEXT(id)},
    {"name", true, TEXT(name)},
    {"version", true, TEXT(version)},
    {"kind", true, [](const toml::node& n, Model& r) { return read_kind(n, r.kind); }},
    {"quality", false, [](const toml::node& n, Model& r) { return read_unsigned(n, r.quality, "u8"); }},
    {"needs", false, OPTIONAL_TEXT(needs)},
    {"licence", true, TEXT(licence)},
    {"weights_licence", true, TEXT(weights_licence)},
    {"project", true, TEXT(project)},
    {"source", true, TEXT(source)},
    {"file", true,
     [](const toml::node& n, Model& r) {
         return read_array<ModelFile>(n, "ModelFile", kFileFields, r.file);
     }},
};

const Field<ModelManifest> kManifestFields[] = {
    {"format", true, [](const toml::node& n, ModelManifest& r) { return read_unsigned(n, r.format, "u32"); }},
    {"base_url", true, TEXT(base_url)},
    {"model", true,
     [](const toml::node& n, ModelManifest& r) {
         return read_array<Model>(n, "Model", kModelFields, r.model);
     }},
};

#undef TEXT
#undef OPTIONAL_TEXT

// Plain ranges do not depend on the locale, and they take negative char values, which std::isalnum
// does not.
bool is_id_byte(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; }

bool is_name_byte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

bool valid_id(std::string_view id) {
    return !id.empty() && id.size() <= 48 && std::ranges::all_of(id, is_id_byte);
}

// With no slash among the allowed bytes and no dot in front, a name stays a single path component
// and cannot be "." or "..".
bool valid_name(std::string_view name) {
    return !name.empty() && name.size() <= 96 && name[0] != '.' && std::ranges::all_of(name, is_name_byte);
}

// Capital letters are refused, so a digest has one spelling.
bool valid_sha256(std::string_view text) {
    return text.size() == 64 &&
           std::ranges::all_of(text, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The reader asserts, rather than reports, a table header whose key starts with a character no
// key can start with ("[=x]"); such headers are refused before it sees them.
std::optional<size_t> first_bad_header(std::string_view text) {
    size_t line = 1;
    for (size_t start = 0; start < text.size(); ++line) {
        size_t end = text.find('\n', start);
        std::string_view row = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        start = end == std::string_view::npos ? text.size() : end + 1;
        size_t at = row.find_first_not_of(" \t");
        // Rows are judged without their context, so a row inside a multi-line value that starts
        // with a bracket is held to the same rule.
        if (at == std::string_view::npos || row[at] != '[') {
            continue;
        }
        at = row.find_first_not_of(" \t", at + 1);
        if (at != std::string_view::npos && row[at] == '[') {
            at = row.find_first_not_of(" \t", at + 1);
        }
        // For "[[model]]" the position moves from 0 to 1 to 2 and finds 'm', which passes; "[]"
        // stops at ']' and is refused. A dot is a name byte but cannot start a key, so it is ruled
        // out separately.
        if (at == std::string_view::npos || !(is_name_byte(row[at]) || row[at] == '"' || row[at] == '\'') ||
            row[at] == '.') {
            return line;
        }
    }
    return std::nullopt;
}

std::unexpected<ModelError> manifest_error(std::string text) {
    return std::unexpected(ModelError::of(ModelError::Kind::Manifest, std::move(text)));
}

std::expected<void, ModelError> check_model(const ModelManifest& manifest, size_t index) {
    const Model& model = manifest.model[index];
    // Comparing with earlier models is enough: the caller goes through every index, so each pair
    // is met once.
    for (size_t i = 0; i < index; ++i) {
        if (manifest.model[i].id == model.id || manifest.model[i].name == model.name) {
            return manifest_error(fmt::format("{} twice", model.id));
        }
    }
    if (!valid_id(model.id) || !valid_name(model.name) || !valid_name(model.version)) {
        return manifest_error(fmt::format("names of {}", model.id));
    }
    if (model.needs) {
        // The needed model may stand anywhere in the list but must not need another itself.
        // Dependencies are thus one step deep, and two models that need each other are refused at
        // the first of them.
        const Model* needed = *model.needs == model.id ? nullptr : find_model_entry(manifest.model, *model.needs);
        if (!needed || needed->needs) {
            return manifest_error(fmt::format("{} needs {}", model.id, *model.needs));
        }
    }
    if (model.file.empty() || model.file.size() > 16) {
        return manifest_error(fmt::format("files of {}", model.id));
    }
    // 4 << 30 is 4,294,967,296 bytes, and a file of exactly that size is still accepted.
    constexpr uint64_t kMaxSize = 4ull << 30;
    for (size_t f = 0; f < model.file.size(); ++f) {
        const ModelFile& file = model.file[f];
        bool bad = !valid_name(file.name) || file.size < 1 || file.size > kMaxSize || !valid_sha256(file.sha256) ||
                   (file.archive_sha256 && !valid_sha256(*file.archive_sha256));
        for (size_t e = 0; e < f && !bad; ++e) {
            // The same file name may appear again for another platform. Two entries without a
            // platform count as equal and are refused.
            bad = model.file[e].name == file.name && model.file[e].platform == file.platform;
        }
        if (bad) {
            return manifest_error(fmt::format("{} in {}", file.name, model.id));
        }
    }
    return {};
}

}  // namespace

std::expected<ModelManifest, ModelError> parse_model_manifest(std::string_view text) {
    if (text.size() > kManifestMaxBytes) {
        return manifest_error("too large");
    }
    // Has to come before the byte check, which would refuse these three bytes.
    if (text.starts_with("\xEF\xBB\xBF")) {  // a byte-order mark is ignored
        text.remove_prefix(3);
    }
    // The built-in list is ASCII. The reader (toml++ 3.3) stumbles into unreachable code on some
    // other characters and asserts on control characters, so both are refused before it runs;
    // TOML itself allows no control characters but tab and line ends.
    size_t line = 1;
    size_t column = 1;
    // Unsigned, because a signed char would make bytes from 0x80 up negative and report them as
    // control characters.
    for (unsigned char c : text) {
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c >= 0x7F) {
            return manifest_error(fmt::format("{} at line {}, column {}",
                                              c >= 0x80 ? "a character that is not ASCII" : "control character",
                                              line, column));
        }
        column = c == '\n' ? 1 : column + 1;
        line += c == '\n' ? 1 : 0;
    }
    if (auto header = first_bad_header(text)) {
        return manifest_error(fmt::format("invalid table header at line {}", *header));
    }
    toml::parse_result parsed = toml::parse(text);
    if (!parsed) {
        const auto& error = parsed.error();
        return manifest_error(fmt::format("{} at line {}, column {}", error.description(),
                                          error.source().begin.line, error.source().begin.column));
    }
    ModelManifest manifest;
    if (auto read = read_record<ModelManifest>(parsed.table(), "ModelManifest", kManifestFields, manifest);
        !read) {
        return manifest_error(std::move(read.error()));
    }
    // Checked after the whole tree is read, so a text of another format that also has unknown keys
    // is reported for the key.
    if (manifest.format != 1) {
        return manifest_error(fmt::format("format {}", manifest.format));
    }
    const std::string& url = manifest.base_url;
    if (!url.starts_with("https://") || url.size() == 8 || url.ends_with('/')) {
        return manifest_error(fmt::format("base url {}", url));
    }
    if (manifest.model.empty() || manifest.model.size() > 64) {
        return manifest_error("model count");
    }
    for (size_t i = 0; i < manifest.model.size(); ++i) {
        if (auto checked = check_model(manifest, i); !checked) {
            return std::unexpected(checked.error());
        }
    }
    return manifest;
}

const ModelManifest& model_catalogue() {
    // Built on the first call, once even if several threads call together. The reference, and
    // pointers to its models, stay good until the program ends.
    static const ModelManifest catalogue = [] {
        std::string text = builtin_catalogue_text();
        auto parsed = parse_model_manifest(text);
        if (!parsed) {
            common::fatal(fmt::format("models/manifest.toml is checked by a test: {}", debug_string(parsed.error())));
        }
        return std::move(*parsed);
    }();
    return catalogue;
}

// The result points into the vector and is good until the vector changes. A checked manifest has
// no id twice, so the first match is the one.
const Model* find_model_entry(const std::vector<Model>& models, std::string_view id) {
    for (const Model& model : models) {
        if (model.id == id) {
            return &model;
        }
    }
    return nullptr;
}

}  // namespace shell::ml
