#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace engine {

// Little-endian writer of the engine's binary forms.
class BlobWriter {
public:
    template <typename T> void Put(T v)
    {
        static_assert(std::is_arithmetic_v<T>);
        char buf[sizeof(T)];
        std::memcpy(buf, &v, sizeof(T)); // x86-64 and every target we build for are little-endian
        bytes_.append(buf, sizeof(T));
    }
    void PutString(const QString& s)
    {
        const QByteArray u = s.toUtf8();
        Put<std::uint32_t>(static_cast<std::uint32_t>(u.size()));
        bytes_.append(u);
    }
    void PutBytes(const QByteArray& b) { bytes_.append(b); }
    const QByteArray& Bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

// Bounds-checked reader: after the first short read every further read fails too.
class BlobReader {
public:
    explicit BlobReader(const QByteArray& bytes) : bytes_(bytes) {}

    template <typename T> bool Get(T& v)
    {
        static_assert(std::is_arithmetic_v<T>);
        if (!ok_ || Remaining() < sizeof(T))
            return ok_ = false;
        std::memcpy(&v, bytes_.constData() + pos_, sizeof(T));
        pos_ += sizeof(T);
        return true;
    }
    bool GetString(QString& s)
    {
        std::uint32_t n = 0;
        if (!Get(n) || Remaining() < n)
            return ok_ = false;
        s = QString::fromUtf8(bytes_.constData() + pos_, static_cast<qsizetype>(n));
        pos_ += n;
        return true;
    }
    // The next n bytes (a copy).
    bool GetBytes(std::size_t n, QByteArray& out)
    {
        if (!ok_ || Remaining() < n)
            return ok_ = false;
        out = bytes_.mid(static_cast<qsizetype>(pos_), static_cast<qsizetype>(n));
        pos_ += n;
        return true;
    }
    // True when count items of itemSize bytes can still follow (guards allocations).
    bool CanHold(std::uint64_t count, std::uint64_t itemSize) const
    {
        return ok_ && count * itemSize <= Remaining();
    }
    std::size_t Remaining() const { return static_cast<std::size_t>(bytes_.size()) - pos_; }
    bool Ok() const { return ok_; }
    bool AtEnd() const { return ok_ && Remaining() == 0; }
    void Fail() { ok_ = false; }

private:
    const QByteArray& bytes_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

} // namespace engine
