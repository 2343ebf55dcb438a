/*
 * Turns values into JSON text, compact or pretty, always appending to a string the caller owns.
 * Whole trees go through put_value, while Writer emits one token at a time and keeps a stack of
 * open containers to decide on commas and indentation. Both end in the same formatters for texts
 * and numbers, which write through a Sink. While a Sink is alive the string is longer than its
 * real content, so nothing else may append to that string until the Sink is gone.
 */
#include "json/write.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "common/fatal.h"
#include "json/value_access.h"

namespace json {

namespace {

// Multiplying kOnes by a byte repeats it in all eight positions: kOnes * '"' is
// 0x2222222222222222. kHighs picks the top bit of each byte.
constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighs = 0x8080808080808080ULL;

// True when any of the eight bytes is '"', '\\' or a control character.
inline bool needs_escape(std::uint64_t w) {
    // The xor turns a matching byte into zero, and (x - kOnes) & ~x sets the top bit of a zero
    // byte. A borrow can also mark the byte above a real match, which does no harm because only
    // the whole word is judged.
    std::uint64_t quote = w ^ (kOnes * '"');
    std::uint64_t backslash = w ^ (kOnes * '\\');
    std::uint64_t zero_q = (quote - kOnes) & ~quote;
    std::uint64_t zero_b = (backslash - kOnes) & ~backslash;
    // A byte below 0x20 wraps and gets its top bit set, as 0x0a - 0x20 = 0xea. Masking with ~w
    // leaves out bytes from 0x80 up, so UTF-8 sequences are not taken for control characters.
    std::uint64_t below_space = (w - kOnes * 0x20) & ~w;
    return ((zero_q | zero_b | below_space) & kHighs) != 0;
}

// Appends to a string through a raw pointer. The string is grown ahead (without filling) and cut
// back to what was written when the sink goes, so small tokens cost no capacity check each.
class Sink {
  public:
    // len_ counts the bytes that are really content, and s_.size() may run ahead of it. Starting
    // at the current size keeps what the string already holds.
    explicit Sink(std::string& s) : s_(s), len_(s.size()) {}
    ~Sink() { s_.resize(len_); }
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;

    // Room for n more bytes; advance() says how many were written.
    char* room(std::size_t n) {
        // The returned pointer holds only until the next call that may grow the string, since
        // growing can move the buffer.
        if (s_.size() - len_ < n)
            grow(n);
        return s_.data() + len_;
    }
    void advance(std::size_t n) { len_ += n; }
    void put(char c) {
        *room(1) = c;
        ++len_;
    }
    void put(const char* p, std::size_t n) {
        // The source must not lie in the string being written: room() may move the buffer before
        // the copy.
        std::memcpy(room(n), p, n);
        len_ += n;
    }
    void put(std::string_view t) { put(t.data(), t.size()); }
    void fill(std::size_t n, char c) {
        std::memset(room(n), c, n);
        len_ += n;
    }

  private:
    void grow(std::size_t n) {
        // At least doubling keeps the total copying proportional to the output. With size 256, 250
        // bytes written and 10 more wanted, the string grows to 512, not 260.
        std::size_t want = std::max({len_ + n, s_.size() * 2, std::size_t{256}});
        s_.resize_and_overwrite(want, [](char*, std::size_t size) { return size; });
    }

    std::string& s_;
    std::size_t len_;
};

// Lays out the shortest digits from std::to_chars' scientific form ("-1.2345e+02") at out, which
// has room for 32 bytes; answers the end.
char* layout_shortest(const char* first, const char* last, char* out) {
    const char* p = first;
    if (*p == '-') {
        *out++ = '-';
        ++p;
    }
    char digits[32];
    int length = 0;
    // Gathers the digits without the point: "1.2345e+02" gives "12345" and length 5.
    for (; p != last && *p != 'e'; ++p) {
        if (*p != '.')
            digits[length++] = *p;
    }
    int exponent = 0;
    // std::from_chars takes a minus sign but no plus, so a '+' after the 'e' is stepped over.
    if (p != last)
        std::from_chars(p + 1 + (p[1] == '+'), last, exponent);
    // The value is digits * 10^(kk - length); kk is where the decimal point falls.
    const int kk = exponent + 1;
    const int k = kk - length;
    auto copy = [&out](const char* from, int n) {
        std::memcpy(out, from, static_cast<std::size_t>(n));
        out += n;
    };
    auto zeros = [&out](int n) {
        std::memset(out, '0', static_cast<std::size_t>(n));
        out += n;
    };
    // Whole numbers below 10^16 are written out with ".0", so they don't look like integers: 5
    // gives "5.0" and 1e15 its fifteen zeros. 1e16 has kk 17 and falls through to the exponent
    // form.
    if (k >= 0 && kk <= 16) {
        copy(digits, length);
        zeros(k);
        copy(".0", 2);
    } else if (kk > 0 && kk <= 16) {
        // The point falls inside the digits: 123.45 has kk 3 and becomes "123", ".", "45".
        copy(digits, kk);
        *out++ = '.';
        copy(digits + kk, length - kk);
    } else if (kk > -5 && kk <= 0) {
        // Small fractions down to 0.00001 (kk -4) are spelled out: 0.001234 has kk -2, so two
        // zeros follow the point. 0.000001 has kk -5 and becomes "1e-6".
        copy("0.", 2);
        zeros(-kk);
        copy(digits, length);
    } else {
        *out++ = digits[0];
        if (length > 1) {
            *out++ = '.';
            copy(digits + 1, length - 1);
        }
        *out++ = 'e';
        // The exponent is kk - 1 because one digit stands before the point. It gets neither a plus
        // sign nor padding zeros.
        out = std::to_chars(out, out + 8, kk - 1).ptr;
    }
    return out;
}

template <class F>
void put_shortest(F number, Sink& out) {
    // JSON has no notation for NaN or the infinities, so they become null and the kind of the
    // value is lost in the text.
    if (!std::isfinite(number)) {
        out.put("null", 4);
        return;
    }
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, number, std::chars_format::scientific);
    char* at = out.room(32);
    out.advance(static_cast<std::size_t>(layout_shortest(buf, r.ptr, at) - at));
}

template <class I>
void put_integer(I number, Sink& out) {
    // The longest 64-bit integers take 20 characters, sign included, so 24 bytes are enough and
    // the result needs no check.
    char* at = out.room(24);
    out.advance(static_cast<std::size_t>(std::to_chars(at, at + 24, number).ptr - at));
}

// Bytes that need no escape are not copied singly: run marks where the pending stretch begins, and
// it is copied whole before an escape or at the end.
void put_string(std::string_view text, Sink& out) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.put('"');
    const char* p = text.data();
    const char* end = p + text.size();
    const char* run = p;
    while (p != end) {
        // Skips eight plain bytes at a time. A flagged word, or a tail shorter than eight, is left
        // to the single-byte steps below. The word is read through memcpy because p may be
        // unaligned.
        while (end - p >= 8) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            if (needs_escape(w))
                break;
            p += 8;
        }
        if (p == end)
            break;
        auto c = static_cast<unsigned char>(*p);
        if (c != '"' && c != '\\' && c >= 0x20) {
            ++p;
            continue;
        }
        // The pending plain bytes must go out before the escape, or the text would change order.
        out.put(run, static_cast<std::size_t>(p - run));
        switch (c) {
            case '"':
                out.put("\\\"", 2);
                break;
            case '\\':
                out.put("\\\\", 2);
                break;
            case '\b':
                out.put("\\b", 2);
                break;
            case '\f':
                out.put("\\f", 2);
                break;
            case '\n':
                out.put("\\n", 2);
                break;
            case '\r':
                out.put("\\r", 2);
                break;
            case '\t':
                out.put("\\t", 2);
                break;
            default: {
                char u[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xf]};
                out.put(u, sizeof u);
                break;
            }
        }
        ++p;
        run = p;
    }
    out.put(run, static_cast<std::size_t>(end - run));
    out.put('"');
}

// Two spaces per level, reserved in one go: depth 3 writes a line break and six spaces.
void newline(Sink& out, std::size_t depth) {
    char* at = out.room(1 + depth * 2);
    at[0] = '\n';
    std::memset(at + 1, ' ', depth * 2);
    out.advance(1 + depth * 2);
}

void put_scalar(const Value& v, Sink& out) {
    switch (v.kind()) {
        case Kind::Null:
            out.put("null", 4);
            break;
        case Kind::Bool:
            if (ValueAccess::get<bool>(v)) {
                out.put("true", 4);
            } else {
                out.put("false", 5);
            }
            break;
        case Kind::Unsigned:
            put_integer(ValueAccess::get<std::uint64_t>(v), out);
            break;
        case Kind::Signed:
            put_integer(ValueAccess::get<std::int64_t>(v), out);
            break;
        case Kind::Double:
            put_shortest(ValueAccess::get<double>(v), out);
            break;
        case Kind::String:
            put_string(ValueAccess::text(v), out);
            break;
        // Containers write nothing here; put_value handles both kinds before it calls this
        // function.
        case Kind::Array:
        case Kind::Object:
            break;
    }
}

// Writes a value whose first line is already indented for `base` levels. Containers are walked
// from an explicit list of open frames, so deep values do not deepen the call stack.
void put_value(const Value& root, Sink& out, Style style, std::size_t base) {
    const bool pretty = style == Style::Pretty;
    // One open container: next is the element to write, and size is taken once on opening. The
    // frame only points into the tree, which must therefore stay unchanged during the walk.
    struct Frame {
        const Value* container;
        std::size_t next;
        std::size_t size;
        bool is_array;
    };
    std::vector<Frame> open;
    // Writes an empty container or a scalar whole; opens a container that has content.
    auto start = [&](const Value& v) {
        if (v.kind() == Kind::Array) {
            std::size_t n = ValueAccess::array(v)->size();
            if (n == 0) {
                out.put("[]", 2);
            } else {
                out.put('[');
                open.push_back({&v, 0, n, true});
            }
        } else if (v.kind() == Kind::Object) {
            std::size_t n = ValueAccess::object(v)->size();
            if (n == 0) {
                out.put("{}", 2);
            } else {
                out.put('{');
                open.push_back({&v, 0, n, false});
            }
        } else {
            put_scalar(v, out);
        }
    };
    // A scalar or empty root is finished by this call and leaves no frame, so the loop does not
    // run.
    start(root);
    while (!open.empty()) {
        Frame& f = open.back();
        if (f.next == f.size) {
            // Read before pop_back destroys the frame. Popping first also puts the closing bracket
            // one level further out than the elements.
            const bool is_array = f.is_array;
            open.pop_back();
            if (pretty)
                newline(out, base + open.size());
            out.put(is_array ? ']' : '}');
            continue;
        }
        if (f.next > 0)
            out.put(',');
        if (pretty)
            newline(out, base + open.size());
        // The position advances before start(), which may push a frame and move the list. After
        // that call f may dangle and must not be used.
        const std::size_t i = f.next++;
        if (f.is_array) {
            start((*ValueAccess::array(*f.container))[i]);
        } else {
            const Object::Member& m = ValueAccess::members(*ValueAccess::object(*f.container))[i];
            put_string(m.key, out);
            if (pretty) {
                out.put(": ", 2);
            } else {
                out.put(':');
            }
            start(m.value);
        }
    }
}

}  // namespace

void write_string(std::string_view text, std::string& out) {
    Sink sink(out);
    put_string(text, sink);
}

void write_double(double number, std::string& out) {
    Sink sink(out);
    put_shortest(number, sink);
}

// Formatting as float keeps the shortest digits for that type: 0.6f gives "0.6", while widened to
// double it would give "0.6000000238418579".
void write_float(float number, std::string& out) {
    Sink sink(out);
    put_shortest(number, sink);
}

void write_integer(std::uint64_t number, std::string& out) {
    Sink sink(out);
    put_integer(number, sink);
}

void write_integer(std::int64_t number, std::string& out) {
    Sink sink(out);
    put_integer(number, sink);
}

std::string to_text(const Value& value, Style style) {
    std::string out;
    write(value, out, style);
    return out;
}

void write(const Value& value, std::string& out, Style style) {
    Sink sink(out);
    put_value(value, sink, style, 0);
}

// ---- Writer ------------------------------------------------------------------------------------

Writer::Writer(std::string& out, Style style) : out_(out), style_(style) {}

// The Sink ends with this call, so the string is cut back to its content before the caller pushes
// the next character.
void Writer::newline_indent(std::size_t depth) {
    Sink sink(out_);
    newline(sink, depth);
}

// Runs before each value, and before its opening bracket for a container. At the top level it adds
// nothing. In an object key() has already written the comma and indentation, so only the pending
// key is used up; in an array both are written here.
void Writer::before_value() {
    if (open_.empty())
        return;
    Open& top = open_.back();
    if (top.object) {
        if (!after_key_)
            common::fatal("a JSON writer writes a member value without its key");
        after_key_ = false;
        return;
    }
    if (top.has_elements)
        out_.push_back(',');
    if (style_ == Style::Pretty)
        newline_indent(open_.size());
    top.has_elements = true;
}

void Writer::begin_object() {
    // Must come before the push: it settles the separator in the parent, not in the object about
    // to open.
    before_value();
    out_.push_back('{');
    open_.push_back({true, false});
}

void Writer::end_object() {
    // A key still waiting for its value is refused here as well, so an object cannot end in
    // "key":.
    if (open_.empty() || !open_.back().object || after_key_) {
        common::fatal("a JSON writer closes an object that is not open");
    }
    bool had = open_.back().has_elements;
    open_.pop_back();
    // An empty container closes on the same line, so pretty style also gives "{}".
    if (had && style_ == Style::Pretty)
        newline_indent(open_.size());
    out_.push_back('}');
}

void Writer::begin_array() {
    before_value();
    out_.push_back('[');
    open_.push_back({false, false});
}

void Writer::end_array() {
    // No check for a pending key is needed: begin_array used up any key through before_value, and
    // key() refuses to run inside an array.
    if (open_.empty() || open_.back().object)
        common::fatal("a JSON writer closes an array that is not open");
    bool had = open_.back().has_elements;
    open_.pop_back();
    if (had && style_ == Style::Pretty)
        newline_indent(open_.size());
    out_.push_back(']');
}

void Writer::key(std::string_view key) {
    if (open_.empty() || !open_.back().object || after_key_) {
        common::fatal("a JSON writer writes a key outside an object");
    }
    Open& top = open_.back();
    if (top.has_elements)
        out_.push_back(',');
    if (style_ == Style::Pretty)
        newline_indent(open_.size());
    write_string(key, out_);
    out_.push_back(':');
    if (style_ == Style::Pretty)
        out_.push_back(' ');
    top.has_elements = true;
    // Until before_value clears this, another key or the end of the object is refused.
    after_key_ = true;
}

void Writer::null() {
    before_value();
    out_.append("null");
}

void Writer::boolean(bool b) {
    before_value();
    out_.append(b ? "true" : "false");
}

void Writer::number(std::uint64_t n) {
    before_value();
    write_integer(n, out_);
}

void Writer::number(std::int64_t n) {
    before_value();
    write_integer(n, out_);
}

void Writer::number(double d) {
    before_value();
    write_double(d, out_);
}

void Writer::number_float(float f) {
    before_value();
    write_float(f, out_);
}

void Writer::string(std::string_view text) {
    before_value();
    write_string(text, out_);
}

void Writer::value(const Value& value) {
    before_value();
    // Created only after before_value, which appends to the string directly. Passing the current
    // depth as the base lines the nested value up with the text around it.
    Sink sink(out_);
    put_value(value, sink, style_, open_.size());
}

// Speaks of the innermost open container only; at the top level the answer is false even after a
// value was written.
bool Writer::has_elements() const {
    return !open_.empty() && open_.back().has_elements;
}

}  // namespace json
