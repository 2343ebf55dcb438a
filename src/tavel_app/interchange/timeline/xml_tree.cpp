/*
 * Parses XML into a pugixml tree within set limits and gives readers lookups that ignore namespace
 * prefixes. parse_xml_document is the full path: text size, parse_xml with its node count, root
 * name, then depth. The lookups take and return light handles and views into the tree, so the
 * XmlTree must outlive what they return. Both walks over the whole tree keep their own list of
 * pending nodes, so deep nesting does not use up the call stack.
 */
#include "tavel_app/interchange/timeline/xml_tree.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <fmt/format.h>

#include "tavel_app/interchange/text/text_file.h"

namespace tavel_app::interchange::timeline {
namespace {

// True for empty text too. Only the four characters XML counts as white space are tested, so a
// no-break space is content.
bool is_white_space_only(const char* text) {
    for (; *text; ++text) {
        if (*text != ' ' && *text != '\t' && *text != '\n' && *text != '\r')
            return false;
    }
    return true;
}

MediaError too_many_nodes(uint64_t limit) {
    return MediaError::parse(fmt::format("the XML has more than {} nodes", limit));
}

}  // namespace

pugi::xml_node XmlTree::root() const { return document->document_element(); }

std::expected<XmlTree, MediaError> parse_xml(std::string_view text, const text::Limits& limits) {
    const uint64_t limit = std::min<uint64_t>(limits.max_xml_nodes, 4'294'967'295u);
    // Every element, comment, processing instruction and declaration begins with a "<" that no "/"
    // follows, and text nodes lie between them, so this count bounds the tree before it is built.
    uint64_t starts = 0;
    for (size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
        // A "<" as the very last byte counts as a start; testing the size first keeps the look at
        // the next byte in range.
        if (at + 1 >= text.size() || text[at + 1] != '/')
            ++starts;
    }
    if (starts > limit)
        return std::unexpected(too_many_nodes(limit));

    XmlTree tree{std::make_unique<pugi::xml_document>()};
    // White space, comments and processing instructions are kept as nodes, so they can be an
    // element's first child, which xml_own_text depends on. The DOCTYPE is not asked for, so
    // pugixml skips it and its entities stay unexpanded.
    const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_comments | pugi::parse_pi;
    // load_buffer works on its own copy, so the caller's text may go away once this returns.
    pugi::xml_parse_result parsed = tree.document->load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
    if (!parsed)
        return std::unexpected(MediaError::parse(fmt::format("{} at byte {}", parsed.description(), parsed.offset)));
    uint64_t nodes = 0;
    // Each entry is the first node of a row of siblings; the inner loop walks the row and queues
    // the first child of every node that has one. For "<a><b/><c/>x</a>" the rows are a, then b,
    // c, x: 4 nodes.
    std::vector<pugi::xml_node> pending{tree.document->first_child()};
    while (!pending.empty()) {
        pugi::xml_node node = pending.back();
        pending.pop_back();
        for (; node; node = node.next_sibling()) {
            // The white space that indents a document is kept for the readers but is no content.
            const bool indentation = node.type() == pugi::node_pcdata && is_white_space_only(node.value());
            // The order matters: indentation ends the condition before the counter is raised.
            if (!indentation && ++nodes > limit)
                return std::unexpected(too_many_nodes(limit));
            if (node.first_child())
                pending.push_back(node.first_child());
        }
    }
    if (!tree.root())
        return std::unexpected(MediaError::parse("no root element"));
    return tree;
}

// The size is checked before parsing, as parse_xml has no limit on bytes. The root name is checked
// before the depth, so a file of another kind is reported with not_this_kind and not as nested too
// deeply.
std::expected<XmlTree, MediaError> parse_xml_document(std::string_view text, const text::Limits& limits,
                                                      std::string_view root_name, std::string_view not_this_kind) {
    if (auto ok = text::check_text_size(limits, text.size()); !ok)
        return std::unexpected(ok.error());
    auto tree = parse_xml(text, limits);
    if (!tree)
        return tree;
    if (local_name(tree->root()) != root_name)
        return std::unexpected(MediaError::parse(std::string(not_this_kind)));
    if (auto ok = check_xml_depth(tree->root(), limits.max_depth); !ok)
        return std::unexpected(ok.error());
    return tree;
}

// The root counts as depth 0, so max_depth 64 admits 65 levels. Only elements add depth, and the
// walk stops at the first one that is too deep, before queueing its children.
std::expected<void, MediaError> check_xml_depth(pugi::xml_node root, uint64_t max_depth) {
    std::vector<std::pair<pugi::xml_node, uint64_t>> pending{{root, 0}};
    while (!pending.empty()) {
        auto [node, depth] = pending.back();
        pending.pop_back();
        if (depth > max_depth)
            return std::unexpected(MediaError::limit("the XML nests too deeply"));
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() == pugi::node_element)
                pending.emplace_back(child, depth + 1);
        }
    }
    return {};
}

// "x:a" gives "a", and a name without a colon is returned whole. The name must not be null, and
// the view points into it.
std::string_view local_name(const char* name) {
    std::string_view n(name);
    size_t colon = n.rfind(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

bool is_element(pugi::xml_node node) { return node.type() == pugi::node_element; }

// Looks at direct children only and returns the first match. With no match, or a null node, the
// result is a null handle, which the other lookups accept, so calls can be chained without a test
// between them.
pugi::xml_node xml_child(pugi::xml_node node, std::string_view name) {
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (is_element(child) && local_name(child) == name)
            return child;
    }
    return {};
}

// An attribute that is present but empty gives an empty view, which stays distinct from none.
std::optional<std::string_view> xml_attr(pugi::xml_node node, std::string_view name) {
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        if (local_name(a.name()) == name)
            return std::string_view(a.value());
    }
    return std::nullopt;
}

// Only the first child is considered: "<a>t<b/></a>" gives "t", but "<a><b/>t</a>" and an empty
// element give none. In an indented parent the result is the white space before its first child
// element.
std::optional<std::string_view> xml_own_text(pugi::xml_node node) {
    pugi::xml_node first = node.first_child();
    if (first && (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata))
        return std::string_view(first.value());
    return std::nullopt;
}

// None can mean that the child is missing or that it does not begin with text; callers who must
// tell these apart need xml_child.
std::optional<std::string_view> xml_child_text(pugi::xml_node node, std::string_view name) {
    pugi::xml_node child = xml_child(node, name);
    if (!child)
        return std::nullopt;
    return xml_own_text(child);
}

}  // namespace tavel_app::interchange::timeline
