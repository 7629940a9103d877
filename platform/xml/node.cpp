/*
 * Implements element views over a shared pugixml document, converting between QString and the
 * UTF-8 that pugixml holds. A view pairs the shared document with a node handle, and the views it
 * hands out carry the same document pointer, so an element stays valid while a view of it exists.
 * Several reads also write: asking for a missing attribute or child adds it, even through a const
 * view. Text goes through one check that accepts an empty element or a single text node, and the
 * string lists build their items on that.
 */
#include "xml/node.h"

#include <sstream>

#include "xml/xml.h"

namespace qxs::xml {

namespace {

bool isText(const pugi::xml_node &n) {
    return n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata;
}

// The element's single text node; a null node when it has no content. Throws for anything else.
pugi::xml_node textNode(const pugi::xml_node &element) {
    const pugi::xml_node first = element.first_child();
    if (!first) return {};
    // CDATA counts as text, but a second node of whatever kind, even a comment, makes the element
    // fail.
    if (isText(first) && !first.next_sibling()) return first;
    throw NodeError("Element \"" + std::string(element.name()) + "\" does not contain a single text node");
}

}  // namespace

Document loadDocument(const QString &text) {
    auto document = std::make_shared<pugi::xml_document>();
    // pugixml's default options drop whitespace-only text, so an indented element keeps just its
    // child elements.
    if (!load(*document, text)) throw NodeError("The text is not a well-formed XML document");
    return document;
}

Document newDocument() {
    auto document = std::make_shared<pugi::xml_document>();
    document->append_child(pugi::node_declaration).append_attribute("version") = "1.0";
    return document;
}

QString Node::tag() const {
    return fromUtf8(node_.name());
}

QString Node::attribute(const QString &name) const {
    const std::string n = toUtf8(name);
    pugi::xml_attribute a = node_.attribute(n.c_str());
    // A new attribute has an empty value, so the caller gets "" and the document gains the
    // attribute.
    if (!a) a = node_.append_attribute(n.c_str());
    return fromUtf8(a.value());
}

void Node::setAttribute(const QString &name, const QString &value) const {
    const std::string n = toUtf8(name);
    pugi::xml_attribute a = node_.attribute(n.c_str());
    if (!a) a = node_.append_attribute(n.c_str());
    a.set_value(toUtf8(value).c_str());
}

Node Node::child(const QString &name) const {
    const std::string n = toUtf8(name);
    pugi::xml_node c = node_.child(n.c_str());
    if (!c) c = node_.append_child(n.c_str());
    return {document_, c};
}

QString Node::text() const {
    return fromUtf8(textNode(node_).value());
}

void Node::setText(const QString &value) const {
    // The check runs before anything changes, so an element that fails it is left as it was. An
    // existing CDATA node keeps its kind and takes the new value; an empty element gets a plain
    // text node.
    pugi::xml_node t = textNode(node_);
    if (!t) t = node_.append_child(pugi::node_pcdata);
    t.set_value(toUtf8(value).c_str());
}

QString Node::xml() const {
    std::ostringstream out;
    node_.print(out, "", pugi::format_raw);
    return QString::fromStdString(out.str());
}

int Node::count(const QString &tag) const {
    const std::string t = toUtf8(tag);
    int n = 0;
    // Walks the siblings on each call, so a loop that asks for the count and for items by index
    // costs quadratic time on long lists.
    for (pugi::xml_node c = node_.child(t.c_str()); c; c = c.next_sibling(t.c_str())) ++n;
    return n;
}

Node Node::item(const QString &tag, int index) const {
    const std::string t = toUtf8(tag);
    int i = 0;
    // Only children of that tag advance i: with children a, b, a, index 1 of "a" is the third
    // child. A negative index skips the search and reaches the throw.
    if (index >= 0)
        for (pugi::xml_node c = node_.child(t.c_str()); c; c = c.next_sibling(t.c_str()))
            if (i++ == index) return {document_, c};
    throw NodeError("List index out of bounds (" + std::to_string(index) + ") of \"" + t + "\" under \"" +
                    node_.name() + "\"");
}

Node Node::add(const QString &tag) const {
    return {document_, node_.append_child(toUtf8(tag).c_str())};
}

Node Node::insert(const QString &tag, int position) const {
    pugi::xml_node before = node_.first_child();
    for (int i = 0; before && i < position; ++i) before = before.next_sibling();
    const std::string t = toUtf8(tag);
    // With a text node, a and b as children, position 1 places the item before a, and position 3
    // runs off the end and appends. A negative position never enters the loop and would leave the
    // first child as the target, so it is tested here and appends too.
    if (!before || position < 0) return {document_, node_.append_child(t.c_str())};
    return {document_, node_.insert_child_before(t.c_str(), before)};
}

Node StringList::Add(const QString &text) const {
    const Node n = parent_.add(tag_);
    // The new element has no content, so setText passes its check and adds the text node.
    n.setText(text);
    return n;
}

Node StringList::Insert(int position, const QString &text) const {
    const Node n = parent_.insert(tag_, position);
    n.setText(text);
    return n;
}

}  // namespace qxs::xml
