// The project texts of the print templates and the parameter refresh.

#include "common/date_routines.h"
#include "common/ini_file.h"
#include "engine/layout_file.h"
#include "engine/layout_model.h"
#include "output/print_parameters.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace output;

// Checks the texts that go into print templates: the assembled address, the floor title taken from
// a layer caption, the values read from a project data file, and their transfer into the text
// elements of a layout. The first tests call free functions on tables of inputs and expected
// strings. RefreshTest holds a layout and a parameter set, and the refresh changes both: it
// rewrites element texts and stores the scale text in the parameters. The last test runs the same
// refresh over the template files of the source tree, so editing those files can make it fail.
TEST(PrintAddress, PartsJoinedAsTheTemplatesShowThem)
{
    struct Case {
        const char* name;
        QStringList parts; // Oblast … InoyAdres
        // The separator depends on the part that follows. Town and street start a new line after a
        // comma, two spaces and CR LF; district, house and the others follow a plain comma and
        // space. So "обл.", "Мира" and "12" give "обл.,  \r\n ул. Мира, Д.12".
        QString expected;
    } cases[] = {
        {"everything",
         {"Московская обл.", "Клинский р-н", "г. Клин", "Центральный", "Ленина", "5", "стр. 2",
          "кв. 3"},
         QStringLiteral("Московская обл., Клинский р-н,  \r\n г. Клин, Центральный,  \r\n ул. "
                        "Ленина, Д.5, стр. 2, кв. 3")},
        {"street already marked",
         {"", "", "", "", "ул. Мира", "", "", ""},
         QStringLiteral("ул. Мира")},
        {"a bare street gets ул.",
         {"обл.", "", "", "", "Мира", "12", "", ""},
         QStringLiteral("обл.,  \r\n ул. Мира, Д.12")},
        // Nothing before a part: no separator in front of it.
        {"no region",
         {"", "Клинский р-н", "", "", "", "5", "", ""},
         QStringLiteral("Клинский р-н, Д.5")},
        {"town first", {"", "", "г. Клин", "", "", "", "", ""}, QStringLiteral("г. Клин")},
        {"house alone", {"", "", "", "", "", "7", "", ""}, QStringLiteral("Д.7")},
        {"nothing", {"", "", "", "", "", "", "", ""}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList& p = c.parts;
        // The parts are passed by position, so a row needs eight entries with blanks included; a
        // shorter list would be indexed past its end.
        EXPECT_EQ(AssembleAddress(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]), c.expected);
    }
}

// The caption is cut at semicolons and the second piece is trimmed, so "А;  2-й этаж ; 1 кв" gives
// "2-й этаж". Known words are turned into a full title, other text passes through, and a caption
// without a semicolon gives an empty title. "полуподвал" contains "подвал", so the longer word has
// to win over the shorter one.
TEST(PrintFloorTitle, SecondPieceAndItsWords)
{
    struct Case {
        const char* caption;
        const char* expected;
    } cases[] = {
        {"А; полуподвал; 1 кв", "Полуподвальный этаж"},
        {"А; подвал; 1 кв", "Подвальный этаж"},
        {"А;  2-й этаж ; 1 кв", "2-й этаж"},
        {"Б; мансарда; 4 кв", "Мансарда"},
        {"Б; мезонин; 4 кв", "Мезонин"},
        {"А; цоколь; 1 кв", "Цокольный этаж"},
        {"А; технический; 1 кв", "Технический этаж"},
        // A later word wins over an earlier one.
        {"А; подвал технический; 1 кв", "Технический этаж"},
        // Words are looked for with their letter case.
        {"А; Подвал; 1 кв", "Подвал"},
        {"межевой план", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(PrintFloorTitle(QString::fromUtf8(c.caption)), QString::fromUtf8(c.expected));
    }
}

// Reads the same path twice, first with no keys stored and then with some, to show the fallbacks
// and the stored values side by side.
TEST(PrintParametersFile, DefaultsWithoutData)
{
    QTemporaryDir dir;
    const QString dat = QDir(dir.path()).filePath(QStringLiteral("plan.dat"));
    PrintParameters p =
        ReadPrintParameters(dat, QStringLiteral("1"), QStringLiteral("межевой план"));
    // Without a stored date the current day is used, so the expected text is computed here and not
    // written as a literal.
    EXPECT_EQ(p.DateInv, common::TodayText());
    EXPECT_EQ(p.Litera, QStringLiteral("А"));
    EXPECT_EQ(p.Kvartira, QStringLiteral("1"));
    EXPECT_TRUE(p.Address.isEmpty());
    EXPECT_TRUE(p.Podgotovil.isEmpty());
    EXPECT_TRUE(p.Proveril.isEmpty());
    EXPECT_TRUE(p.Rukovoditel.isEmpty());
    EXPECT_TRUE(p.ProektOrgan.isEmpty());
    // The caption has no semicolon, hence no second piece to make a title from.
    EXPECT_TRUE(p.FloorTitle.isEmpty());

    // Each write is asserted, because a key that failed to be stored would show up later only as a
    // puzzling default value.
    ASSERT_TRUE(common::IniWriteString(dat, QStringLiteral("DATA"), QStringLiteral("DateInv"),
                                       QStringLiteral("05.03.2010")));
    ASSERT_TRUE(common::IniWriteString(dat, QStringLiteral("DATA"), QStringLiteral("Ulica"),
                                       QStringLiteral("Ленина")));
    ASSERT_TRUE(common::IniWriteString(dat, QStringLiteral("DATA"), QStringLiteral("Podgotovil"),
                                       QStringLiteral("Иванов")));
    ASSERT_TRUE(common::IniWriteString(dat, QStringLiteral("LAYER_3"), QStringLiteral("Litera"),
                                       QStringLiteral("Б")));
    // Layer "3" selects the section LAYER_3, which is where Litera "Б" comes from, while the date,
    // the street and the name come from DATA. The street is the only address part stored, so the
    // address has no separator.
    p = ReadPrintParameters(dat, QStringLiteral("3"), QStringLiteral("Б; мансарда; 2 кв"));
    EXPECT_EQ(p.DateInv, QStringLiteral("05.03.2010"));
    EXPECT_EQ(p.Litera, QStringLiteral("Б"));
    EXPECT_EQ(p.Address, QStringLiteral("ул. Ленина"));
    EXPECT_EQ(p.Podgotovil, QStringLiteral("Иванов"));
    EXPECT_EQ(p.FloorTitle, QStringLiteral("Мансарда"));
}

class RefreshTest : public ::testing::Test {
protected:
    // Adds a text element whose name serves as its parameter mark. The cast is right only because
    // kLytText was asked for. Tests keep the bare pointer and must not use it after the layout is
    // gone.
    engine::LytText* Text(const QString& name, const QString& text)
    {
        auto* t = static_cast<engine::LytText*>(layout.Elements().Add(engine::kLytText));
        t->SetName(name);
        t->SetText(text);
        return t;
    }
    engine::LayoutDocument layout;
    PrintParameters p;
};

TEST_F(RefreshTest, MarksTakeTheValues)
{
    p.Litera = QStringLiteral("А");
    p.Address = QStringLiteral("г. Клин");
    p.DateInv = QStringLiteral("05.03.2010");
    auto* scale = Text(QStringLiteral("Масштаб"), QStringLiteral("x"));
    auto* litera = Text(QStringLiteral("Литер"), QStringLiteral("x"));
    // This text holds placeholder words on purpose: if they were handled before the mark, the
    // refresh would report a replacement and return true.
    auto* address = Text(QStringLiteral("Адрес"), QStringLiteral("АДРЕС и ЛИТЕР"));
    auto* made = Text(QStringLiteral("Сделал"), QStringLiteral("x"));
    auto* comment = Text(QStringLiteral("Коментарий"), QStringLiteral("x"));
    // Differs from the scale mark only in its first letter's case, so it is no mark and its text
    // must stay.
    auto* lower = Text(QStringLiteral("масштаб"), QStringLiteral("как было"));
    auto* empty = Text(QString(), QString());

    // No map: "1:" alone.
    EXPECT_FALSE(RefreshParameters(layout, p, true));
    EXPECT_EQ(scale->Text(), QStringLiteral("1:"));
    EXPECT_EQ(litera->Text(), QStringLiteral("А"));
    // The mark's value replaces the template text before placeholders are looked for.
    EXPECT_EQ(address->Text(), QStringLiteral("г. Клин"));
    // A mark without a value gets two spaces and not an empty text; the unnamed element with empty
    // text below ends the same way.
    EXPECT_EQ(made->Text(), QStringLiteral("  "));
    EXPECT_EQ(comment->Text(), QStringLiteral("  "));
    EXPECT_EQ(lower->Text(), QStringLiteral("как было"));
    EXPECT_EQ(empty->Text(), QStringLiteral("  "));

    auto* map = static_cast<engine::LytMap*>(layout.Elements().Add(engine::kLytMap));
    // The scale text is the inverse of the map scale: 1 / 0.002 = 500. The second map would give 1
    // / 0.01 = 100, so the result shows that the first map in element order decides.
    ASSERT_TRUE(map->SetScale(0.002));
    auto* second = static_cast<engine::LytMap*>(layout.Elements().Add(engine::kLytMap));
    ASSERT_TRUE(second->SetScale(0.01));
    // Marks are refreshed even when the last argument is false; it governs the placeholder words
    // only. The scale text is also written back into p.
    RefreshParameters(layout, p, false);
    EXPECT_EQ(p.ScaleText, QStringLiteral("500"));
    EXPECT_EQ(scale->Text(), QStringLiteral("1:500"));
}

TEST_F(RefreshTest, PlaceholdersOnlyOnAFullRefresh)
{
    p.Litera = QStringLiteral("Б");
    p.FloorTitle = QStringLiteral("Мансарда");
    // A value holding a later word is replaced again by that word's value.
    p.Address = QStringLiteral("у КВАРТИРА");
    p.Kvartira = QStringLiteral("12");
    // Only the upper-case words are placeholders, and each occurrence is replaced: the leading
    // "Литер" stays while both "ЛИТЕР" become "Б". "АДРЕС" first becomes "у КВАРТИРА" and then "у
    // 12", which works only because the address is handled before the flat.
    auto* t = Text(QString(), QStringLiteral("Литер ЛИТЕР, ЭТАЖ; ЛИТЕР; АДРЕС"));
    // Contains "этаж" in lower case, so a search that ignored letter case would spoil this title.
    auto* plain = Text(QString(), QStringLiteral("Поэтажный план"));

    EXPECT_FALSE(RefreshParameters(layout, p, false));
    EXPECT_EQ(t->Text(), QStringLiteral("Литер ЛИТЕР, ЭТАЖ; ЛИТЕР; АДРЕС"));

    EXPECT_TRUE(RefreshParameters(layout, p, true));
    EXPECT_EQ(t->Text(), QStringLiteral("Литер Б, Мансарда; Б; у 12"));
    EXPECT_EQ(plain->Text(), QStringLiteral("Поэтажный план"));
    // Nothing left to replace: the flag goes down again.
    EXPECT_FALSE(RefreshParameters(layout, p, true));
}

TEST(ShippedTemplates, LoadAndKeepTheirOwnWords)
{
    const QDir folder(QStringLiteral(KVZ_SOURCE_DIR "/resources/Templ"));
    const QStringList files = folder.entryList({QStringLiteral("*.lyt")}, QDir::Files);
    // Without this minimum an empty or wrong folder would let the loop below pass without checking
    // a single template.
    ASSERT_GE(files.size(), 3);
    PrintParameters p;
    p.Litera = QStringLiteral("Б");
    p.Address = QStringLiteral("г. Клин");
    p.FloorTitle = QStringLiteral("Мансарда");
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        engine::LayoutDocument layout;
        ASSERT_TRUE(engine::LoadLayoutFile(folder.filePath(file), layout));
        EXPECT_EQ(layout.Page().Option1(), engine::kPaperA4);
        // The page is landscape exactly when the file name contains "альбомный", so renaming a
        // template can break this check.
        EXPECT_EQ(layout.Page().Option8() == engine::kLandscape,
                  file.contains(QStringLiteral("альбомный")));
        int maps = 0;
        // Elements are numbered from 1 to Count() inclusive, unlike the Qt lists in this test.
        for (int i = 1; i <= layout.Elements().Count(); ++i)
            if (const auto* m = dynamic_cast<const engine::LytMap*>(layout.Elements().Item(i)))
                maps += m->MapName() == QStringLiteral("План") ? 1 : 0;
        EXPECT_EQ(maps, 1);
        // Templates with parameter marks have no placeholder words in their own texts, so
        // they can be saved after a refresh; the one with placeholders fills them.
        const bool placeholders = RefreshParameters(layout, p, true);
        // The file name tells which kind of template it is: only names starting with "Поэтажный"
        // may report replaced placeholders.
        EXPECT_EQ(placeholders, file.startsWith(QStringLiteral("Поэтажный")));
        bool hasScale = false;
        for (int i = 1; i <= layout.Elements().Count(); ++i)
            if (const auto* t = dynamic_cast<const engine::LytText*>(layout.Elements().Item(i)))
                hasScale = hasScale || t->Text() == QStringLiteral("1:100");
        // "1:100" is what a scale mark shows for a map scale of 0.01; a template without a map
        // would show "1:" alone.
        EXPECT_TRUE(hasScale);
    }
}

} // namespace
