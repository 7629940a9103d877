#pragma once

// The XML form of a data packet, as client data sets exchange it with outside services:
//
//   <?xml version="1.0" standalone="yes"?>
//   <DATAPACKET Version="2.0"><METADATA><FIELDS>
//     <FIELD attrname="NOME" fieldtype="string" WIDTH="40"/>
//     <FIELD attrname="VALOR" fieldtype="fixed" WIDTH="15" DECIMALS="2"/>
//   </FIELDS><PARAMS/></METADATA><ROWDATA>
//     <ROW NOME="O'HARA" VALOR="12.50"/>
//   </ROWDATA></DATAPACKET>
//
// Field types: "string" (WIDTH; SUBTYPE "FixedChar" for fixed-length text), "bin.hex" (SUBTYPE "Text"
// for long texts, "Binary" for bytes), "i2", "i4", "i8", "r8", "fixed" (WIDTH = precision, DECIMALS =
// scale), "boolean", "date", "time", "dateTime". A ROW carries one attribute per non-null field: numbers
// with a decimal point, Booleans "TRUE"/"FALSE", dates "yyyymmdd", times "hh:nn:sszzz", date-times
// "yyyymmddThh:nn:sszzz", bytes in base64, long texts as they are; a missing attribute is NULL, an empty
// one an empty text.

#include <QString>

#include "dataset/packet.h"

namespace qxs::dataset {

// Throws PacketError for a text that is not such a packet, a field type it does not know (named in the
// text) or a value that does not read as its field's type.
Packet readXmlPacket(const QString &xml);
QString writeXmlPacket(const Packet &packet);

}  // namespace qxs::dataset
