/*
 * Implements a tagged JSON value and an ordered object built on it. The kind tag decides how a
 * value's raw bytes are read: as a scalar, a short text, or a pointer to a heap node the value
 * owns; ownership moves by copying those bytes and setting the old tag to Null. Copying,
 * destroying and comparing containers go through ValueAccess, whose worker structs walk the tree
 * and postpone whatever lies too deep. An object keeps its members in a vector and, once large, a
 * hash index of positions into that vector, so a change to the members must update the index or
 * drop it.
 */
#include "json/value.h"

#include <sys/random.h>

#include <bit>
#include <iterator>
#include <limits>
#include <random>
#include <utility>

#include "common/fatal.h"
#include "json/value_access.h"

namespace json {

namespace {

// Goes through memcpy because the raw bytes hold different types at different times, and reading
// them through a cast pointer would break the aliasing rules. T must be trivially copyable and no
// larger than the buffer; the caller has already checked the kind.
template <class T>
T load(const unsigned char* raw) {
    T t;
    std::memcpy(&t, raw, sizeof t);
    return t;
}

template <class T>
void store(unsigned char* raw, T t) {
    std::memcpy(raw, &t, sizeof t);
}

// Does not return, so the accessors can test the kind and then load without an else branch.
[[noreturn]] void wrong_kind() {
    common::fatal("a JSON value is read as another kind");
}

// SipHash-1-3 with a key drawn once per process: the index order is never visible, and keys
// chosen by whoever wrote a file cannot be made to collide.
struct SipKey {
    std::uint64_t k0;
    std::uint64_t k1;
};

SipKey draw_sip_key() {
    std::uint64_t k[2] = {0, 0};
    // A failed or short read falls through to std::random_device. Each call of the device yields
    // 32 bits, so two are joined for each half of the key.
    if (getrandom(k, sizeof k, 0) != static_cast<ssize_t>(sizeof k)) {
        std::random_device device;
        k[0] = (std::uint64_t{device()} << 32) ^ device();
        k[1] = (std::uint64_t{device()} << 32) ^ device();
    }
    return {k[0], k[1]};
}

// The static is initialised once, even when several threads arrive together. The key must stay the
// same for the whole process: slots store hash bits, and an index copied to another object is used
// there without rehashing.
const SipKey& sip_key() {
    static const SipKey key = draw_sip_key();
    return key;
}

// One mixing round, updating the four state words in place. The statements build on each other's
// results, so their order is part of the hash; the additions wrap modulo 2^64.
inline void sip_round(std::uint64_t& v0, std::uint64_t& v1, std::uint64_t& v2, std::uint64_t& v3) {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
}

// Takes the key in 8-byte blocks with one round for each, then a final block with the tail and
// length, then three closing rounds. Equal bytes give equal hashes within a process, but not from
// one run to the next, so a hash must not be stored outside it.
std::uint64_t hash_key(std::string_view key) {
    const SipKey& k = sip_key();
    std::uint64_t v0 = k.k0 ^ 0x736f6d6570736575ULL;
    std::uint64_t v1 = k.k1 ^ 0x646f72616e646f6dULL;
    std::uint64_t v2 = k.k0 ^ 0x6c7967656e657261ULL;
    std::uint64_t v3 = k.k1 ^ 0x7465646279746573ULL;
    const auto* p = reinterpret_cast<const unsigned char*>(key.data());
    std::size_t n = key.size();
    // Rounds the length down to a multiple of 8: 11 gives 8, and 7 gives 0, which skips the block
    // loop.
    std::size_t whole = n & ~std::size_t{7};
    for (std::size_t i = 0; i < whole; i += 8) {
        std::uint64_t m;
        std::memcpy(&m, p + i, 8);
        v3 ^= m;
        sip_round(v0, v1, v2, v3);
        v0 ^= m;
    }
    // The length goes into the top byte and the up to 7 left-over bytes below it, so "a" and "a"
    // followed by a zero byte give different blocks. For an 11-byte key, bytes 8, 9 and 10 land at
    // bits 0, 8 and 16, and 11 lands at bit 56. An empty key still passes through here with a
    // block of 0.
    std::uint64_t last = static_cast<std::uint64_t>(n & 0xff) << 56;
    for (std::size_t i = whole; i < n; ++i)
        last |= static_cast<std::uint64_t>(p[i]) << (8 * (i - whole));
    v3 ^= last;
    sip_round(v0, v1, v2, v3);
    v0 ^= last;
    v2 ^= 0xff;
    sip_round(v0, v1, v2, v3);
    sip_round(v0, v1, v2, v3);
    sip_round(v0, v1, v2, v3);
    return v0 ^ v1 ^ v2 ^ v3;
}

// A slot: member position + 1 in the low half (0 = empty), the key hash's high half above it.
inline std::uint64_t make_slot(std::size_t member, std::uint64_t hash) {
    // Member 4 with a hash whose high half is 0x12345678 gives 0x1234567800000005. The position
    // plus 1 must fit in 32 bits or it would spill into the hash half; append enforces that limit.
    return (hash & 0xffffffff00000000ULL) | static_cast<std::uint64_t>(member + 1);
}
// Call it for occupied slots only: an empty slot would give 0 - 1, which wraps to a huge position.
inline std::size_t slot_member(std::uint64_t slot) {
    return static_cast<std::size_t>(slot & 0xffffffffULL) - 1;
}
// Finds where a stored slot's probe run starts without touching the key. It must agree with
// hash_home, which does the same from a full hash. The mask is the table size minus 1 and the size
// is a power of two: with 64 slots, a high half of 0x12345678 starts at slot 56.
inline std::size_t slot_home(std::uint64_t slot, std::size_t mask) {
    return static_cast<std::size_t>(slot >> 32) & mask;
}
inline std::size_t hash_home(std::uint64_t hash, std::size_t mask) {
    return static_cast<std::size_t>(hash >> 32) & mask;
}

}  // namespace

// ---- ValueAccess -------------------------------------------------------------------------------

void ValueAccess::detach(Value& v) noexcept {
    v.kind_ = Kind::Null;
}

// Moves the values of the range [first, last) into a new array, leaving the originals null. The
// kind is set only after the pointer is stored, so if the allocation throws, v is still a plain
// null.
Value ValueAccess::array_value(Value* first, Value* last) {
    auto* a = make_node<Array>(std::make_move_iterator(first), std::make_move_iterator(last));
    Value v;
    store(v.raw_, a);
    v.kind_ = Kind::Array;
    return v;
}

// Makes no lookup, unlike insert, so the caller must know that the key is not in the object yet.
std::size_t ValueAccess::object_append(Object& o, std::string&& key, Value&& value) {
    return o.append(std::move(key), std::move(value));
}

// Writing through this reference bypasses the index. Whoever adds, removes, reorders or renames
// members here has to leave the index matching, as the copier does with copy_index.
Object::Members& ValueAccess::members(Object& o) {
    return o.members_;
}
const Object::Members& ValueAccess::members(const Object& o) {
    return o.members_;
}

// The deep operations recurse only a few levels; a container found deeper is put on an explicit
// list and handled from there, so their stack use is bounded whatever the depth of the value.
namespace {

constexpr int kRecursionLevels = 32;

bool is_container(Kind k) {
    return k == Kind::Array || k == Kind::Object;
}

// Frees a container tree. Every nested container is taken out of its parent before the parent is
// freed, so the parent's element destructors find nulls there and do not start a recursion of
// their own.
struct Destroyer {
    struct Pending {
        Kind kind;
        void* container;
    };
    std::vector<Pending> pending;

    // Levels 0 to 32 are handled by recursion and containers below that go to the pending list. A
    // chain of 100 nested arrays therefore takes four runs from destroy, covering 33, 33, 33 and 1
    // of them.
    void run(Kind kind, void* container, int level) {
        auto child = [&](Value& v) {
            Kind k = v.kind();
            // Scalars and texts are left to the element's own destructor, which runs when the
            // container is freed.
            if (!is_container(k))
                return;
            void* c = ValueAccess::get<void*>(v);
            // Must come before the container holding v is freed, or the child would be released
            // twice.
            ValueAccess::detach(v);
            if (level < kRecursionLevels) {
                run(k, c, level + 1);
            } else {
                pending.push_back({k, c});
            }
        };
        if (kind == Kind::Array) {
            auto* a = static_cast<Array*>(container);
            for (Value& v : *a)
                child(v);
            ValueAccess::free_node(a);
        } else {
            auto* o = static_cast<Object*>(container);
            for (Object::Member& m : ValueAccess::members(*o))
                child(m.value);
            ValueAccess::free_node(o);
        }
    }
};

}  // namespace

void ValueAccess::destroy(Kind kind, void* container) noexcept {
    Destroyer d;
    d.run(kind, container, 0);
    while (!d.pending.empty()) {
        // Copied out before the pop, because run may push to the list and move its storage.
        auto next = d.pending.back();
        d.pending.pop_back();
        d.run(next.kind, next.container, 0);
    }
}

namespace {

// Copies a container tree from the top down: each target container is first created empty by
// shell, then filled, either at once or later from the job list.
struct Copier {
    struct Job {
        // Both pointers aim into live trees. The target stays put because its parent was reserved
        // to full size before any element was added.
        const Value* from;
        Value* to;
    };
    std::vector<Job> jobs;

    // Gives `to` (null) an empty container of from's kind, reserved to its final size, so the
    // addresses of the elements placed in it stay fixed.
    static void shell(const Value& from, Value& to) {
        // The source must be an array or an object; anything that is not an array is treated as an
        // object. Moving the reserved vector into the value hands over its buffer, so the reserved
        // capacity is kept.
        Value made;
        if (from.kind() == Kind::Array) {
            Array a;
            a.reserve(ValueAccess::array(from)->size());
            made = Value(std::move(a));
        } else {
            Object o;
            o.reserve(ValueAccess::object(from)->size());
            made = Value(std::move(o));
        }
        to = std::move(made);
    }

    // Requires that `to` is a shell of `from`'s kind, still empty. Elements that are not
    // containers use the ordinary copy constructor, which for them does not come back to
    // deep_copy.
    void fill(const Value& from, Value& to, int level) {
        auto child = [&](const Value& f, Value& t) {
            shell(f, t);
            if (level < kRecursionLevels) {
                fill(f, t, level + 1);
            } else {
                jobs.push_back({&f, &t});
            }
        };
        if (from.kind() == Kind::Array) {
            const Array& fa = *ValueAccess::array(from);
            Array& ta = *ValueAccess::array(to);
            for (const Value& v : fa) {
                if (is_container(v.kind())) {
                    child(v, ta.emplace_back());
                } else {
                    ta.emplace_back(v);
                }
            }
        } else {
            const Object& fo = *ValueAccess::object(from);
            Object& to_object = *ValueAccess::object(to);
            auto& tm = ValueAccess::members(to_object);
            for (const Object::Member& m : ValueAccess::members(fo)) {
                if (is_container(m.value.kind())) {
                    // The key is copied with a null value first, so that the child shell is built
                    // in its final place in the vector.
                    tm.push_back({m.key, Value()});
                    child(m.value, tm.back().value);
                } else {
                    tm.push_back(m);
                }
            }
            // The index can be copied as it is: the members stand at the same positions, and their
            // hashes come from the same process key.
            ValueAccess::copy_index(fo, to_object);
        }
    }
};

// Compares two trees in step. A pair of containers found too deep is noted in the pending list and
// settled by equal.
struct Comparer {
    std::vector<std::pair<const Value*, const Value*>> pending;

    // Called only when both kinds match. Signed values are compared as their 64-bit patterns,
    // which are equal exactly when the numbers are. With doubles, 0.0 equals -0.0 and a NaN
    // differs from everything, so a value holding a NaN is not equal to its own copy.
    static bool scalar_equal(const Value& x, const Value& y) {
        switch (x.kind()) {
            case Kind::Null:
                return true;
            case Kind::Bool:
                return ValueAccess::get<bool>(x) == ValueAccess::get<bool>(y);
            case Kind::Unsigned:
            case Kind::Signed:
                return ValueAccess::get<std::uint64_t>(x) == ValueAccess::get<std::uint64_t>(y);
            case Kind::Double:
                return ValueAccess::get<double>(x) == ValueAccess::get<double>(y);
            case Kind::String:
                return ValueAccess::text(x) == ValueAccess::text(y);
            default:
                return false;
        }
    }

    bool same(const Value& x, const Value& y, int level) {
        if (x.kind() != y.kind())
            return false;
        if (!is_container(x.kind()))
            return scalar_equal(x, y);
        if (level >= kRecursionLevels) {
            pending.emplace_back(&x, &y);
            // Provisional: true here means no difference has been found so far. The result of same
            // is final only once the pending list has been worked off.
            return true;
        }
        return content(x, y, level + 1);
    }

    // Both values must be containers of the same kind. Sizes are compared first, so the loops can
    // use one index for both sides. Object members are matched by position, without any key
    // lookup.
    bool content(const Value& x, const Value& y, int level) {
        if (x.kind() == Kind::Array) {
            const Array& xa = *ValueAccess::array(x);
            const Array& ya = *ValueAccess::array(y);
            if (xa.size() != ya.size())
                return false;
            for (std::size_t i = 0; i < xa.size(); ++i) {
                if (!same(xa[i], ya[i], level))
                    return false;
            }
            return true;
        }
        const auto& xm = ValueAccess::members(*ValueAccess::object(x));
        const auto& ym = ValueAccess::members(*ValueAccess::object(y));
        if (xm.size() != ym.size())
            return false;
        for (std::size_t i = 0; i < xm.size(); ++i) {
            if (xm[i].key != ym[i].key || !same(xm[i].value, ym[i].value, level))
                return false;
        }
        return true;
    }
};

}  // namespace

// The source must be a container. The result is a valid tree at every step, so if an allocation
// throws halfway, its destructor frees what has been built.
Value ValueAccess::deep_copy(const Value& source) {
    Copier c;
    Value result;
    Copier::shell(source, result);
    c.fill(source, result, 0);
    while (!c.jobs.empty()) {
        auto job = c.jobs.back();
        c.jobs.pop_back();
        c.fill(*job.from, *job.to, 0);
    }
    return result;
}

// Pending pairs go straight to content because same has already checked that their kinds match.
bool ValueAccess::equal(const Value& a, const Value& b) {
    Comparer c;
    if (!c.same(a, b, 0))
        return false;
    while (!c.pending.empty()) {
        auto [x, y] = c.pending.back();
        c.pending.pop_back();
        if (!c.content(*x, *y, 0))
            return false;
    }
    return true;
}

// Correct only if both objects hold the same keys at the same positions.
void ValueAccess::copy_index(const Object& from, Object& to) {
    to.index_ = from.index_;
}

// ---- Value -------------------------------------------------------------------------------------

std::string_view kind_name(Kind kind) {
    switch (kind) {
        case Kind::Null:
            return "null";
        case Kind::Bool:
            return "boolean";
        case Kind::Unsigned:
            return "unsigned integer";
        case Kind::Signed:
            return "negative integer";
        case Kind::Double:
            return "float";
        case Kind::String:
            return "string";
        case Kind::Array:
            return "array";
        case Kind::Object:
            return "object";
    }
    // Reached only by a Kind outside the enumerators listed above.
    return "null";
}

Value::Value(bool b) noexcept : inline_len_(0), kind_(Kind::Bool) {
    store(raw_, b);
}

// Stores non-negative numbers as Unsigned, so Value(5) and Value(5u) have the same kind and
// compare equal, while Signed is left for numbers below zero. It overwrites the tag without
// releasing anything, so it is meant for a value that owns nothing yet.
void Value::set_integer_signed(std::int64_t n) noexcept {
    inline_len_ = 0;
    if (n < 0) {
        kind_ = Kind::Signed;
        store(raw_, n);
    } else {
        kind_ = Kind::Unsigned;
        store(raw_, static_cast<std::uint64_t>(n));
    }
}

void Value::set_integer_unsigned(std::uint64_t n) noexcept {
    inline_len_ = 0;
    kind_ = Kind::Unsigned;
    store(raw_, n);
}

Value::Value(double d) noexcept : inline_len_(0), kind_(Kind::Double) {
    store(raw_, d);
}

// A text of 14 bytes stays inline and one of 15 gets a heap node. The length is held apart from
// the bytes, so zero bytes inside a text are kept and no terminator is stored.
Value::Value(std::string_view text) : kind_(Kind::String) {
    if (text.size() <= kInlineCapacity) {
        // An empty view may have a null data pointer, which memcpy must not be given even for zero
        // bytes.
        if (!text.empty())
            std::memcpy(raw_, text.data(), text.size());
        inline_len_ = static_cast<std::uint8_t>(text.size());
    } else {
        store(raw_, ValueAccess::make_node<std::string>(text));
        inline_len_ = kHeapText;
    }
}

// A short text is copied and the argument keeps its content; only a long one is moved from.
Value::Value(std::string&& text) : kind_(Kind::String) {
    if (text.size() <= kInlineCapacity) {
        if (!text.empty())
            std::memcpy(raw_, text.data(), text.size());
        inline_len_ = static_cast<std::uint8_t>(text.size());
    } else {
        store(raw_, ValueAccess::make_node<std::string>(std::move(text)));
        inline_len_ = kHeapText;
    }
}

Value::Value(Array array) : inline_len_(0), kind_(Kind::Array) {
    store(raw_, ValueAccess::make_node<Array>(std::move(array)));
}

Value::Value(Object object) : inline_len_(0), kind_(Kind::Object) {
    store(raw_, ValueAccess::make_node<Object>(std::move(object)));
}

Value::Value(const Value& other) : inline_len_(other.inline_len_), kind_(other.kind_) {
    if (kind_ == Kind::String && inline_len_ == kHeapText) {
        store(raw_, ValueAccess::make_node<std::string>(*load<std::string*>(other.raw_)));
    } else if (kind_ == Kind::Array || kind_ == Kind::Object) {
        // The temporary's bytes are taken over and it is then detached, so exactly one value owns
        // the new node. Without the detach, its destructor would free the node this value points
        // to.
        Value copy = ValueAccess::deep_copy(other);
        std::memcpy(raw_, copy.raw_, sizeof raw_);
        ValueAccess::detach(copy);
    } else {
        std::memcpy(raw_, other.raw_, sizeof raw_);
    }
}

// Builds the new content before letting go of the old, so assigning a value's own descendant to
// it is safe.
Value& Value::operator=(const Value& other) {
    if (this != &other) {
        // If the copy throws, this value is unchanged. After the swap the old content belongs to
        // the temporary and is freed when it goes out of scope.
        Value copy(other);
        swap(copy);
    }
    return *this;
}

// Containers go through destroy to keep stack use bounded. Ending as Null makes a second call
// harmless; the stale inline_len_ does not matter, since it is read only for strings.
void Value::release() noexcept {
    switch (kind_) {
        case Kind::String:
            if (inline_len_ == kHeapText)
                ValueAccess::free_node(load<std::string*>(raw_));
            break;
        case Kind::Array:
        case Kind::Object:
            ValueAccess::destroy(kind_, load<void*>(raw_));
            break;
        default:
            break;
    }
    kind_ = Kind::Null;
}

bool Value::as_bool() const {
    if (kind_ != Kind::Bool)
        wrong_kind();
    return load<bool>(raw_);
}

std::uint64_t Value::as_unsigned() const {
    if (kind_ != Kind::Unsigned)
        wrong_kind();
    return load<std::uint64_t>(raw_);
}

// Accepts only negative numbers: a value made from the int 5 is Unsigned, so as_signed stops the
// program on it. Use to_i64 to read either kind.
std::int64_t Value::as_signed() const {
    if (kind_ != Kind::Signed)
        wrong_kind();
    return load<std::int64_t>(raw_);
}

double Value::as_double() const {
    if (kind_ != Kind::Double)
        wrong_kind();
    return load<double>(raw_);
}

// For an inline text the view points into this Value itself, so it ends when the value is moved,
// assigned or destroyed, which includes a surrounding array growing. Copy the text if it has to
// live longer.
std::string_view Value::as_string() const {
    if (kind_ != Kind::String)
        wrong_kind();
    if (inline_len_ == kHeapText)
        return *load<std::string*>(raw_);
    return {reinterpret_cast<const char*>(raw_), inline_len_};
}

// The reference is to the heap node, not to this Value, so it stays good when the value is moved
// and the new owner lives on.
const Array& Value::as_array() const {
    if (kind_ != Kind::Array)
        wrong_kind();
    return *load<Array*>(raw_);
}

Array& Value::as_array() {
    if (kind_ != Kind::Array)
        wrong_kind();
    return *load<Array*>(raw_);
}

const Object& Value::as_object() const {
    if (kind_ != Kind::Object)
        wrong_kind();
    return *load<Object*>(raw_);
}

Object& Value::as_object() {
    if (kind_ != Kind::Object)
        wrong_kind();
    return *load<Object*>(raw_);
}

std::optional<std::string_view> Value::if_string() const {
    if (kind_ != Kind::String)
        return std::nullopt;
    return as_string();
}

const Array* Value::if_array() const {
    return kind_ == Kind::Array ? load<Array*>(raw_) : nullptr;
}
Array* Value::if_array() {
    return kind_ == Kind::Array ? load<Array*>(raw_) : nullptr;
}
const Object* Value::if_object() const {
    return kind_ == Kind::Object ? load<Object*>(raw_) : nullptr;
}
Object* Value::if_object() {
    return kind_ == Kind::Object ? load<Object*>(raw_) : nullptr;
}

// A Signed value is below zero and so never fits, which leaves Unsigned as the only kind to
// accept.
std::optional<std::uint64_t> Value::to_u64() const {
    if (kind_ == Kind::Unsigned)
        return load<std::uint64_t>(raw_);
    return std::nullopt;
}

std::optional<std::int64_t> Value::to_i64() const {
    if (kind_ == Kind::Signed)
        return load<std::int64_t>(raw_);
    if (kind_ == Kind::Unsigned) {
        auto u = load<std::uint64_t>(raw_);
        // Checked before the cast: 9223372036854775807 is returned, and 9223372036854775808 gives
        // nullopt instead of turning negative.
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return static_cast<std::int64_t>(u);
        }
    }
    return std::nullopt;
}

// Integers beyond 2^53 can lose their last digits: 9007199254740993 becomes 9007199254740992.
std::optional<double> Value::to_f64() const {
    switch (kind_) {
        case Kind::Unsigned:
            return static_cast<double>(load<std::uint64_t>(raw_));
        case Kind::Signed:
            return static_cast<double>(load<std::int64_t>(raw_));
        case Kind::Double:
            return load<double>(raw_);
        default:
            return std::nullopt;
    }
}

std::string Value::take_string() {
    if (kind_ != Kind::String)
        wrong_kind();
    std::string out;
    if (inline_len_ == kHeapText) {
        std::string* heap = load<std::string*>(raw_);
        out = std::move(*heap);
        ValueAccess::free_node(heap);
    } else {
        out.assign(reinterpret_cast<const char*>(raw_), inline_len_);
    }
    // The heap node is already freed at this point, so the tag must change or the destructor would
    // free it again.
    kind_ = Kind::Null;
    return out;
}

const Value* Value::find(std::string_view key) const {
    const Object* o = if_object();
    return o ? o->find(key) : nullptr;
}

Value* Value::find(std::string_view key) {
    Object* o = if_object();
    return o ? o->find(key) : nullptr;
}

bool operator==(const Value& a, const Value& b) {
    return ValueAccess::equal(a, b);
}

// ---- Object ------------------------------------------------------------------------------------

Object::Object() noexcept = default;
// Memberwise copying is enough: each value copies deeply, and the index remains right because it
// holds positions and hashes, not pointers.
Object::Object(const Object& other) = default;
Object::Object(Object&& other) noexcept = default;
Object& Object::operator=(const Object& other) = default;
Object& Object::operator=(Object&& other) noexcept = default;
Object::~Object() = default;

// Makes room for members only; the index is sized on its own when append needs it.
void Object::reserve(std::size_t n) {
    members_.reserve(n);
}

void Object::clear() noexcept {
    members_.clear();
    index_.clear();
}

const Object::Member& Object::member(std::size_t index) const {
    if (index >= members_.size())
        common::fatal("a JSON object member is asked past the end");
    return members_[index];
}

// Hands out the value but not the key, so a caller cannot make the index stale through it.
Value& Object::value_at(std::size_t index) {
    if (index >= members_.size())
        common::fatal("a JSON object member is asked past the end");
    return members_[index].value;
}

// Answers the slot that holds key, or index_.size() when it is absent. The index must not be
// empty, since the mask would then wrap. The loop ends because append keeps the table at most half
// full, so an empty slot turns up.
std::size_t Object::find_slot(std::string_view key, std::uint64_t hash) const {
    const std::size_t mask = index_.size() - 1;
    const std::uint64_t high = hash & 0xffffffff00000000ULL;
    for (std::size_t s = hash_home(hash, mask);; s = (s + 1) & mask) {
        std::uint64_t slot = index_[s];
        if (slot == 0)
            return index_.size();
        // The stored hash half is compared first, which avoids most key comparisons; the key
        // itself still decides, as two keys can share those bits.
        if ((slot & 0xffffffff00000000ULL) == high && members_[slot_member(slot)].key == key)
            return s;
    }
}

std::optional<std::size_t> Object::index_of(std::string_view key) const {
    // No index exists for a small object, so its keys are compared one by one and nothing is
    // hashed.
    if (index_.empty()) {
        for (std::size_t i = 0; i < members_.size(); ++i) {
            if (members_[i].key == key)
                return i;
        }
        return std::nullopt;
    }
    std::size_t s = find_slot(key, hash_key(key));
    if (s == index_.size())
        return std::nullopt;
    return slot_member(index_[s]);
}

// The pointer leads into the member vector: appending may move it, and removing may put another
// member in its place.
const Value* Object::find(std::string_view key) const {
    auto i = index_of(key);
    return i ? &members_[*i].value : nullptr;
}

Value* Object::find(std::string_view key) {
    auto i = index_of(key);
    return i ? &members_[*i].value : nullptr;
}

// Takes the first free slot from the key's home onwards. It does not look for an equal key, and it
// needs a free slot, so the table must be grown before the call.
void Object::index_add(std::size_t member) {
    const std::size_t mask = index_.size() - 1;
    std::uint64_t hash = hash_key(members_[member].key);
    std::size_t s = hash_home(hash, mask);
    while (index_[s] != 0)
        s = (s + 1) & mask;
    index_[s] = make_slot(member, hash);
}

// Without an index: indexes every member. With one: doubles the table for the members it holds
// (the slots carry their hash, so no key is hashed again); the caller adds the newest member.
void Object::rebuild_index() {
    std::size_t capacity = 32;
    while (capacity < members_.size() * 2)
        capacity *= 2;
    // The old slots are moved aside before the table is refilled. Whether they are empty selects
    // the path below, so a caller wanting a full rebuild clears the index first, as remove does.
    std::vector<std::uint64_t> old = std::move(index_);
    index_.assign(capacity, 0);
    const std::size_t mask = capacity - 1;
    if (old.empty()) {
        for (std::size_t i = 0; i < members_.size(); ++i)
            index_add(i);
        return;
    }
    for (std::uint64_t slot : old) {
        if (slot == 0)
            continue;
        std::size_t s = slot_home(slot, mask);
        while (index_[s] != 0)
            s = (s + 1) & mask;
        index_[s] = slot;
    }
}

// Adds a member without checking for its key, keeps the index in step and answers the new
// position. Callers such as insert look the key up first.
std::size_t Object::append(std::string&& key, Value&& value) {
    if (members_.size() >= std::numeric_limits<std::uint32_t>::max() - 1) {
        common::fatal("a JSON object holds more than 4 billion members");
    }
    members_.push_back({std::move(key), std::move(value)});
    std::size_t at = members_.size() - 1;
    if (!index_.empty()) {
        // The new member is already counted here. With 64 slots, 32 members fit; the 33rd gives 66
        // > 64, so the table grows to 128 and the 33rd is added afterwards.
        if (members_.size() * 2 > index_.size())
            rebuild_index();
        index_add(at);
    } else if (members_.size() > kLinearLimit) {
        // The first index covers every member, including the one just pushed, so index_add must
        // not follow here.
        rebuild_index();
    }
    return at;
}

// Key and value are taken by value, so passing copies of this object's own members works even when
// the vector grows.
bool Object::insert(std::string key, Value value) {
    if (auto i = index_of(key)) {
        members_[*i].value = std::move(value);
        return false;
    }
    append(std::move(key), std::move(value));
    return true;
}

// The reference lasts until the member vector next grows or loses a member.
Value& Object::operator[](std::string_view key) {
    if (auto i = index_of(key))
        return members_[*i].value;
    return members_[append(std::string(key), Value())].value;
}

std::optional<Value> Object::remove_swap(std::string_view key) {
    auto i = index_of(key);
    if (!i)
        return std::nullopt;
    return std::move(remove_swap_at(*i).value);
}

// The index is put right first, while the members are still in place, because find_slot compares
// keys through the stored positions. Only then is the member taken out and the last one moved into
// the gap.
Object::Member Object::remove_swap_at(std::size_t index) {
    if (index >= members_.size())
        common::fatal("a JSON object member is removed past the end");
    const std::size_t last = members_.size() - 1;
    if (!index_.empty()) {
        const std::size_t mask = index_.size() - 1;
        // Backward-shift deletion keeps every probe run unbroken without tombstones.
        std::size_t hole = find_slot(members_[index].key, hash_key(members_[index].key));
        // Walks the rest of the probe run up to the first empty slot. Simply emptying the slot
        // would cut the run, and keys stored beyond it could no longer be found.
        for (std::size_t j = (hole + 1) & mask; index_[j] != 0; j = (j + 1) & mask) {
            std::size_t home = slot_home(index_[j], mask);
            // An entry stays if its home lies cyclically after the hole and no later than j;
            // otherwise a search for it would stop at the hole. With the hole at 5 and j at 6,
            // home 6 stays and home 5 moves back. After wrapping, with the hole at 31 and j at 0,
            // home 0 stays and home 31 moves.
            bool stays = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
            if (!stays) {
                index_[hole] = index_[j];
                hole = j;
            }
        }
        index_[hole] = 0;
        if (index != last) {
            // The last member's slot may just have been shifted, so it is looked up now rather
            // than before the loop.
            std::size_t s = find_slot(members_[last].key, hash_key(members_[last].key));
            // Only the position changes; the hash half is kept, as the key is the same.
            index_[s] = (index_[s] & 0xffffffff00000000ULL) | static_cast<std::uint64_t>(index + 1);
        }
    }
    Member out = std::move(members_[index]);
    if (index != last)
        members_[index] = std::move(members_[last]);
    members_.pop_back();
    return out;
}

// Costs time linear in the size of the object, and hashes every remaining key again if it is still
// large; remove_swap avoids both when order does not matter. An object that shrinks to the limit
// goes back to searching without an index.
std::optional<Value> Object::remove(std::string_view key) {
    auto i = index_of(key);
    if (!i)
        return std::nullopt;
    Value out = std::move(members_[*i].value);
    members_.erase(members_.begin() + static_cast<std::ptrdiff_t>(*i));
    // Every later member moved up by one; the index is built again rather than patched.
    index_.clear();
    if (members_.size() > kLinearLimit)
        rebuild_index();
    return out;
}

// Into an empty object the whole of other is copied, index included, which saves a lookup for each
// member.
void Object::insert_all(const Object& other) {
    if (members_.empty()) {
        *this = other;
        return;
    }
    for (const Member& m : other.members_)
        insert(m.key, m.value);
}

void Object::insert_all(Object&& other) {
    if (members_.empty()) {
        *this = std::move(other);
        return;
    }
    for (Member& m : other.members_)
        insert(std::move(m.key), std::move(m.value));
    // Its keys and values have been moved out, so the left-over members no longer match its index;
    // clearing drops both.
    other.clear();
}

// The index is cleared with the members, since its positions would otherwise point into an empty
// vector.
Object::Members Object::release_members() noexcept {
    Members out = std::move(members_);
    members_.clear();
    index_.clear();
    return out;
}

// Compares by position, so the same members in another order are unequal. The index is left out,
// as it may differ between equal objects, for instance after removals.
bool operator==(const Object& a, const Object& b) {
    if (a.members_.size() != b.members_.size())
        return false;
    for (std::size_t i = 0; i < a.members_.size(); ++i) {
        if (a.members_[i].key != b.members_[i].key || !(a.members_[i].value == b.members_[i].value))
            return false;
    }
    return true;
}

// Set-aside members a=1, b=2, a=3 give a=3, b=2. The cast to const below makes insert's parameter
// a copy of the value; the key is still moved.
Object collect_kept_keys(std::vector<Object::Member> set_aside) {
    Object kept;
    kept.reserve(set_aside.size());
    // Copied, not moved: kept keys live as long as their record, and a value moved out of a parsed
    // tree would hold on to the parse's chunks.
    for (Object::Member& m : set_aside)
        kept.insert(std::move(m.key), static_cast<const Value&>(m.value));
    return kept;
}

}  // namespace json
