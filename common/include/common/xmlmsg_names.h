#pragma once

#include <QString>

// Names of the automaker's XMLMSG envelope as the collector receives and answers it.
//   request: MESSAGE(DTD="XMLMSG", VERSION) / COMMAND / REQUEST(NAME, DTD, ID, VERSION) / PARAM(NAME, VALUE),
//            optional DATA (with ORDER_ITEM elements)
//   answer:  MESSAGE / RESULT / RESPONSE(NAME, DTD, VERSION, ID) [/ DATA], then on error or warning
//            EXCEPTION / ERROR(IDREFS, LEVEL) / CODE(SRC), TEXT(LANG), optional TOPIC(REF or NAME)
namespace qxs::common::xmlmsg {

inline const QString kDtd = QStringLiteral("XMLMSG");

// Elements.
inline const QString kMessage = QStringLiteral("MESSAGE");
inline const QString kCommand = QStringLiteral("COMMAND");
inline const QString kRequest = QStringLiteral("REQUEST");
inline const QString kParam = QStringLiteral("PARAM");
inline const QString kData = QStringLiteral("DATA");
inline const QString kOrderItem = QStringLiteral("ORDER_ITEM");
inline const QString kResult = QStringLiteral("RESULT");
inline const QString kResponse = QStringLiteral("RESPONSE");
inline const QString kException = QStringLiteral("EXCEPTION");
inline const QString kError = QStringLiteral("ERROR");
inline const QString kCode = QStringLiteral("CODE");
inline const QString kText = QStringLiteral("TEXT");
inline const QString kTopic = QStringLiteral("TOPIC");

// Attributes.
inline const QString kAttrDtd = QStringLiteral("DTD");
inline const QString kAttrVersion = QStringLiteral("VERSION");
inline const QString kAttrName = QStringLiteral("NAME");
inline const QString kAttrId = QStringLiteral("ID");
inline const QString kAttrValue = QStringLiteral("VALUE");
inline const QString kAttrIdRefs = QStringLiteral("IDREFS");
inline const QString kAttrLevel = QStringLiteral("LEVEL");
inline const QString kAttrSrc = QStringLiteral("SRC");
inline const QString kAttrLang = QStringLiteral("LANG");
inline const QString kAttrRef = QStringLiteral("REF");

// XPaths into a request.
inline const QString kXPathRequest = QStringLiteral("/MESSAGE/COMMAND/REQUEST");
inline const QString kXPathParam = QStringLiteral("/MESSAGE/COMMAND/REQUEST/PARAM");
inline const QString kXPathDealer = QStringLiteral("/MESSAGE/COMMAND/REQUEST/PARAM[@NAME=\"DEALER\"]");

// Parameters that the error reply passes over.
inline const QString kParamDealer = QStringLiteral("DEALER");
inline const QString kParamCountryCode = QStringLiteral("COUNTRY_CODE");
inline const QString kParamRegion = QStringLiteral("REGION");
inline const QString kParamBrandId = QStringLiteral("BRAND_ID");

// Operations and levels.
inline const QString kAliveTest = QStringLiteral("AliveTest");
inline const QString kGetStockInformation = QStringLiteral("GetStockInformation");
inline const QString kLevelError = QStringLiteral("ERROR");
inline const QString kLevelWarning = QStringLiteral("Warning");
inline const QString kLevelInformation = QStringLiteral("Information");

}  // namespace qxs::common::xmlmsg
