#include "rpc/frame.h"

#include <QCborStreamReader>
#include <QCborValue>
#include <QtEndian>
#include <limits>
#include <stdexcept>

namespace qxs::rpc {

QByteArray encodeFrame(const QCborMap &message) {
    const QByteArray payload = QCborValue(message).toCbor();
    if (payload.size() > qsizetype(std::numeric_limits<quint32>::max()))
        throw std::length_error("frame payload larger than 4 GiB");
    QByteArray frame;
    frame.reserve(kFrameHeaderSize + payload.size());
    char header[kFrameHeaderSize];
    qToBigEndian(quint32(payload.size()), header);
    frame.append(header, kFrameHeaderSize);
    frame.append(payload);
    return frame;
}

bool decodePayload(QByteArrayView payload, QCborMap &message) {
    // The reader works on the caller's bytes without copying them; the decoded value owns its data.
    const QByteArray bytes = QByteArray::fromRawData(payload.data(), payload.size());
    QCborStreamReader reader(bytes);
    if (!reader.isMap()) return false;
    const QCborValue value = QCborValue::fromCbor(reader);
    if (reader.lastError() != QCborError::NoError || !value.isMap()) return false;
    if (reader.currentOffset() != bytes.size()) return false;
    message = value.toMap();
    return true;
}

void FrameReader::append(QByteArrayView bytes) {
    if (failure_ != Status::NeedMore) return;
    if (start_ > 0 && start_ >= buffer_.size() / 2) {  // drop consumed bytes before the buffer grows
        buffer_.remove(0, start_);
        start_ = 0;
    }
    buffer_.append(bytes.data(), bytes.size());
}

FrameReader::Status FrameReader::next(QCborMap &message) {
    if (failure_ != Status::NeedMore) return failure_;
    if (buffered() < kFrameHeaderSize) return Status::NeedMore;
    const qint64 length = qFromBigEndian<quint32>(buffer_.constData() + start_);
    if (length > maxPayload_) return failure_ = Status::Oversized;
    if (buffered() < kFrameHeaderSize + length) return Status::NeedMore;
    const QByteArrayView payload(buffer_.constData() + start_ + kFrameHeaderSize, length);
    const bool ok = decodePayload(payload, message);
    start_ += kFrameHeaderSize + length;
    if (start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    }
    if (!ok) return failure_ = Status::Malformed;
    return Status::Frame;
}

}  // namespace qxs::rpc
