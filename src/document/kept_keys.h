#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "json/json.h"

namespace document {

// The keys of a record's JSON object that this program does not know, kept in their order. Copies
// share one object and a change copies it first when it is shared, as the records share their
// lists: an edit that copies a sequence does not copy the long transcript kept beside it. Reads
// go through the object; changes through the methods below.
class KeptKeys {
  public:
    KeptKeys() = default;
    KeptKeys(json::Object object);  // NOLINT(google-explicit-constructor)

    const json::Object& get() const { return block_ ? block_->object : empty_object(); }
    operator const json::Object&() const { return get(); }  // NOLINT(google-explicit-constructor)

    size_t size() const { return get().size(); }
    bool empty() const { return get().empty(); }
    json::Object::const_iterator begin() const { return get().begin(); }
    json::Object::const_iterator end() const { return get().end(); }
    const json::Object::Member& member(size_t index) const { return get().member(index); }
    const json::Value* find(std::string_view key) const { return get().find(key); }
    bool contains(std::string_view key) const { return get().contains(key); }

    // The insert rule of json::Object.
    bool insert(std::string key, json::Value value);
    // The value under key for a change, appending null when the key is absent.
    json::Value& operator[](std::string_view key) { return make_writable()[key]; }
    // Removal by swap (the last member takes the removed one's place) and removal that keeps the
    // order of the others.
    std::optional<json::Value> remove_swap(std::string_view key);
    std::optional<json::Value> remove(std::string_view key);
    // The object for a change, copied first when another record still shares it.
    json::Object& make_writable();

    bool shares_with(const KeptKeys& other) const { return block_ == other.block_; }
    // What tells shared objects apart: equal for holders of one object, null while empty.
    const void* identity() const { return block_.get(); }

    // Whether this very object was found writable as JSON before: the check walks the whole
    // object, and shared objects are checked once instead of on every edit. A change forgets it.
    bool known_writable() const { return block_ == nullptr || block_->writable.load(std::memory_order_acquire); }
    void mark_writable() const {
        if (block_)
            block_->writable.store(true, std::memory_order_release);
    }

    friend bool operator==(const KeptKeys& a, const KeptKeys& b) {
        return a.block_ == b.block_ || a.get() == b.get();
    }
    friend bool operator==(const KeptKeys& a, const json::Object& b) { return a.get() == b; }

  private:
    struct Block {
        json::Object object;
        mutable std::atomic<bool> writable{false};
    };
    static const json::Object& empty_object();

    // None while empty, so records without unknown keys allocate nothing.
    std::shared_ptr<Block> block_;
};

// The estimated bytes in memory of a JSON value: its own 16 bytes, texts past the inline size,
// and the lists and keys of arrays and objects. Never recurses.
uint64_t json_memory_bytes(const json::Object& object);

}  // namespace document
