#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "tavel_app/interchange/text/limits.h"
#include "common/media_error/media_error.h"

namespace tavel_app::interchange::timeline {

using common::media_error::MediaError;

// A parsed XML text. A document type declaration is accepted and skipped: no DTD is loaded and no
// entity but the five predefined ones and character references is expanded, so an entity bomb or
// an external entity expands nothing and reads nothing. Comments, processing instructions and
// white-space text are kept as nodes, so "the first child node" means what it says.
struct XmlTree {
    std::unique_ptr<pugi::xml_document> document;
    // The first element of the document.
    pugi::xml_node root() const;
};

// Parse with the XML reader's own message; Parse "the XML has more than {} nodes" past
// max_xml_nodes, refused from a count of markup before any tree is built and then by the exact
// count, in which text of white space only does not count.
std::expected<XmlTree, MediaError> parse_xml(std::string_view text, const text::Limits& limits);

// A whole document of one kind from a text: the text's size (Limit), the tree (Parse), the root's
// local name (Parse with `not_this_kind` otherwise) and the nesting (Limit), in that order.
std::expected<XmlTree, MediaError> parse_xml_document(std::string_view text, const text::Limits& limits,
                                                      std::string_view root_name, std::string_view not_this_kind);

// Limit "the XML nests too deeply" when an element lies more than max_depth levels below the root.
std::expected<void, MediaError> check_xml_depth(pugi::xml_node root, uint64_t max_depth);

// An element's or attribute's name without its namespace prefix.
std::string_view local_name(const char* name);
inline std::string_view local_name(pugi::xml_node node) { return local_name(node.name()); }

// The first child element with that local name.
pugi::xml_node xml_child(pugi::xml_node node, std::string_view name);
// The attribute with that local name.
std::optional<std::string_view> xml_attr(pugi::xml_node node, std::string_view name);
// The element's first child node when it is text.
std::optional<std::string_view> xml_own_text(pugi::xml_node node);
// The text of the first child element with that local name.
std::optional<std::string_view> xml_child_text(pugi::xml_node node, std::string_view name);
bool is_element(pugi::xml_node node);

// Visits the elements below a node in document order, with an explicit stack so that deep files
// cannot exhaust the thread's; visit(element) answers whether to go on into that element.
template <class Visit>
void each_descendant(pugi::xml_node node, Visit&& visit) {
    std::vector<pugi::xml_node> pending;
    for (pugi::xml_node c = node.last_child(); c; c = c.previous_sibling())
        pending.push_back(c);
    while (!pending.empty()) {
        pugi::xml_node n = pending.back();
        pending.pop_back();
        if (!is_element(n) || !visit(n))
            continue;
        for (pugi::xml_node c = n.last_child(); c; c = c.previous_sibling())
            pending.push_back(c);
    }
}

}  // namespace tavel_app::interchange::timeline
