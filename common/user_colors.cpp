/*
 * Turns the colour dialog's sixteen custom colours into text and back, and moves that text to and
 * from a file. Saving builds the text from QColorDialog's slots and hands it to WriteTextFile;
 * loading reads a file and applies it line by line. The colours live in QColorDialog itself, so no
 * copy is kept here.
 */
#include "common/user_colors.h"

#include "common/text_file.h"

#include <QColor>
#include <QColorDialog>
#include <QRegularExpression>

namespace common {

namespace {
constexpr int kCustomColorCount = 16;
} // namespace

QString UserColorsText()
{
    QString text;
    for (int i = 0; i < kCustomColorCount; ++i) {
        const QColor c = QColorDialog::customColor(i);
        // Red goes into the lowest byte, so the digits read blue, green, red: pure red (255, 0, 0)
        // is written as 0000FF.
        const unsigned value = static_cast<unsigned>(c.red()) |
                               (static_cast<unsigned>(c.green()) << 8) |
                               (static_cast<unsigned>(c.blue()) << 16);
        text += QStringLiteral("Color") + QChar(u'A' + i) + QLatin1Char('=') +
                QStringLiteral("%1").arg(value, 6, 16, QLatin1Char('0')).toUpper() +
                QStringLiteral("\r\n");
    }
    return text;
}

void ApplyUserColorsText(const QString& text)
{
    // Up to eight digits match, but the masks below use just the low 24 bits. A slot without a
    // matching line keeps its colour.
    static const QRegularExpression line(QStringLiteral("^Color([A-P])=([0-9A-Fa-f]{1,8})$"));
    for (const QString& raw : text.split(QRegularExpression(QStringLiteral("\\r\\n|\\n|\\r")))) {
        const auto match = line.match(raw.trimmed());
        if (!match.hasMatch())
            continue;
        const int index = match.captured(1).at(0).unicode() - u'A';
        const unsigned value = match.captured(2).toUInt(nullptr, 16);
        QColorDialog::setCustomColor(index, QColor(static_cast<int>(value & 0xFF),
                                                   static_cast<int>((value >> 8) & 0xFF),
                                                   static_cast<int>((value >> 16) & 0xFF)));
    }
}

bool LoadUserColors(const QString& path)
{
    const auto text = ReadTextFile(path);
    if (!text)
        return false;
    ApplyUserColorsText(*text);
    return true;
}

bool SaveUserColors(const QString& path)
{
    return WriteTextFile(path, UserColorsText());
}

} // namespace common
