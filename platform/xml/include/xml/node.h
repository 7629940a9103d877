#pragma once

#include <pugixml.hpp>

#include <QString>
#include <memory>
#include <stdexcept>

// The XML document layer under typed bindings: views on the elements of a pugixml document that share
// ownership of it (a view keeps its document alive). Reaching a member never fails for an absent one: an
// attribute or a single child that is not there is created, empty, when it is reached, and a child is
// appended as the element's last child. Lists of items are live: every count and position is read from the
// document at the moment it is asked.
namespace qxs::xml {

// A text read or written on an element that holds anything but one text node, a position outside a list,
// a document of another root.
class NodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using Document = std::shared_ptr<pugi::xml_document>;

// A request text as a document: its whitespace-only text nodes dropped, as the platform's DOM reads it.
// Throws NodeError when the text is not XML.
Document loadDocument(const QString &text);
// An empty document whose declaration has version "1.0" and no encoding.
Document newDocument();

class Node {
public:
    Node() = default;
    Node(Document document, pugi::xml_node node) : document_(std::move(document)), node_(node) {}

    QString tag() const;

    // The attribute's value; an absent attribute is added empty.
    QString attribute(const QString &name) const;
    void setAttribute(const QString &name, const QString &value) const;

    // The first child element of that name; an absent one is appended empty.
    Node child(const QString &name) const;

    // The value of the element's single text node, "" for an element without content. An element that holds
    // anything else (child elements, several nodes) fails with NodeError naming it, on reading and on
    // writing.
    QString text() const;
    void setText(const QString &value) const;

    // The element as XML text, raw (no indentation, no line breaks).
    QString xml() const;

    // Items: the child elements of a tag, in document order.
    int count(const QString &tag) const;
    // Throws NodeError for a position outside 0 to count - 1.
    Node item(const QString &tag, int index) const;
    // A new item appended as the last child.
    Node add(const QString &tag) const;
    // A new item placed before the child at `position` counting every child node (text nodes too), or at the
    // end when there is no such child.
    Node insert(const QString &tag, int position) const;

    const Document &document() const { return document_; }
    pugi::xml_node node() const { return node_; }

private:
    Document document_;
    mutable pugi::xml_node node_;  // a handle: a view changes its document, never which element it views
};

// A list of the items of one tag under an element, each read as Item (a Node or a typed wrapper made from
// one).
template <class Item>
class NodeList {
public:
    NodeList() = default;
    NodeList(Node parent, QString tag) : parent_(std::move(parent)), tag_(std::move(tag)) {}

    int Count() const { return parent_.count(tag_); }
    Item Items(int index) const { return Item(parent_.item(tag_, index)); }
    Item Add() const { return Item(parent_.add(tag_)); }
    Item Insert(int position) const { return Item(parent_.insert(tag_, position)); }

private:
    Node parent_;
    QString tag_;
};

// A list of text items: its items are read and added as their text.
class StringList {
public:
    StringList() = default;
    StringList(Node parent, QString tag) : parent_(std::move(parent)), tag_(std::move(tag)) {}

    int Count() const { return parent_.count(tag_); }
    QString Items(int index) const { return parent_.item(tag_, index).text(); }
    Node Add(const QString &text) const;
    Node Insert(int position, const QString &text) const;

private:
    Node parent_;
    QString tag_;
};

}  // namespace qxs::xml
