/*
 * Checks how messages are framed as a four-byte length and one CBOR map, and how FrameReader takes
 * them out of a byte stream again. Bytes go in through append in pieces of whatever size, and next
 * is called until it returns something other than Frame. The tests cover split and joined frames,
 * the payload limit, and payloads that must be refused.
 */
#include <gtest/gtest.h>

#include <QCborArray>
#include <QCborValue>
#include <QtEndian>
#include <random>

#include "rpc/frame.h"

using namespace qxs::rpc;

namespace {

QCborMap sample(int n) {
    QCborMap m;
    m.insert(QStringLiteral("t"), QStringLiteral("call"));
    m.insert(QStringLiteral("id"), n);
    return m;
}

// Puts a correct header before payloads that encodeFrame cannot produce, so that a refusal is due
// to the content alone.
QByteArray rawFrame(const QByteArray &payload) {
    char header[4];
    qToBigEndian(quint32(payload.size()), header);
    return QByteArray(header, 4) + payload;
}

}  // namespace

TEST(RpcFrame, HeaderIsTheBigEndianPayloadLength) {
    const QByteArray frame = encodeFrame(sample(1));
    const QByteArray payload = QCborValue(sample(1)).toCbor();
    ASSERT_EQ(frame.size(), 4 + payload.size());
    EXPECT_EQ(qFromBigEndian<quint32>(frame.constData()), quint32(payload.size()));
    EXPECT_EQ(frame.mid(4), payload);
}

TEST(RpcFrame, FramesSplitAnywhereAndJoinedAreReadInOrder) {
    QByteArray stream;
    for (int i = 0; i < 5; ++i) stream += encodeFrame(sample(i));
    // One byte at a time splits even the header, while the last size delivers all five frames in
    // one append.
    for (const qsizetype chunk : {qsizetype(1), qsizetype(3), qsizetype(7), stream.size()}) {
        FrameReader reader(1024);
        QList<qint64> ids;
        QCborMap m;
        for (qsizetype pos = 0; pos < stream.size(); pos += chunk) {
            reader.append(QByteArrayView(stream).sliced(pos, std::min(chunk, stream.size() - pos)));
            FrameReader::Status status;
            while ((status = reader.next(m)) == FrameReader::Status::Frame)
                ids.append(m.value(QStringLiteral("id")).toInteger());
            ASSERT_EQ(status, FrameReader::Status::NeedMore);
        }
        EXPECT_EQ(ids, (QList<qint64>{0, 1, 2, 3, 4})) << "chunk " << chunk;
        EXPECT_EQ(reader.buffered(), 0);
    }
}

TEST(RpcFrame, OversizedIsKnownFromTheHeaderAlone) {
    FrameReader reader(100);
    // Hexadecimal 65 is 101, one more than the limit of 100.
    reader.append(QByteArray::fromHex("00000065"));  // 101 bytes announced, none sent
    QCborMap m;
    EXPECT_EQ(reader.next(m), FrameReader::Status::Oversized);
    reader.append(encodeFrame(sample(1)));  // nothing more is read from a condemned stream
    EXPECT_EQ(reader.next(m), FrameReader::Status::Oversized);
}

TEST(RpcFrame, LimitCanGrowAfterAuthentication) {
    QCborMap big;
    big.insert(QStringLiteral("b"), QByteArray(500, 'x'));
    FrameReader reader(100);
    reader.append(encodeFrame(sample(1)) + encodeFrame(big));
    QCborMap m;
    // Both frames are buffered already, so the limit is applied when next reaches a frame and not
    // on append. Raising it after the first frame is early enough for the second.
    ASSERT_EQ(reader.next(m), FrameReader::Status::Frame);
    reader.setMaxPayload(1000);
    EXPECT_EQ(reader.next(m), FrameReader::Status::Frame);
    EXPECT_EQ(m.value(QStringLiteral("b")).toByteArray().size(), 500);
}

TEST(RpcFrame, PayloadsThatAreNotOneMapAreMalformed) {
    const QByteArray map = QCborValue(sample(1)).toCbor();
    struct Case {
        const char *what;
        QByteArray payload;
    };
    // A zero byte is itself a valid CBOR integer, so the case with bytes after the map has two
    // good items and is still refused.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"array", QCborValue(QCborArray{1, 2}).toCbor()},
        {"text", QCborValue(QStringLiteral("t")).toCbor()},
        {"map cut short", map.left(map.size() - 1)},
        {"bytes after the map", map + QByteArray(1, '\0')},
        {"two maps", map + map},
        {"map with a bad UTF-8 key", QByteArray::fromHex("a162ffff01")},
        {"indefinite map without end", QByteArray::fromHex("bf6174")},
        {"arrays nested 60 000 deep",
         QByteArray::fromHex("a16174") + QByteArray(60000, char(0x81)) + QByteArray(1, '\0')},
    };
    for (const Case &c : cases) {
        // The limit of 1048576 is far above the longest payload, about 60000 bytes, so no case can
        // end as Oversized instead.
        FrameReader reader(1 << 20);
        reader.append(rawFrame(c.payload));
        QCborMap m;
        EXPECT_EQ(reader.next(m), FrameReader::Status::Malformed) << c.what;
    }
}

TEST(RpcFrame, SeededRandomBytesNeverCrashTheReader) {
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(20261217);
    for (int round = 0; round < 3000; ++round) {
        FrameReader reader(4096);
        QByteArray bytes;
        const int length = int(random() % 600);
        for (int i = 0; i < length; ++i) bytes.append(char(random()));
        if (round % 2) {  // a plausible header so that the payload reaches the CBOR decoder
            const QByteArray payload = bytes;
            bytes = rawFrame(payload);
        }
        reader.append(bytes);
        QCborMap m;
        // Guards against a reader that returns frames without consuming bytes. At most 603 bytes
        // are fed in and a frame needs at least five, so a working reader stays far below 1000.
        int frames = 0;
        FrameReader::Status status;
        while ((status = reader.next(m)) == FrameReader::Status::Frame) ASSERT_LT(++frames, 1000);
        EXPECT_NE(status, FrameReader::Status::Frame);
    }
}
