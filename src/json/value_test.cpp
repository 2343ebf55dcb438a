/*
 * Checks values and objects through their public interface, mostly by comparing whole trees or the
 * text that to_text writes for them. The value tests cover number kinds, texts, checked access,
 * assignment within one tree and very deep nesting. The object tests treat member order as part of
 * the result, since inserts, removals, copies and equality all depend on it. Larger objects are
 * compared with a plain vector or with computed keys, so a lookup that disagrees with the stored
 * positions fails.
 */
#include "json/value.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "json/write.h"

namespace json {
namespace {

std::vector<std::string> keys_of(const Object& o) {
    std::vector<std::string> out;
    for (const auto& m : o)
        out.push_back(m.key);
    return out;
}

TEST(ValueTest, NumbersKeepTheirKind) {
    EXPECT_EQ(Value(5).kind(), Kind::Unsigned);
    // A signed integer that is not negative is held as Unsigned, which is why 5 and 5u compare
    // equal further down. Signed is the kind of a negative one such as -5.
    EXPECT_EQ(Value(std::int64_t{0}).kind(), Kind::Unsigned);
    EXPECT_EQ(Value(-5).kind(), Kind::Signed);
    EXPECT_EQ(Value(-5).as_signed(), -5);
    EXPECT_EQ(Value(std::numeric_limits<std::uint64_t>::max()).as_unsigned(),
              std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(Value(5.0).kind(), Kind::Double);
    // A 32-bit float is held as the equal 64-bit value.
    EXPECT_EQ(Value(0.6f).as_double(), 0.6000000238418579);
    // Equality looks at the kind as well as the number, so an integer never equals a double here.
    EXPECT_NE(Value(5), Value(5.0));
    EXPECT_EQ(Value(5), Value(5u));
    EXPECT_EQ(Value(true).kind(), Kind::Bool);
    EXPECT_EQ(Value("x").kind(), Kind::String);
    EXPECT_TRUE(Value().is_null());
}

// The three readers answer nothing when the number does not fit the asked type. Integers widen to
// double, but the double 5.0 is not read as an integer and the text "5" is not parsed.
TEST(ValueTest, NumberReadingForFields) {
    struct Case {
        Value v;
        std::optional<std::uint64_t> u;
        std::optional<std::int64_t> i;
        std::optional<double> f;
    };
    // 2^63 is one past the largest int64, so to_i64 has to refuse it. As a power of two it is
    // still exact as a double.
    const std::uint64_t big = std::uint64_t{1} << 63;
    std::vector<Case> cases = {
        {Value(5), 5, 5, 5.0},
        {Value(-5), std::nullopt, -5, -5.0},
        {Value(big), big, std::nullopt, 9223372036854775808.0},
        {Value(5.0), std::nullopt, std::nullopt, 5.0},
        {Value("5"), std::nullopt, std::nullopt, std::nullopt},
        {Value(), std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.v.to_u64(), c.u) << to_text(c.v);
        EXPECT_EQ(c.v.to_i64(), c.i) << to_text(c.v);
        EXPECT_EQ(c.v.to_f64(), c.f) << to_text(c.v);
    }
}

TEST(ValueTest, TextsInlineAndOnTheHeap) {
    // Every length goes through construction, copy, move and take_string, so an error tied to one
    // length, such as an off-by-one at the end of the inline storage, fails here.
    for (std::size_t n : {0, 1, 13, 14, 15, 16, 100}) {
        std::string text(n, 'a');
        // Neighbouring characters differ, so shifted or cut content is noticed; the letters start
        // again at 'a' at index 26.
        for (std::size_t i = 0; i < n; ++i)
            text[i] = static_cast<char>('a' + i % 26);
        Value v(text);
        EXPECT_EQ(v.as_string(), text);
        Value copy = v;
        EXPECT_EQ(copy, v);
        Value moved = std::move(copy);
        EXPECT_EQ(moved.as_string(), text);
        // Moving from a value leaves it Null rather than unspecified, and take_string below leaves
        // the same state.
        EXPECT_TRUE(copy.is_null());  // NOLINT(bugprone-use-after-move)
        EXPECT_EQ(moved.take_string(), text);
        EXPECT_TRUE(moved.is_null());
        EXPECT_EQ(Value(std::string(text)).as_string(), text);
    }
    // The explicit length keeps all three bytes; without it the literal would end at the NUL after
    // 'a'.
    std::string with_nul("a\0b", 3);
    EXPECT_EQ(Value(with_nul).as_string(), with_nul);
}

// The if_ accessors and find answer a null result for another kind, while as_string on a number
// ends the process, hence the death test.
TEST(ValueTest, CheckedAccessors) {
    Value v(Array{1, 2});
    EXPECT_NE(v.if_array(), nullptr);
    EXPECT_EQ(v.if_object(), nullptr);
    EXPECT_EQ(v.if_string(), std::nullopt);
    EXPECT_EQ(v.find("a"), nullptr);
    Object o;
    o.insert("a", 1);
    Value w(o);
    ASSERT_NE(w.find("a"), nullptr);
    EXPECT_EQ(*w.find("a"), Value(1));
    EXPECT_DEATH((void)Value(1).as_string(), "a JSON value is read as another kind");
}

// The source lives inside the tree that the assignment replaces, so its content must be secured
// before the old tree is freed. The first step leaves the inner array, the second leaves only its
// text.
TEST(ValueTest, AssigningADescendantToItsAncestor) {
    Value v(Array{Value(Array{Value("inner text that is long"), 2}), 3});
    v = v.as_array()[0];
    EXPECT_EQ(to_text(v), R"(["inner text that is long",2])");
    v = std::move(v.as_array()[0]);
    EXPECT_EQ(v.as_string(), "inner text that is long");

    Object o;
    o.insert("child", Object());
    o["child"].as_object().insert("x", 1);
    Value ov(std::move(o));
    ov = std::move(*ov.find("child"));
    EXPECT_EQ(to_text(ov), R"({"x":1})");
}

TEST(ObjectTest, InsertKeepsPositionAndRemoveSwaps) {
    Object o;
    EXPECT_TRUE(o.insert("a", 1));
    EXPECT_TRUE(o.insert("b", 2));
    EXPECT_TRUE(o.insert("c", 3));
    // Inserting an existing key answers false, replaces the value and keeps the member's position.
    EXPECT_FALSE(o.insert("b", 20));
    EXPECT_EQ(keys_of(o), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(*o.find("b"), Value(20));

    // The last member fills the gap: a, b, c without "a" becomes c, b.
    auto removed = o.remove_swap("a");
    ASSERT_TRUE(removed);
    EXPECT_EQ(*removed, Value(1));
    EXPECT_EQ(keys_of(o), (std::vector<std::string>{"c", "b"}));
    EXPECT_FALSE(o.remove_swap("a"));
    // Removing the last member moves nothing.
    o.remove_swap("b");
    EXPECT_EQ(keys_of(o), (std::vector<std::string>{"c"}));

    o["d"] = "new";
    EXPECT_EQ(keys_of(o), (std::vector<std::string>{"c", "d"}));
    EXPECT_EQ(o.member(1).value, Value("new"));
}

// The order-keeping removal, in a small object and in one large enough to be indexed: the others
// keep their order and are still found by key.
TEST(ObjectTest, RemoveKeepsTheOrderOfTheOthers) {
    // 4 members stay below kLinearLimit (16) and are searched linearly; 40 go past it.
    for (int count : {4, 40}) {
        Object o;
        std::vector<std::string> expected;
        for (int i = 0; i < count; ++i) {
            o.insert(fmt::format("k{}", i), i);
            expected.push_back(fmt::format("k{}", i));
        }
        auto removed = o.remove("k1");
        ASSERT_TRUE(removed);
        EXPECT_EQ(*removed, Value(1));
        expected.erase(expected.begin() + 1);
        EXPECT_EQ(keys_of(o), expected);
        EXPECT_FALSE(o.remove("k1"));
        for (int i = 0; i < count; ++i) {
            if (i == 1)
                continue;
            // Members behind the removed one move down by one, k2 from position 2 to 1, so any
            // recorded positions must follow.
            const Value* v = o.find(fmt::format("k{}", i));
            ASSERT_NE(v, nullptr) << i;
            EXPECT_EQ(*v, Value(i));
        }
        EXPECT_TRUE(o.insert("k1", 100));
        EXPECT_EQ(o.member(o.size() - 1).key, "k1");
    }
}

TEST(ObjectTest, KeptKeysAndWritingThemBack) {
    // For a repeated key the first occurrence fixes the position and the last one the value: b=1,
    // a=2, b=3 becomes b=3, a=2.
    std::vector<Object::Member> set_aside;
    set_aside.push_back({"b", 1});
    set_aside.push_back({"a", 2});
    set_aside.push_back({"b", 3});
    Object kept = collect_kept_keys(std::move(set_aside));
    EXPECT_EQ(to_text(Value(kept)), R"({"b":3,"a":2})");

    // Written back after the known keys; a kept key equal to a known one takes its place.
    Object record;
    record.insert("id", 7);
    record.insert("role", "none");
    Object extra;
    extra.insert("x", true);
    extra.insert("id", 8);
    record.insert_all(extra);
    EXPECT_EQ(to_text(Value(record)), R"({"id":8,"role":"none","x":true})");

    Object empty;
    empty.insert_all(std::move(extra));
    EXPECT_EQ(to_text(Value(empty)), R"({"x":true,"id":8})");
}

// The same members in another order make a different object, while a copy keeps the order and
// stays equal.
TEST(ObjectTest, EqualityFollowsOrder) {
    Object ab;
    ab.insert("a", 1);
    ab.insert("b", 2);
    Object ba;
    ba.insert("b", 2);
    ba.insert("a", 1);
    EXPECT_NE(Value(ab), Value(ba));
    Object ab2 = ab;
    EXPECT_EQ(ab, ab2);
}

// The hash index against a plain model, through many inserts, replacements and swap removals,
// crossing the size at which the index is built.
TEST(ObjectTest, LargeObjectAgainstModel) {
    // The fixed seed repeats the same sequence of operations on every run.
    std::mt19937_64 rng(42);
    Object o;
    std::vector<std::pair<std::string, std::uint64_t>> model;
    auto model_find = [&](const std::string& k) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < model.size(); ++i) {
            if (model[i].first == k)
                return i;
        }
        return std::nullopt;
    };
    for (int step = 0; step < 6000; ++step) {
        // With 700 possible keys over 6000 steps, keys come back often, so replacements and
        // successful removals occur beside plain inserts.
        std::string key = fmt::format("k{}", rng() % 700);
        std::uint64_t value = rng();
        if (rng() % 3 == 0) {
            auto i = model_find(key);
            auto removed = o.remove_swap(key);
            ASSERT_EQ(removed.has_value(), i.has_value());
            if (i) {
                EXPECT_EQ(*removed, Value(model[*i].second));
                // Mirrors remove_swap: the last pair takes the freed slot, then the end is
                // dropped.
                model[*i] = model.back();
                model.pop_back();
            }
        } else {
            bool appended = o.insert(key, value);
            // The model is still unchanged at this point, so the lookup tells whether the key
            // existed before the insert.
            auto i = model_find(key);
            EXPECT_EQ(appended, !i.has_value());
            if (i) {
                model[*i].second = value;
            } else {
                model.emplace_back(key, value);
            }
        }
        // The full comparison visits every member, so it runs at every 500th step and at each of
        // the last 99.
        if (step % 500 == 0 || step > 5900) {
            ASSERT_EQ(o.size(), model.size());
            for (std::size_t i = 0; i < model.size(); ++i) {
                ASSERT_EQ(o.member(i).key, model[i].first);
                // A position left stale by a swap would show here even when the member list itself
                // is right.
                ASSERT_EQ(o.index_of(model[i].first), i);
            }
        }
    }
    EXPECT_FALSE(o.contains("absent"));
}

TEST(ObjectTest, TwoHundredThousandMembers) {
    const std::size_t n = 200'000;
    Object o;
    for (std::size_t i = 0; i < n; ++i)
        o.insert(fmt::format("key{}", i), i);
    ASSERT_EQ(o.size(), n);
    for (std::size_t i = 0; i < n; ++i)
        ASSERT_EQ(o.find(fmt::format("key{}", i))->as_unsigned(), i);
    Object copy = o;
    EXPECT_EQ(copy, o);
    // Removes the even keys from the copy only; each removal moves the last member, so positions
    // are rewritten many times.
    for (std::size_t i = 0; i < n; i += 2)
        ASSERT_TRUE(copy.remove_swap(fmt::format("key{}", i)));
    EXPECT_EQ(copy.size(), n / 2);
    for (std::size_t i = 1; i < n; i += 2)
        ASSERT_EQ(copy.find(fmt::format("key{}", i))->as_unsigned(), i);
    EXPECT_EQ(copy.find("key0"), nullptr);
    // Handing out the members leaves an empty object, and a lookup must not find a key that was
    // there before.
    auto members = copy.release_members();
    EXPECT_EQ(members.size(), n / 2);
    EXPECT_TRUE(copy.empty());
    EXPECT_EQ(copy.find("key1"), nullptr);
}

// Values built in code may nest far beyond what the reader accepts; every deep operation must
// walk them without recursion.
Value nest(std::size_t depth, bool alternate) {
    // The innermost value is an empty array. Each step moves the tree so far into a new container;
    // copying it instead would make the cost grow with the square of the depth.
    Value v(Array{});
    for (std::size_t i = 0; i < depth; ++i) {
        // Even steps wrap in an array and odd ones in an object, so an even depth ends with an
        // object outermost.
        if (alternate && i % 2 == 1) {
            Object o;
            o.insert("k", std::move(v));
            v = Value(std::move(o));
        } else {
            Array a;
            a.push_back(std::move(v));
            a.push_back(i);
            v = Value(std::move(a));
        }
    }
    return v;
}

TEST(ValueTest, MillionDeepNestingIsSafe) {
    const std::size_t depth = 1'000'000;
    // Arrays and objects in turn, so both kinds of container are walked.
    {
        const bool alternate = true;
        Value v = nest(depth, alternate);
        Value copy = v;
        EXPECT_EQ(copy, v);
        // Changing the innermost element makes them differ.
        Value* inner = &copy;
        // Descends through element 0 of arrays and "k" of objects, where nest() put the inner
        // value, and stops at the empty array.
        while (true) {
            if (Array* a = inner->if_array()) {
                if (a->empty())
                    break;
                inner = &(*a)[0];
            } else {
                inner = inner->find("k");
            }
        }
        *inner = 1;
        // The only difference lies at the very bottom, so a comparison that stopped early would
        // call the two equal.
        EXPECT_NE(copy, v);

        std::string compact = to_text(v);
        EXPECT_GT(compact.size(), depth);
        EXPECT_EQ(compact.back(), alternate ? '}' : ']');
        // The last step, 999,999, is odd: the text starts with an object around an array.
        EXPECT_EQ(compact.substr(0, 6), alternate ? R"({"k":[)" : "[[[[[[");
        // Pretty text grows with the square of the depth; the same walk at a depth it can hold.
        std::string pretty = to_text(nest(5000, alternate), Style::Pretty);
        // The innermost array sits inside 5000 containers at two spaces each. Its direct parent is
        // an array (step 0), so it stands on a line of its own.
        EXPECT_NE(pretty.find("\n" + std::string(2 * 5000, ' ') + "[]"), std::string::npos);
        // Runs copying and comparison once more, this time starting from an Object instead of a
        // Value.
        Object holder;
        holder.insert("deep", std::move(v));
        Object holder_copy = holder;
        EXPECT_EQ(holder, holder_copy);
    }
}

}  // namespace
}  // namespace json
