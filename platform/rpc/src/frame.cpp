/*
 * Packs CBOR maps into frames and cuts a byte stream back into maps. A frame is a big-endian
 * 32-bit payload length followed by the payload. FrameReader collects bytes through append or
 * appendFrom, and next takes out one frame per call until it answers NeedMore. An oversized or
 * malformed frame is kept in failure_, which next then goes on returning.
 */
#include "rpc/frame.h"

#include <QBuffer>
#include <QCborStreamReader>
#include <QCborStreamWriter>
#include <QCborValue>
#include <QtEndian>
#include <algorithm>
#include <limits>
#include <stdexcept>

namespace qxs::rpc {

namespace {

constexpr qsizetype kMinRead = 64 * 1024;
constexpr qsizetype kMaxRead = 4 * 1024 * 1024;
constexpr qsizetype kSmallFrame = 512;

}  // namespace

QByteArray encodeFrame(const QCborMap &message) {
    QByteArray frame(kFrameHeaderSize, '\0');  // the payload is written right behind its header
    frame.reserve(kSmallFrame);  // a call's or an answer's frame is written without growing it step by step
    {
        QBuffer buffer(&frame);
        // Append starts the writing behind the reserved header instead of over it.
        buffer.open(QIODevice::WriteOnly | QIODevice::Append);
        QCborStreamWriter writer(&buffer);
        QCborValue(message).toCbor(writer);
    }
    const qsizetype length = frame.size() - kFrameHeaderSize;
    if (length > qsizetype(std::numeric_limits<quint32>::max()))
        throw std::length_error("frame payload larger than 4 GiB");
    qToBigEndian(quint32(length), frame.data());
    return frame;
}

bool decodePayload(QByteArrayView payload, QCborMap &message) {
    // The reader works on the caller's bytes without copying them; the decoded value owns its data.
    const QByteArray bytes = QByteArray::fromRawData(payload.data(), payload.size());
    QCborStreamReader reader(bytes);
    if (!reader.isMap()) return false;
    const QCborValue value = QCborValue::fromCbor(reader);
    if (reader.lastError() != QCborError::NoError || !value.isMap()) return false;
    // Bytes left over after the map make the payload invalid: a frame holds exactly one map.
    if (reader.currentOffset() != bytes.size()) return false;
    message = value.toMap();
    return true;
}

void FrameReader::compact() {
    // With 100 bytes buffered, a start_ of 40 moves nothing, while 50 moves the other 50 to the
    // front.
    if (start_ > 0 && start_ >= buffer_.size() / 2) {  // drop consumed bytes before the buffer grows
        buffer_.remove(0, start_);
        start_ = 0;
    }
}

void FrameReader::append(QByteArrayView bytes) {
    if (failure_ != Status::NeedMore) return;
    compact();
    buffer_.append(bytes.data(), bytes.size());
}

qsizetype FrameReader::appendFrom(const std::function<qsizetype(char *, qsizetype)> &read) {
    compact();
    qsizetype room = kMinRead;
    if (buffered() >= kFrameHeaderSize) {
        const qint64 length = qFromBigEndian<quint32>(buffer_.constData() + start_);
        // A frame still missing 10 MiB asks for 4 MiB now, one missing 100 bytes for 64 KiB, so
        // the buffer grows with the bytes received and not with the announced length.
        if (length <= maxPayload_)
            room = std::clamp<qsizetype>(kFrameHeaderSize + length - buffered(), kMinRead, kMaxRead);
    }
    const qsizetype old = buffer_.size();
    buffer_.resize(old + room);
    const qsizetype n = read(buffer_.data() + old, room);
    // A negative result from read adds nothing to the buffer.
    buffer_.resize(old + std::max<qsizetype>(n, 0));
    if (failure_ != Status::NeedMore) buffer_.clear();
    return n;
}

FrameReader::Status FrameReader::next(QCborMap &message) {
    if (failure_ != Status::NeedMore) return failure_;
    if (buffered() < kFrameHeaderSize) return Status::NeedMore;
    const qint64 length = qFromBigEndian<quint32>(buffer_.constData() + start_);
    if (length > maxPayload_) return failure_ = Status::Oversized;
    if (buffered() < kFrameHeaderSize + length) return Status::NeedMore;
    // The view points into buffer_, so the payload is decoded before the buffer is resized or
    // cleared.
    const QByteArrayView payload(buffer_.constData() + start_ + kFrameHeaderSize, length);
    const bool ok = decodePayload(payload, message);
    start_ += kFrameHeaderSize + length;
    if (start_ == buffer_.size()) {  // keep a moderate buffer for the next frame, free a large one
        if (buffer_.capacity() > kMaxRead)
            buffer_.clear();
        else
            buffer_.resize(0);
        start_ = 0;
    }
    if (!ok) return failure_ = Status::Malformed;
    return Status::Frame;
}

}  // namespace qxs::rpc
