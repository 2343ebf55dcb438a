/*
 * Turns the raw answer of an update feed into an offer, nothing, or an error. The answer is a JSON
 * envelope holding a base64 manifest, the name of a key and a signature; judge_answer() finds the
 * key, verifies the signature over the context prefix plus the decoded manifest, and only then
 * parses the manifest and weighs its contents. Both JSON layers go through one table-driven
 * reader, in which a list of FieldRule entries says which keys exist and how each value lands in
 * its struct. The functions that call libsodium run ensure_sodium() first.
 */
#include "shell/update/feed.h"

#include <sodium.h>

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <limits>

#include "json/parse.h"
#include "shell/update/web.h"

namespace shell::update {
namespace {

using json::ParseError;
using json::Reader;

void ensure_sodium() {
    // A function-local static, so sodium_init() runs once even when several threads get here
    // together.
    static const int ready = sodium_init();
    (void)ready;  // 1 when already set up; -1 leaves every check failing, which refuses the answer
}

// One key of a record: whether it must be there and how its value is read into the record.
template <class R>
struct FieldRule {
    std::string_view key;
    bool required;
    // The string view is the whole text under the reader; read_files needs it to read nested
    // records, and the simple fields ignore it.
    std::function<std::expected<void, ParseError>(Reader&, std::string_view, R&)> read;
};

std::expected<json::Value, ParseError> value_of_kind(Reader& r, std::string_view key, json::Kind kind,
                                                     std::string_view expected) {
    // Taken before the read moves the reader on, so a type error points to the value and not past
    // it.
    const std::size_t at = r.offset();
    auto value = r.read_value();
    if (!value)
        return std::unexpected(value.error());
    if (value->kind() != kind)
        return std::unexpected(r.error_at(at, fmt::format("invalid type: {}, expected {} for \"{}\"",
                                                          json::kind_name(value->kind()), expected, key)));
    return value;
}

template <class R>
FieldRule<R> text_field(std::string_view key, std::string R::*member) {
    return {key, true, [key, member](Reader& r, std::string_view, R& record) -> std::expected<void, ParseError> {
                auto value = value_of_kind(r, key, json::Kind::String, "a string");
                if (!value)
                    return std::unexpected(value.error());
                record.*member = std::string(value->as_string());
                return {};
            }};
}

template <class R, class T>
FieldRule<R> unsigned_field(std::string_view key, T R::*member) {
    return {key, true, [key, member](Reader& r, std::string_view, R& record) -> std::expected<void, ParseError> {
                const std::size_t at = r.offset();
                auto value = value_of_kind(r, key, json::Kind::Unsigned, "an unsigned integer");
                if (!value)
                    return std::unexpected(value.error());
                // Checked before the narrowing cast. For the 32-bit format, 4294967295 fits, while
                // 4294967296 is refused instead of wrapping to 0.
                if (value->as_unsigned() > std::numeric_limits<T>::max())
                    return std::unexpected(r.error_at(at, fmt::format("number out of range for \"{}\"", key)));
                record.*member = static_cast<T>(value->as_unsigned());
                return {};
            }};
}

// Where the next key starts: past white space and the comma before it.
std::size_t key_start(std::string_view text, std::size_t offset) {
    // Serves error positions only. In {"url":"x", "foo":1} an offset of 10, at the comma, becomes
    // 12, the opening quote of "foo".
    while (offset < text.size() && (text[offset] == ',' || text[offset] == ' ' || text[offset] == '\t' ||
                                    text[offset] == '\n' || text[offset] == '\r'))
        ++offset;
    return offset;
}

// Reads the record at the reader: an object of its keys, or an array of its values in rule order
// (optional values may be left off at the end).
template <class R>
std::expected<void, ParseError> read_record_at(Reader& r, std::string_view text, std::span<const FieldRule<R>> rules,
                                               R& record) {
    auto kind = r.peek();
    if (!kind)
        return std::unexpected(kind.error());
    // One flag per rule, by index; it catches a repeated key in the object form and a missing one
    // in both forms.
    std::vector<bool> seen(rules.size(), false);
    if (*kind == json::Kind::Array) {
        if (auto ok = r.begin_array(); !ok)
            return ok;
        for (std::size_t i = 0;; ++i) {
            auto more = r.next_element();
            if (!more)
                return std::unexpected(more.error());
            if (!*more)
                break;
            // Tested before rules[i] is used, so one element too many gives an error and not a
            // read past the table.
            if (i == rules.size())
                return std::unexpected(r.error(fmt::format("invalid length: more than {} elements", rules.size())));
            if (auto ok = rules[i].read(r, text, record); !ok)
                return ok;
            seen[i] = true;
        }
    } else if (*kind == json::Kind::Object) {
        if (auto ok = r.begin_object(); !ok)
            return ok;
        while (true) {
            // Must be worked out before next_key() consumes the key, as the unknown and duplicate
            // errors below point to its start.
            const std::size_t at = key_start(text, r.offset());
            auto key = r.next_key();
            if (!key)
                return std::unexpected(key.error());
            if (!*key)
                break;
            auto rule = std::find_if(rules.begin(), rules.end(), [&](const FieldRule<R>& f) { return f.key == **key; });
            if (rule == rules.end())
                return std::unexpected(r.error_at(at, fmt::format("unknown field \"{}\"", **key)));
            const std::size_t index = static_cast<std::size_t>(rule - rules.begin());
            if (seen[index])
                return std::unexpected(r.error_at(at, fmt::format("duplicate field \"{}\"", **key)));
            if (auto ok = rule->read(r, text, record); !ok)
                return ok;
            seen[index] = true;
        }
    } else {
        return std::unexpected(r.error_at(r.offset(), "invalid type: expected an object"));
    }
    // Applies to arrays too. In a manifest "files" is required and comes after the optional
    // "notes", so an array must hold a place for the notes, as in [1, "p", "1.3.0", null, {}].
    for (std::size_t i = 0; i < rules.size(); ++i)
        if (rules[i].required && !seen[i])
            return std::unexpected(r.error(fmt::format("missing field \"{}\"", rules[i].key)));
    return {};
}

template <class R>
std::expected<R, std::string> read_record(std::string_view bytes, std::span<const FieldRule<R>> rules) {
    Reader r(bytes);
    // Value-initialised, so an optional field that is absent keeps its default.
    R record{};
    auto ok = read_record_at(r, bytes, rules, record);
    // The end of the text is checked only after a good record, so the first error is the one
    // reported.
    if (ok)
        ok = r.finish();
    if (!ok)
        return std::unexpected(json::to_string(ok.error()));
    return record;
}

const std::vector<FieldRule<Envelope>>& envelope_rules() {
    // Built on first use and kept for good, so the spans taken over the table stay valid. The
    // order of the entries is also the order of values in the array form.
    static const std::vector<FieldRule<Envelope>> rules = {
        text_field("manifest", &Envelope::manifest),
        text_field("key", &Envelope::key),
        text_field("signature", &Envelope::signature),
    };
    return rules;
}

const std::vector<FieldRule<Asset>>& asset_rules() {
    static const std::vector<FieldRule<Asset>> rules = {
        text_field("url", &Asset::url),
        text_field("sha256", &Asset::sha256),
        unsigned_field("size", &Asset::size),
    };
    return rules;
}

std::expected<void, ParseError> read_files(Reader& r, std::string_view text, Manifest& manifest) {
    const std::size_t at = r.offset();
    auto kind = r.peek();
    if (!kind)
        return std::unexpected(kind.error());
    if (*kind != json::Kind::Object)
        return std::unexpected(
            r.error_at(at, fmt::format("invalid type: {}, expected an object for \"files\"", json::kind_name(*kind))));
    if (auto ok = r.begin_object(); !ok)
        return ok;
    while (true) {
        auto key = r.next_key();
        if (!key)
            return std::unexpected(key.error());
        // The end of the object is the only successful way out; an empty object is accepted here
        // and leaves no files.
        if (!*key)
            return {};
        Asset asset;
        // The record type is spelled out because a vector does not deduce to the span parameter.
        if (auto ok = read_record_at<Asset>(r, text, asset_rules(), asset); !ok)
            return ok;
        auto& files = manifest.files;
        // Finds the first entry not below the key, which is both where an equal key would sit and
        // where a new one goes, so the list stays sorted without a separate sort.
        auto place = std::lower_bound(files.begin(), files.end(), **key,
                                      [](const auto& entry, const std::string& k) { return entry.first < k; });
        if (place != files.end() && place->first == **key)
            place->second = std::move(asset);
        else
            files.insert(place, {std::move(**key), std::move(asset)});
    }
}

const std::vector<FieldRule<Manifest>>& manifest_rules() {
    static const std::vector<FieldRule<Manifest>> rules = {
        unsigned_field("format", &Manifest::format),
        text_field("product", &Manifest::product),
        text_field("version", &Manifest::version),
        {"notes", false,
         [](Reader& r, std::string_view, Manifest& m) -> std::expected<void, ParseError> {
             const std::size_t at = r.offset();
             auto value = r.read_value();
             if (!value)
                 return std::unexpected(value.error());
             // An explicit null reads the same as a missing key: no notes. An empty string still
             // counts as notes.
             if (value->is_null()) {
                 m.notes.reset();
                 return {};
             }
             if (!value->is_string())
                 return std::unexpected(r.error_at(at, fmt::format("invalid type: {}, expected a string or null for \"notes\"",
                                                                   json::kind_name(value->kind()))));
             m.notes = std::string(value->as_string());
             return {};
         }},
        {"files", true, read_files},
    };
    return rules;
}

bool lower_hex_64(std::string_view text) {
    // Exactly 64 digits, two for each of the 32 bytes of a SHA-256; upper-case letters are
    // refused.
    return text.size() == 64 &&
           std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Returns a view into the argument, so the text behind it must outlive the result. For "  ab "
// start is 2 and the last kept index 3, which gives a length of 2.
std::string_view trimmed(std::string_view text) {
    constexpr std::string_view kSpace = " \t\r\n\f\v";
    const std::size_t start = text.find_first_not_of(kSpace);
    if (start == std::string_view::npos)
        return {};
    return text.substr(start, text.find_last_not_of(kSpace) - start + 1);
}

}  // namespace

std::optional<VersionTriple> parse_version(std::string_view text) {
    std::uint32_t parts[3] = {};
    std::size_t count = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = text.find('.', start);
        const std::string_view part = text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (count == 3 || part.empty() || part.size() > 9 || (part.size() > 1 && part[0] == '0') ||
            !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        std::uint32_t n = 0;
        for (char c : part)
            n = n * 10 + static_cast<std::uint32_t>(c - '0');
        parts[count++] = n;
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    if (count != 3)
        return std::nullopt;
    return VersionTriple{parts[0], parts[1], parts[2]};
}

std::expected<Envelope, std::string> read_envelope(std::string_view bytes) {
    return read_record<Envelope>(bytes, envelope_rules());
}

std::expected<Manifest, std::string> read_manifest(std::string_view bytes) {
    return read_record<Manifest>(bytes, manifest_rules());
}

std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
    ensure_sodium();
    // Room for the largest possible result: 44 characters get 36 bytes, of which a 32-byte key
    // uses 32. The vector is cut to the real length afterwards.
    std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
    std::size_t length = 0;
    // No end pointer: any character outside the alphabet fails the whole text.
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0)
        return std::nullopt;
    out.resize(length);
    return out;
}

std::optional<std::vector<KnownKey>> read_known_keys(std::string_view text) {
    ensure_sodium();
    std::vector<KnownKey> keys;
    // Gives an empty list, while a malformed line gives none.
    if (!json::is_valid_utf8(text))
        return keys;
    std::size_t start = 0;
    // The test is <= so that empty text and the end after a last newline pass as one blank line;
    // start then becomes size + 1 and the loop ends.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = trimmed(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == '#')
            continue;
        // The first colon splits the line, so a name can't contain one.
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            return std::nullopt;
        auto key = decode_base64(trimmed(line.substr(colon + 1)));
        // The size test must come before the point test, which reads 32 bytes from the pointer.
        if (!key || key->size() != 32 || crypto_core_ed25519_is_valid_point(key->data()) != 1)
            return std::nullopt;
        KnownKey known;
        known.name = std::string(trimmed(line.substr(0, colon)));
        std::copy(key->begin(), key->end(), known.key.begin());
        keys.push_back(std::move(known));
    }
    return keys;
}

std::expected<std::optional<UpdateOffer>, UpdateError> judge_answer(std::string_view body, const Judge& judge) {
    using K = UpdateError::Kind;
    ensure_sodium();
    auto envelope = read_envelope(body);
    if (!envelope)
        return std::unexpected(UpdateError::with_text(K::NotReadable, envelope.error()));
    // The name only selects a key. When two known keys share a name, the first one in the list is
    // used.
    auto known = std::find_if(judge.keys.begin(), judge.keys.end(),
                              [&](const KnownKey& k) { return k.name == envelope->key; });
    if (known == judge.keys.end())
        return std::unexpected(UpdateError::of(K::UnknownKey));
    auto signature = decode_base64(envelope->signature);
    // The length is settled here because the verify call takes a bare pointer and reads
    // crypto_sign_BYTES from it.
    if (!signature || signature->size() != crypto_sign_BYTES)
        return std::unexpected(UpdateError::of(K::BadSignature));
    auto manifest_bytes = decode_base64(envelope->manifest);
    if (!manifest_bytes)
        return std::unexpected(UpdateError::with_text(K::NotReadable, "manifest is not base64"));
    // Rebuilds the message the signer signed: the prefix, then the decoded manifest bytes, not
    // their base64 text. Changing either part or their order makes every existing signature fail.
    std::vector<std::uint8_t> signed_message(judge.context_prefix.begin(), judge.context_prefix.end());
    signed_message.insert(signed_message.end(), manifest_bytes->begin(), manifest_bytes->end());
    if (judge.context_prefix.size() != kContextPrefixBytes ||
        crypto_sign_verify_detached(signature->data(), signed_message.data(), signed_message.size(), known->key.data()) != 0)
        return std::unexpected(UpdateError::of(K::BadSignature));
    // Parsed from the very bytes that were verified, and not before, so nothing in the manifest is
    // acted on until its signature holds.
    auto manifest = read_manifest(
        std::string_view(reinterpret_cast<const char*>(manifest_bytes->data()), manifest_bytes->size()));
    if (!manifest)
        return std::unexpected(UpdateError::with_text(K::NotReadable, manifest.error()));
    if (manifest->format != 1)
        return std::unexpected(UpdateError::with_text(K::NotReadable, fmt::format("format {}", manifest->format)));
    if (manifest->product != judge.product_id)
        return std::unexpected(UpdateError::of(K::OtherProduct));
    const auto version = parse_version(manifest->version);
    if (!version)
        return std::unexpected(UpdateError::with_text(K::NotReadable, fmt::format("version {}", manifest->version)));
    // Goes through the files of all platforms, not just this one, so one bad entry refuses the
    // whole manifest, even when its version is not newer.
    for (const auto& [platform, asset] : manifest->files) {
        if (!check_url(judge.allow_plain_loopback, asset.url))
            return std::unexpected(UpdateError::of(K::NotSecure));
        if (!lower_hex_64(asset.sha256))
            return std::unexpected(UpdateError::with_text(K::NotReadable, "sha256"));
        // From 1 byte up to and including 2147483648 bytes (2 GiB).
        if (asset.size < 1 || asset.size > (std::uint64_t{1} << 31))
            return std::unexpected(UpdateError::with_text(K::NotReadable, "size"));
    }
    // Versions compare number by number, so 1.10.0 is newer than 1.2.1, while 1.2.1 itself and
    // 1.2.0 give no offer. The running version is dereferenced unchecked, so kRunningVersion must
    // keep the form parse_version() accepts.
    if (manifest->files.empty() || *version <= *parse_version(kRunningVersion))
        return std::optional<UpdateOffer>{};
    for (auto& [platform, asset] : manifest->files)
        if (platform == kPlatformKey)
            return std::optional<UpdateOffer>{UpdateOffer{*version, std::move(manifest->notes), std::move(asset)}};
    // A newer version without a file for this platform is no error; the caller sees it as up to
    // date.
    return std::optional<UpdateOffer>{};
}

}  // namespace shell::update
