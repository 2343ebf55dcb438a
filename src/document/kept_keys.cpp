/*
 * Gives records copy-on-write storage for their unknown keys and estimates the memory such JSON
 * takes. Changes go through make_writable, which first detaches a shared block, while reads use
 * the block or one common empty object. The removals look the key up before that, so a miss
 * neither copies nor clears the writable mark.
 */
#include "document/kept_keys.h"

#include <vector>

namespace document {

KeptKeys::KeptKeys(json::Object object) {
    // An empty object leaves block_ null, so identity() is null and known_writable() is true.
    if (!object.empty()) {
        block_ = std::make_shared<Block>();
        block_->object = std::move(object);
    }
}

const json::Object& KeptKeys::empty_object() {
    static const json::Object kEmpty;
    return kEmpty;
}

// A sole owner is changed in place. Don't hold the reference across a copy of this KeptKeys: a
// later write through it would show in both.
json::Object& KeptKeys::make_writable() {
    if (!block_) {
        block_ = std::make_shared<Block>();
    } else if (block_.use_count() != 1) {
        auto copy = std::make_shared<Block>();
        copy->object = block_->object;
        block_ = std::move(copy);
    }
    // Cleared before the reference goes out, since the caller's change can undo what the earlier
    // check found.
    block_->writable.store(false, std::memory_order_release);
    return block_->object;
}

bool KeptKeys::insert(std::string key, json::Value value) {
    return make_writable().insert(std::move(key), std::move(value));
}

std::optional<json::Value> KeptKeys::remove_swap(std::string_view key) {
    if (!contains(key))
        return std::nullopt;
    return make_writable().remove_swap(key);
}

std::optional<json::Value> KeptKeys::remove(std::string_view key) {
    if (!contains(key))
        return std::nullopt;
    return make_writable().remove(key);
}

uint64_t json_memory_bytes(const json::Object& object) {
    constexpr uint64_t kValueBytes = sizeof(json::Value);
    constexpr uint64_t kMemberBytes = sizeof(json::Object::Member);
    constexpr size_t kInlineText = 14;
    // A 14-byte text adds 0, a 15-byte one adds 15.
    auto text_bytes = [](size_t size) -> uint64_t { return size > kInlineText ? size : 0; };

    uint64_t total = sizeof(json::Object);
    std::vector<const json::Object*> objects{&object};
    std::vector<const json::Value*> values;
    // Explicit stacks keep deep nesting off the call stack; visiting order does not affect the
    // sum.
    while (!objects.empty() || !values.empty()) {
        if (!objects.empty()) {
            const json::Object* o = objects.back();
            objects.pop_back();
            for (const json::Object::Member& m : *o) {
                total += kMemberBytes + text_bytes(m.key.size());
                values.push_back(&m.value);
            }
            continue;
        }
        const json::Value* v = values.back();
        values.pop_back();
        // The member or element that holds the value has counted its 16 bytes already.
        if (const auto text = v->if_string()) {
            total += text_bytes(text->size());
        } else if (const json::Array* array = v->if_array()) {
            total += sizeof(json::Array) + kValueBytes * array->size();
            for (const json::Value& e : *array)
                values.push_back(&e);
        } else if (const json::Object* inner = v->if_object()) {
            total += sizeof(json::Object);
            objects.push_back(inner);
        }
    }
    return total;
}

}  // namespace document
