/*
 * Checks that parsed values stay correct when they outlive their tree, are freed on another thread
 * or are changed after the parse. Records are generated as text, parsed, and written back for
 * comparison, so records_text and record_text must produce the same bytes for a given index. The
 * last test varies object sizes and repeats a key.
 */
#include "json/block.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "json/parse.h"
#include "json/write.h"

namespace json {
namespace {

// An array of records big enough that its parse spans several chunks, each record with a text
// too long to be held inline.
std::string records_text(int count) {
    std::string text = "[";
    for (int i = 0; i < count; ++i) {
        // Doubled braces are literal ones; the first placeholder takes the comma that separates
        // records.
        text += fmt::format(R"({}{{"id":{},"path":"/films/shoot/take {:06}.mov","size":[{},{}],"tags":{{"a":1}}}})",
                            i ? "," : "", i, i, i * 2, i * 3);
    }
    return text + "]";
}

std::string record_text(int i) {
    return fmt::format(R"({{"id":{},"path":"/films/shoot/take {:06}.mov","size":[{},{}],"tags":{{"a":1}}}})", i, i,
                       i * 2, i * 3);
}

TEST(ParseArenaTest, ValuesTakenOutOutliveTheirTree) {
    // A record takes at least 74 bytes, so the text alone passes 1 MiB, the largest chunk size.
    constexpr int kCount = 20000;
    std::vector<std::pair<int, Value>> kept;
    std::string long_text;
    Value heap_text;
    {
        Value tree = parse(records_text(kCount)).value();
        Array& records = tree.as_array();
        for (int i : {0, 1, kCount / 2, kCount - 1})
            kept.emplace_back(i, std::move(records[static_cast<std::size_t>(i)]));
        // Records 7 and 8 are not among those moved out above, so their paths are still in place.
        long_text = records[7].as_object().find("path")->take_string();
        heap_text = std::move(*records[8].as_object().find("path"));
    }
    // The tree is gone by now, so these reads depend on the kept values holding their own memory.
    for (const auto& [i, value] : kept)
        EXPECT_EQ(to_text(value), record_text(i));
    EXPECT_EQ(long_text, "/films/shoot/take 000007.mov");
    EXPECT_EQ(heap_text, Value("/films/shoot/take 000008.mov"));
}

TEST(ParseArenaTest, TreesFreedOnOtherThreads) {
    const std::string text = records_text(5000);
    std::vector<Value> trees;
    for (int i = 0; i < 4; ++i)
        trees.push_back(parse(text).value());
    // Taken before the threads start, so no other thread touches this tree during the move.
    Value piece = std::move(trees[0].as_array()[10]);
    std::vector<std::thread> threads;
    // The capture takes over the tree and the assignment frees it on the new thread rather than
    // here.
    for (Value& tree : trees)
        threads.emplace_back([t = std::move(tree)]() mutable { t = Value(); });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(to_text(piece), record_text(10));
}

TEST(ParseArenaTest, ParsedTreesChangeLikeAnyOther) {
    Value tree = parse(R"({"list":[1,2],"small":{"a":1}})").value();
    Array& list = tree.as_object().find("list")->as_array();
    Object& small = tree.as_object().find("small")->as_object();
    for (int i = 3; i <= 100; ++i)
        list.push_back(i);
    for (int i = 0; i < 40; ++i)
        small.insert(fmt::format("k{}", i), i);
    // The key exists, so its value is replaced in place: 1 + 40 members make 41, and "a" stays
    // first.
    small.insert("a", "again");
    EXPECT_EQ(list.size(), 100u);
    EXPECT_EQ(list.back(), Value(100));
    EXPECT_EQ(small.size(), 41u);
    EXPECT_EQ(*small.find("k39"), Value(39));
    EXPECT_EQ(small.member(0).value, Value("again"));
    Value copy = tree;
    // Dropping the original shows that the copy does not lean on its storage.
    tree = Value();
    EXPECT_EQ(copy.as_object().find("list")->as_array().size(), 100u);
}

// Objects of one shape are reserved at the size of the one before; a later one of another size
// (fewer, more, past the linear limit, with a repeated key) must still read exactly.
TEST(ParseArenaTest, ObjectsOfOneShapeAndOtherSizes) {
    std::string text = "[";
    std::string expected = "[";
    for (int n : {3, 3, 1, 30, 2, 17, 16, 3}) {
        // The text is just "[" before the first object, so its length tells whether a comma is
        // due.
        const char* open = text.size() > 1 ? ",{" : "{";
        text += open;
        expected += open;
        for (int k = 0; k < n; ++k) {
            const char* comma = k ? "," : "";
            text += fmt::format("{}\"k{}\":{}", comma, k, k);
            // The repeated k20 comes last in the input, but its value is expected at the key's
            // first position.
            expected += n == 30 && k == 20 ? R"(,"k20":"later")" : fmt::format("{}\"k{}\":{}", comma, k, k);
        }
        if (n == 30)
            text += R"(,"k20":"later")";
        text += "}";
        expected += "}";
    }
    text += "]";
    expected += "]";
    Value v = parse(text).value();
    EXPECT_EQ(to_text(v), expected);
    // Index 3 is the object of 30 and index 5 the one of 17; each lookup asks for the
    // highest-numbered key.
    EXPECT_EQ(*v.as_array()[3].as_object().find("k29"), Value(29));
    EXPECT_EQ(*v.as_array()[5].as_object().find("k16"), Value(16));
}

}  // namespace
}  // namespace json
