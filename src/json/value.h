#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace json {

// The kind of a JSON value. Numbers keep the form they were read in: a non-negative integer is
// Unsigned, a negative integer is Signed (always below zero), anything with a fraction or an
// exponent (and -0) is Double. Integers too large for 64 bits are read as Double.
enum class Kind : std::uint8_t { Null, Bool, Unsigned, Signed, Double, String, Array, Object };

// "null", "boolean", "unsigned integer", "negative integer", "float", "string", "array", "object".
std::string_view kind_name(Kind kind);

class Value;
class Object;

namespace detail {
void* allocate_block(std::size_t bytes);
void free_block(void* block) noexcept;
}  // namespace detail

// The allocator of arrays and object members. Inside parse() their storage comes from one arena
// per parse, freed by chunks as the parsed values go; elsewhere from the heap.
template <class T>
struct Allocator {
    using value_type = T;
    Allocator() noexcept = default;
    template <class U>
    Allocator(const Allocator<U>&) noexcept {}  // NOLINT(google-explicit-constructor)
    T* allocate(std::size_t n) {
        static_assert(alignof(T) <= 8);
        if (n > std::size_t(-1) / 2 / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(detail::allocate_block(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t) noexcept { detail::free_block(p); }
    template <class U>
    bool operator==(const Allocator<U>&) const noexcept {
        return true;
    }
};

using Array = std::vector<Value, Allocator<Value>>;

// A JSON value: null, boolean, number, UTF-8 text, array or ordered object. 16 bytes; texts of up
// to 14 bytes are held inline. Copying, comparing and destroying never recurse, so a value nested
// arbitrarily deep (built in code) is safe to handle.
class Value {
  public:
    Value() noexcept : raw_{}, inline_len_(0), kind_(Kind::Null) {}
    Value(std::nullptr_t) noexcept : Value() {}  // NOLINT(google-explicit-constructor)
    Value(bool b) noexcept;                      // NOLINT(google-explicit-constructor)
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>) Value(T n)
    noexcept {  // NOLINT(google-explicit-constructor)
        if constexpr (std::is_signed_v<T>) {
            set_integer_signed(static_cast<std::int64_t>(n));
        } else {
            set_integer_unsigned(static_cast<std::uint64_t>(n));
        }
    }
    Value(double d) noexcept;  // NOLINT(google-explicit-constructor)
    // A 32-bit float is held as the 64-bit float of equal value (0.6f is 0.6000000238418579).
    Value(float f) noexcept : Value(static_cast<double>(f)) {}         // NOLINT(google-explicit-constructor)
    Value(std::string_view text);                                      // NOLINT(google-explicit-constructor)
    Value(const char* text) : Value(std::string_view(text)) {}         // NOLINT(google-explicit-constructor)
    Value(const std::string& text) : Value(std::string_view(text)) {}  // NOLINT(google-explicit-constructor)
    Value(std::string&& text);                                         // NOLINT(google-explicit-constructor)
    Value(Array array);                                                // NOLINT(google-explicit-constructor)
    Value(Object object);                                              // NOLINT(google-explicit-constructor)
    // A pointer other than a C string would silently become a boolean.
    template <class T>
    Value(T*) = delete;

    Value(const Value& other);
    Value(Value&& other) noexcept : inline_len_(other.inline_len_), kind_(other.kind_) {
        std::memcpy(raw_, other.raw_, sizeof raw_);
        other.kind_ = Kind::Null;
    }
    Value& operator=(const Value& other);
    // Takes other's content before letting go of its own, so assigning a value's own descendant to
    // it is safe.
    Value& operator=(Value&& other) noexcept {
        if (this != &other) {
            Value taken(std::move(other));
            swap(taken);
        }
        return *this;
    }
    ~Value() {
        if (kind_ > Kind::String || (kind_ == Kind::String && inline_len_ == kHeapText))
            release();
    }

    void swap(Value& other) noexcept {
        unsigned char raw[kInlineCapacity];
        std::memcpy(raw, raw_, sizeof raw);
        std::memcpy(raw_, other.raw_, sizeof raw);
        std::memcpy(other.raw_, raw, sizeof raw);
        std::uint8_t len = inline_len_;
        inline_len_ = other.inline_len_;
        other.inline_len_ = len;
        Kind kind = kind_;
        kind_ = other.kind_;
        other.kind_ = kind;
    }

    Kind kind() const noexcept { return kind_; }
    bool is_null() const noexcept { return kind_ == Kind::Null; }
    bool is_bool() const noexcept { return kind_ == Kind::Bool; }
    bool is_unsigned() const noexcept { return kind_ == Kind::Unsigned; }
    bool is_signed() const noexcept { return kind_ == Kind::Signed; }
    bool is_integer() const noexcept { return kind_ == Kind::Unsigned || kind_ == Kind::Signed; }
    bool is_double() const noexcept { return kind_ == Kind::Double; }
    bool is_number() const noexcept { return is_integer() || kind_ == Kind::Double; }
    bool is_string() const noexcept { return kind_ == Kind::String; }
    bool is_array() const noexcept { return kind_ == Kind::Array; }
    bool is_object() const noexcept { return kind_ == Kind::Object; }

    // Access to a value of the named kind. Asking a value of another kind stops the program: check
    // the kind first (or use the if_ and to_ forms below) when the value comes from outside.
    bool as_bool() const;
    std::uint64_t as_unsigned() const;
    std::int64_t as_signed() const;
    double as_double() const;
    std::string_view as_string() const;
    const Array& as_array() const;
    Array& as_array();
    const Object& as_object() const;
    Object& as_object();

    // The same, or nullptr / nullopt for a value of another kind.
    std::optional<std::string_view> if_string() const;
    const Array* if_array() const;
    Array* if_array();
    const Object* if_object() const;
    Object* if_object();

    // Number reading for record fields. to_u64 and to_i64 take integers only (never a Double, even
    // a whole one) and answer nullopt out of range; to_f64 takes any number, an integer becoming
    // the nearest 64-bit float.
    std::optional<std::uint64_t> to_u64() const;
    std::optional<std::int64_t> to_i64() const;
    std::optional<double> to_f64() const;

    // Moves the text out of a String value (no copy of long texts); the value is left null.
    std::string take_string();

    // Member lookup on an object: nullptr when this is not an object or the key is absent.
    const Value* find(std::string_view key) const;
    Value* find(std::string_view key);

    // Same kind and same content; objects are equal when they hold equal members in the same
    // order; numbers of different kinds are never equal (5 is not 5.0); doubles compare with ==.
    friend bool operator==(const Value& a, const Value& b);

  private:
    friend class ValueAccess;
    static constexpr std::size_t kInlineCapacity = 14;
    static constexpr std::uint8_t kHeapText = 0xff;

    void set_integer_signed(std::int64_t n) noexcept;
    void set_integer_unsigned(std::uint64_t n) noexcept;
    void release() noexcept;

    // Scalars, pointers (std::string*, Array*, Object*) and inline text share these bytes;
    // they are read and written through memcpy.
    alignas(8) unsigned char raw_[kInlineCapacity];
    std::uint8_t inline_len_;  // String: length of inline text, or kHeapText
    Kind kind_;
};

// An ordered JSON object: members stay in insertion order and each key stands at most once.
// Large objects keep a hash index (keyed with a per-process random key, so hostile keys cannot
// force collisions), so building and lookup stay linear in the number of members.
class Object {
  public:
    struct Member {
        std::string key;
        Value value;
    };
    using Members = std::vector<Member, Allocator<Member>>;
    using const_iterator = const Member*;

    Object() noexcept;
    Object(const Object& other);
    Object(Object&& other) noexcept;
    Object& operator=(const Object& other);
    Object& operator=(Object&& other) noexcept;
    ~Object();

    std::size_t size() const noexcept { return members_.size(); }
    bool empty() const noexcept { return members_.empty(); }
    const_iterator begin() const noexcept { return members_.data(); }
    const_iterator end() const noexcept { return members_.data() + members_.size(); }
    void reserve(std::size_t n);
    void clear() noexcept;

    // The member at a position, in insertion order. Out of range stops the program.
    const Member& member(std::size_t index) const;
    Value& value_at(std::size_t index);

    std::optional<std::size_t> index_of(std::string_view key) const;
    const Value* find(std::string_view key) const;
    Value* find(std::string_view key);
    bool contains(std::string_view key) const { return index_of(key).has_value(); }

    // The insert rule: an absent key is appended at the end; a present key gets the new value and
    // keeps its position. Answers true when the key was appended.
    bool insert(std::string key, Value value);
    // The value under key, appending null when the key is absent.
    Value& operator[](std::string_view key);

    // Remove by swap: the current last member takes the removed member's position (nothing moves
    // when the removed member was the last); the others keep their order. Answers the removed value.
    std::optional<Value> remove_swap(std::string_view key);
    Member remove_swap_at(std::size_t index);
    // Removal that keeps the order of the other members. Answers the removed value.
    std::optional<Value> remove(std::string_view key);

    // Each member of other, in its order, by the insert rule.
    void insert_all(const Object& other);
    void insert_all(Object&& other);

    // Hands over the members in order, leaving the object empty (for readers that take a parsed
    // object apart without copying).
    Members release_members() noexcept;

    friend bool operator==(const Object& a, const Object& b);

  private:
    friend class ValueAccess;
    std::size_t append(std::string&& key, Value&& value);
    void rebuild_index();
    void index_add(std::size_t member);
    std::size_t find_slot(std::string_view key, std::uint64_t hash) const;

    Members members_;
    // Open addressing with linear probing, only for objects past a small size: each slot holds
    // the member position + 1 (0 = empty) in its low 32 bits and the key hash's high 32 bits.
    std::vector<std::uint64_t> index_;
};

// The kept keys of a record: the members a record reader set aside, in the order met, inserted in
// turn by the insert rule (a key met again keeps its first position and takes the later value).
Object collect_kept_keys(std::vector<Object::Member> set_aside);

}  // namespace json
