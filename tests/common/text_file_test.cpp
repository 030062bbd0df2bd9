/*
 * Checks the conversion between text and cp1251 or UTF-8 bytes, and the file routines built on it.
 * Decoding takes bytes as UTF-8 when they are valid and contain more than ASCII, otherwise as
 * cp1251; encoding prefers cp1251 and turns to UTF-8 when a character does not fit.
 */
#include "common/text_file.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace common;

namespace {

TEST(TextFile, EveryCp1251ByteRoundTrips)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = FromCp1251(all);
    EXPECT_EQ(text.size(), 256);
    EXPECT_TRUE(FitsCp1251(text));
    // All 256 values must come back unchanged, including 0x98, which has no character assigned in
    // cp1251.
    EXPECT_EQ(ToCp1251(text), all);
}

TEST(TextFile, Cp1251Letters)
{
    EXPECT_EQ(FromCp1251("\xC0\xDF\xE0\xFF\xA8\xB8\xB9"), QString::fromUtf8("АЯаяЁё№"));
    EXPECT_EQ(ToCp1251(QString::fromUtf8("Привет")), QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2"));
    EXPECT_FALSE(FitsCp1251(QString::fromUtf8("м²")));
    EXPECT_FALSE(FitsCp1251(QString::fromUtf8("日本")));
    // A character without a cp1251 code becomes "?", so FitsCp1251 has to be asked first if
    // nothing may be lost.
    EXPECT_EQ(ToCp1251(QString::fromUtf8("м²")), QByteArray("\xEC?"));
}

TEST(TextFile, DecodeRecognisesUtf8OnlyWhenValidAndNonAscii)
{
    struct Case {
        QByteArray bytes;
        QString text;
    };
    const Case cases[] = {
        {"plain ascii", "plain ascii"},
        {"\xCF\xF0\xE8\xE2\xE5\xF2", QString::fromUtf8("Привет")},           // cp1251
        {QString::fromUtf8("Привет").toUtf8(), QString::fromUtf8("Привет")}, // UTF-8
        {"\xEF\xBB\xBFok", "ok"},                                            // BOM
        // A UTF-8 text cut inside a character is not UTF-8.
        {QString::fromUtf8("жж").toUtf8().left(3), FromCp1251("\xD0\xB6\xD0")},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeText(c.bytes), c.text) << c.bytes.toHex().constData();
}

TEST(TextFile, EncodeChoosesCp1251WhenEverythingFits)
{
    EXPECT_EQ(EncodeText(QString::fromUtf8("Дом")), QByteArray("\xC4\xEE\xEC"));
    // The superscript two alone moves the whole text to UTF-8.
    EXPECT_EQ(EncodeText(QString::fromUtf8("Дом м²")), QString::fromUtf8("Дом м²").toUtf8());
}

TEST(TextFile, WriteAndReadBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("text.txt");
    // A missing file gives no value, which differs from an empty text.
    EXPECT_FALSE(ReadTextFile(path).has_value());
    ASSERT_TRUE(WriteTextFile(path, QString::fromUtf8("строка\r\nвторая ½")));
    EXPECT_EQ(ReadTextFile(path).value_or(QString()), QString::fromUtf8("строка\r\nвторая ½"));
    // The parent folder is not created, so the write fails.
    EXPECT_FALSE(WriteTextFile(dir.filePath("missing/text.txt"), "x"));
}

} // namespace
