/*
 * Checks a package's content before it is written and turns JSON values into text. The public
 * checks share check_values, which walks a whole JSON tree looking for numbers without a JSON
 * form, and check_writable_content applies them to the parts of a package in turn, stopping at the
 * first failure. Matching chunk bytes to their ids is a separate check, check_chunk_id.
 */
#include "tavel_app/document/package/json_text.h"

#include <fmt/format.h>

#include <cmath>
#include <vector>

#include "hash/blake3.h"
#include "tavel_app/document/project_files.h"
#include "tavel_app/document/short_id.h"

namespace tavel_app::document::package {
namespace {

// The pointers refer into the caller's tree, which must stay unchanged during the walk. Values are
// visited last in, first out; the order does not matter, since the error does not name the place.
std::expected<void, OpenError> check_values(std::vector<const json::Value*> pending) {
    // An explicit stack: a document may nest deeper than the call stack should.
    while (!pending.empty()) {
        const json::Value* v = pending.back();
        pending.pop_back();
        // Only floats can be infinite or not a number, so integers pass without a test.
        if (v->is_double() && !std::isfinite(v->as_double())) {
            return std::unexpected(OpenError::damaged("not writable as JSON: a number is not finite"));
        }
        if (const json::Array* array = v->if_array()) {
            for (const json::Value& element : *array)
                pending.push_back(&element);
        } else if (const json::Object* object = v->if_object()) {
            for (const json::Object::Member& member : *object)
                pending.push_back(&member.value);
        }
    }
    return {};
}

}  // namespace

std::expected<void, OpenError> check_writable_json(const json::Value& value) {
    return check_values({&value});
}

// Starts from the member values, as an Object is not itself a Value that could go on the stack. An
// empty object passes.
std::expected<void, OpenError> check_writable_json(const json::Object& object) {
    std::vector<const json::Value*> pending;
    pending.reserve(object.size());
    for (const json::Object::Member& member : object)
        pending.push_back(&member.value);
    return check_values(std::move(pending));
}

std::expected<std::string, OpenError> writable_json_text(const json::Value& value) {
    // Checked first, because the writer would otherwise put null in place of such a number without
    // an error.
    if (auto ok = check_writable_json(value); !ok)
        return std::unexpected(std::move(ok.error()));
    return to_json_text(value);
}

std::expected<void, OpenError> check_writable_content(const PackageContent& content) {
    const CarriedManifest& carried = content.carried;
    if (auto ok = check_writable_json(content.document); !ok)
        return ok;
    for (const auto& [name, value] : content.parts) {
        if (auto ok = check_writable_json(value); !ok)
            return ok;
    }
    if (auto ok = check_writable_json(carried.extra); !ok)
        return ok;
    for (const auto& [name, extra] : carried.part_extras) {
        if (auto ok = check_writable_json(extra); !ok)
            return ok;
    }
    for (const auto& [id, extra] : carried.chunk_extras) {
        if (auto ok = check_writable_json(extra); !ok)
            return ok;
    }
    // Only the kind is checked here; the chunk's bytes are not hashed.
    for (const auto& [id, chunk] : content.chunks) {
        // The kind also names the chunk's file in a journal folder.
        if (auto kind = check_short_id(chunk.kind); !kind)
            return std::unexpected(std::move(kind.error()));
    }
    return {};
}

std::expected<void, OpenError> check_chunk_id(const ContentHash& id, const Chunk& chunk) {
    if (hash::blake3(chunk.bytes.span()) != id) {
        return std::unexpected(
            OpenError::damaged(fmt::format("chunk {} does not match its content", hash_to_hex(id))));
    }
    return {};
}

}  // namespace tavel_app::document::package
