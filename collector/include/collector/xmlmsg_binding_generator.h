#pragma once

#include <QString>

// Writes the typed binding of the XMLMSG tree (workshop_order_binding.h and .cpp) from the element table of
// xmlmsg_envelope.h: one wrapper class TXML<tag>Type per element type (a child with attributes or children
// of its own), one TXML<tag>TypeList per repeated element child, TXMLString_List for repeated text children,
// the members in the table's order (readers, then writers, then Add and Insert of the four collections).
// The generated files are checked in; a test regenerates them and compares.
namespace qxs::collector::xmlmsg {

struct BindingFiles {
    QString header;
    QString source;
};

// Throws std::runtime_error when a tag has two different shapes in the table.
BindingFiles generateBinding();

// The identifier of a member name: "-" becomes "_" and a lower-case first letter is raised ("e-dtype" →
// "E_dtype", "int" → "Int").
QString memberIdentifier(const QString &name);

}  // namespace qxs::collector::xmlmsg
