/*
 * Converts texts between QString and the bytes of a file, and reads and writes whole files.
 * Reading goes through DecodeText, which picks the encoding from the bytes; writing goes through
 * EncodeText, which picks it from the characters, and then through WriteFileAtomically. Both
 * directions of the code page rest on one table of its upper half, and the lower half is plain
 * ASCII.
 */
#include "common/text_file.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QStringDecoder>

#include <array>

namespace common {
namespace {

// Unicode of the bytes 0x80..0xFF.
constexpr std::array<char16_t, 128> kCp1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, //
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, //
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, //
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, //
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, //
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, //
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, //
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, //
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, //
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, //
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, //
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, //
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, //
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F, //
};

// Built from kCp1251High on first use, so the two directions cannot disagree. The table's values
// must stay distinct, or a later byte would replace an earlier one. Index 0x40 holds U+0410, so
// that character maps to byte 0x80 + 0x40 = 0xC0.
const QHash<char16_t, char>& Cp1251Reverse()
{
    static const QHash<char16_t, char> table = [] {
        QHash<char16_t, char> t;
        for (int i = 0; i < 128; ++i)
            t.insert(kCp1251High[i], static_cast<char>(0x80 + i));
        return t;
    }();
    return table;
}

// The byte of one character, or -1 when the code page lacks it.
int Cp1251Byte(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return u;
    const auto& reverse = Cp1251Reverse();
    const auto it = reverse.constFind(u);
    // Where char is signed, byte 0xC0 would come out as -64 and be taken for a missing character;
    // the cast keeps it at 192.
    return it == reverse.constEnd() ? -1 : static_cast<unsigned char>(*it);
}

bool HasNonAscii(const QByteArray& bytes)
{
    for (const char b : bytes)
        if (static_cast<unsigned char>(b) >= 0x80)
            return true;
    return false;
}

} // namespace

bool FitsCp1251(const QString& text)
{
    for (const QChar c : text)
        if (Cp1251Byte(c) < 0)
            return false;
    return true;
}

QByteArray ToCp1251(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Works per UTF-16 unit, so a character outside the basic plane, such as an emoji, becomes
        // two question marks.
        const int b = Cp1251Byte(c);
        out.append(b < 0 ? '?' : static_cast<char>(b));
    }
    return out;
}

QString FromCp1251(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        out.append(u < 0x80 ? QChar(u) : QChar(kCp1251High[u - 0x80]));
    }
    return out;
}

QString DecodeText(const QByteArray& bytes)
{
    // The BOM settles the matter: what follows is read as UTF-8 even if it holds broken sequences,
    // which become replacement characters.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (HasNonAscii(bytes)) {
        // Stateless makes a sequence cut off at the end count as an error; otherwise it would be
        // held back for a next call. The cp1251 bytes C4 E0 fail here, as E0 cannot follow C4 in
        // UTF-8, and fall through to FromCp1251.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // The type must be spelled out: decode() returns a lazy object, and turning it into a
        // QString does the work that hasError() reports on.
        QString text = utf8.decode(bytes);
        if (!utf8.hasError())
            return text;
    }
    return FromCp1251(bytes);
}

QByteArray EncodeText(const QString& text)
{
    // No BOM is written. Text that goes out as UTF-8 holds a non-ASCII character, so DecodeText
    // still tries UTF-8 on it.
    return FitsCp1251(text) ? ToCp1251(text) : text.toUtf8();
}

std::optional<QString> ReadTextFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // readAll() returns what it got before a failure, so without this test a cut-off text would
    // pass for the whole file. An empty file gives an empty string, not nullopt.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return DecodeText(bytes);
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // Never fall back to writing in place: that could leave a half-written file.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    // The target is replaced here, and late write errors surface here too, so the result has to
    // reach the caller.
    return file.commit();
}

bool WriteTextFile(const QString& path, const QString& text)
{
    return WriteFileAtomically(path, EncodeText(text));
}

} // namespace common
