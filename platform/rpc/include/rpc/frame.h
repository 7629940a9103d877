#pragma once

// A frame is a 4-byte big-endian payload length followed by the payload: one CBOR map.

#include <QByteArray>
#include <QByteArrayView>
#include <QCborMap>
#include <functional>

namespace qxs::rpc {

inline constexpr qint64 kFrameHeaderSize = 4;
// Limits of a payload: small until the peer has authenticated, large (configurable) afterwards.
inline constexpr qint64 kDefaultMaxFrameBeforeAuth = 64 * 1024;
inline constexpr qint64 kDefaultMaxFrameAfterAuth = 256LL * 1024 * 1024;

// The frame of a map; throws std::length_error when the payload does not fit in 32 bits.
QByteArray encodeFrame(const QCborMap &message);

// One CBOR map that fills the bytes exactly; false for anything else (no map, bad CBOR, trailing bytes).
bool decodePayload(QByteArrayView payload, QCborMap &message);

// Cuts a byte stream into frames. After Oversized or Malformed the reader stays in that state: the
// connection is to be closed.
class FrameReader {
public:
    enum class Status { NeedMore, Frame, Oversized, Malformed };

    explicit FrameReader(qint64 maxPayload) : maxPayload_(maxPayload) {}
    void setMaxPayload(qint64 maxPayload) { maxPayload_ = maxPayload; }
    qint64 maxPayload() const { return maxPayload_; }

    void append(QByteArrayView bytes);
    // Reads straight into the buffer: `read` is given room for some bytes and returns how many it wrote
    // (0 or less: none). The room covers the rest of the frame being read (up to a few MiB), so that a large
    // frame arrives in few reads and is copied once.
    qsizetype appendFrom(const std::function<qsizetype(char *data, qsizetype room)> &read);
    // Takes the next complete frame into `message`. Oversized is known from the header alone.
    Status next(QCborMap &message);
    qint64 buffered() const { return buffer_.size() - start_; }

private:
    void compact();

    qint64 maxPayload_;
    QByteArray buffer_;
    qsizetype start_ = 0;
    Status failure_ = Status::NeedMore;
};

}  // namespace qxs::rpc
