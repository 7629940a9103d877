/*
 * Checks how an answer's encoding is found and how strictly its bytes are then read. The first
 * test covers names taken from a content type or an XML declaration, the second the decoding
 * itself, where an empty optional stands for a refusal.
 */
#include <gtest/gtest.h>

#include <optional>

#include "http/text_encoding.h"

namespace {

using qxs::http::charsetOf;
using qxs::http::declaredEncoding;
using qxs::http::decodeText;

TEST(TextEncoding, TheEncodingAnAnswerNames) {
    EXPECT_EQ(charsetOf("text/xml; charset=ISO-8859-1"), "ISO-8859-1");
    EXPECT_EQ(charsetOf("text/xml;Charset = \"utf-8\"; x=y"), "utf-8");
    EXPECT_EQ(charsetOf("text/xml"), "");
    EXPECT_EQ(declaredEncoding("<?xml version=\"1.0\" encoding='ISO-8859-1'?><a/>"), "ISO-8859-1");
    EXPECT_EQ(declaredEncoding("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?><a/>"), "utf-8");
    // The attribute belongs to the element after the declaration, so it does not count; in the
    // next case the declaration does not open the text.
    EXPECT_EQ(declaredEncoding("<?xml version=\"1.0\"?><a encoding=\"x\"/>"), "");
    EXPECT_EQ(declaredEncoding("<a/><?xml version=\"1.0\" encoding=\"x\"?>"), "");
}

TEST(TextEncoding, BytesReadStrictlyInTheNamedEncoding) {
    // Byte E3 is a letter in Latin-1, but in UTF-8 it opens a three-byte sequence that 'o' cannot
    // continue, so the same bytes are refused there.
    const struct {
        const char *nome;
        QByteArray bytes;
        QByteArray encoding;
        std::optional<QString> texto;
    } casos[] = {
        {"Latin-1", "S\xE3o Jos\xE9", "iso-8859-1", QStringLiteral("São José")},
        {"UTF-8", "S\xC3\xA3o", "UTF-8", QStringLiteral("São")},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF<a/>", "utf8", QStringLiteral("<a/>")},
        {"Windows-1252", "\x80", "windows-1252", QStringLiteral("€")},
        {"not valid UTF-8", "S\xE3o", "UTF-8", std::nullopt},
        {"a byte Windows-1252 lacks", "\x81", "WINDOWS-1252", std::nullopt},
        {"an unknown encoding", "abc", "nada-disso", std::nullopt},
        {"no encoding", "abc", "", std::nullopt},
    };
    for (const auto &c : casos) EXPECT_EQ(decodeText(c.bytes, c.encoding), c.texto) << c.nome;
}

}  // namespace
