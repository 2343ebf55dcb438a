#pragma once

// Internal to the json module: the raw storage of values for the deep operations and the parser.
#include <cstddef>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/value.h"

namespace json {

// Objects up to this size are searched linearly; past it they keep a hash index.
inline constexpr std::size_t kLinearLimit = 16;

class ValueAccess {
  public:
    template <class T>
    static T get(const Value& v) {
        T t;
        std::memcpy(&t, v.raw_, sizeof t);
        return t;
    }
    static std::string* heap_text(const Value& v) { return get<std::string*>(v); }
    static Array* array(const Value& v) { return get<Array*>(v); }
    static Object* object(const Value& v) { return get<Object*>(v); }
    // The text of a String value.
    static std::string_view text(const Value& v) {
        if (v.inline_len_ == Value::kHeapText)
            return *get<std::string*>(v);
        return {reinterpret_cast<const char*>(v.raw_), v.inline_len_};
    }
    // Forgets the content without freeing it (the caller has taken ownership).
    static void detach(Value& v) noexcept;

    // A value holding the elements moved out of the range, allocated at its exact size.
    static Value array_value(Value* first, Value* last);

    static std::size_t object_append(Object& o, std::string&& key, Value&& value);
    static Object::Members& members(Object& o);
    static const Object::Members& members(const Object& o);

    static void copy_index(const Object& from, Object& to);

    static void destroy(Kind kind, void* container) noexcept;

    // The nodes that values point to (arrays, objects, long texts), in blocks (json/block.h).
    template <class T, class... Args>
    static T* make_node(Args&&... args) {
        void* block = detail::allocate_block(sizeof(T));
        try {
            return ::new (block) T(std::forward<Args>(args)...);
        } catch (...) {
            detail::free_block(block);
            throw;
        }
    }
    template <class T>
    static void free_node(T* node) noexcept {
        node->~T();
        detail::free_block(node);
    }
    static Value deep_copy(const Value& source);
    static bool equal(const Value& a, const Value& b);
};

}  // namespace json
