/*
 * Translates between the texts stored in wall, door, window, opening and stairs records, the
 * indexes the tools use, the names the panel shows and the codes of the wall thematic. Constant
 * tables hold most of the pairs, and the lookups walk them in either direction, comparing texts
 * exactly. An unknown index gives an empty text; an unknown text gives 0, -1, kOtherCode or the
 * text itself, depending on the lookup. New records take a separate path: OpenAddRecordset gives a
 * recordset that selects nothing, and AddRecord fills it field by field.
 */
#include "walls/wall_records.h"

#include "common/number_text.h"
#include "engine/engine_error.h"

#include <array>

namespace walls {

namespace {

// One wall material under its two names. The stored text and the panel name differ in row 0 and
// for two materials: "Бетон+кирпич" is shown as "Шлакоблок" and "Бетон+металл" as "Железобетон".
struct Material {
    const char16_t* stored;
    const char16_t* panel;
    int thematic;
};

// By WallMaterialIndex. The thematic numbers them otherwise (Настраиваемый is 6 there).
constexpr std::array<Material, 12> kMaterials{{
    {u"", u"Не задан", kNoCode},
    {u"Бетон", u"Бетон", 0},
    {u"Кирпич", u"Кирпич", 1},
    {u"Камень", u"Камень", 2},
    {u"Дерево", u"Дерево", 3},
    {u"Облицовка", u"Облицовка", 4},
    {u"Бетон+кирпич", u"Шлакоблок", 5},
    {u"Бетон+металл", u"Железобетон", 7},
    {u"Настраиваемый", u"Настраиваемый", 6},
    {u"Металл", u"Металл", 8},
    {u"Ракушняк", u"Ракушняк", 9},
    {u"Перегородка", u"Перегородка", 10},
}};

// By WallKindIndex; the thematic code of each is given beside it.
struct Kind {
    const char16_t* stored;
    int thematic;
};
// The row position is the index, so rows must keep their order. The two numberings cross: index 1
// ("Перегородка") has thematic code 2 and index 2 ("Капитальная") has code 1.
constexpr std::array<Kind, 4> kKinds{{
    {u"", kNoCode},
    {u"Перегородка", 2},
    {u"Капитальная", 1},
    {u"Неполная", 3},
}};

// The code is searched for and not used as a position, because the codes have gaps: doors have no
// 2, and windows go from 2 to 10.
struct Coded {
    int code;
    const char16_t* text;
};
constexpr std::array<Coded, 6> kDoorKinds{{{0, u"Проем"},
                                           {1, u"Распашная"},
                                           {3, u"Стеклянная"},
                                           {4, u"Герметичная"},
                                           {5, u"Подъемная1"},
                                           {6, u"Подъемная2"}}};
constexpr std::array<Coded, 4> kWindowKinds{
    {{0, u"Проем"}, {1, u"Одинарное"}, {2, u"Двойное"}, {10, u"Тонкое"}}};
constexpr std::array<Coded, 4> kOpeningKinds{
    {{0, u"Невидимый"}, {1, u"Арка"}, {2, u"Заложенный"}, {3, u"Ниша"}}};

template <std::size_t N> QString TextOfCode(const std::array<Coded, N>& table, int code)
{
    for (const Coded& c : table)
        if (c.code == code)
            return QString::fromUtf16(c.text);
    return {};
}

template <std::size_t N> int CodeOfText(const std::array<Coded, N>& table, const QString& text)
{
    for (const Coded& c : table)
        if (text == QString::fromUtf16(c.text))
            return c.code;
    // Not 0, which is a real code in all three tables.
    return -1;
}

bool IsNone(const QString& text)
{
    return text.isEmpty() || text == NotSetText();
}

} // namespace

QString ConventionalWallKind()
{
    return QStringLiteral("Условная");
}

QString NotSetText()
{
    return QStringLiteral("Не задан");
}

QString StoredText(const QString& value)
{
    return value == QLatin1String("NULL") ? QString() : value;
}

QString FieldText(const engine::Recordset& records, const QString& field)
{
    return StoredText(records.GetFieldValueText(field));
}

QString WallKindText(int wallKindIndex)
{
    // Also keeps a negative index from reaching the cast below, where it would become a huge
    // position.
    if (wallKindIndex < 1 || wallKindIndex > 3)
        return {};
    return QString::fromUtf16(kKinds[static_cast<std::size_t>(wallKindIndex)].stored);
}

int WallKindIndexOf(const QString& stored)
{
    // Row 0 can be left out: its empty text would give 0, the same as no match.
    for (int i = 1; i <= 3; ++i)
        if (stored == QString::fromUtf16(kKinds[static_cast<std::size_t>(i)].stored))
            return i;
    return 0;
}

QStringList WallKindList()
{
    // The order is not that of WallKindIndex: position 1 holds "Капитальная", whose index is 2.
    // "Условная" has no index, so WallKindIndexOf gives 0 for it.
    return {NotSetText(), QStringLiteral("Капитальная"), QStringLiteral("Перегородка"),
            ConventionalWallKind(), QStringLiteral("Неполная")};
}

QString WallMaterialText(int wallMaterialIndex)
{
    if (wallMaterialIndex < 1 || wallMaterialIndex > 11)
        return {};
    return QString::fromUtf16(kMaterials[static_cast<std::size_t>(wallMaterialIndex)].stored);
}

int WallMaterialIndexOf(const QString& stored)
{
    for (int i = 1; i <= 11; ++i)
        if (stored == QString::fromUtf16(kMaterials[static_cast<std::size_t>(i)].stored))
            return i;
    return 0;
}

QString WallMaterialPanelName(int wallMaterialIndex)
{
    // Unlike in WallMaterialText, 0 is accepted, because row 0 carries the caption "Не задан".
    if (wallMaterialIndex < 0 || wallMaterialIndex > 11)
        return {};
    return QString::fromUtf16(kMaterials[static_cast<std::size_t>(wallMaterialIndex)].panel);
}

// Row 0 takes part, so "Не задан" becomes the empty text. A name outside the table comes back
// unchanged.
QString WallMaterialStoredText(const QString& panelName)
{
    for (const Material& m : kMaterials)
        if (panelName == QString::fromUtf16(m.panel))
            return QString::fromUtf16(m.stored);
    return panelName;
}

QStringList WallMaterialList()
{
    // The panel's order puts Металл and Ракушняк before Настраиваемый.
    static constexpr int order[] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 8, 11};
    QStringList list;
    // A list position is therefore not a WallMaterialIndex: counted from 0, position 8 shows index
    // 9 ("Металл") and position 10 shows index 8 ("Настраиваемый").
    for (int i : order)
        list << WallMaterialPanelName(i);
    return list;
}

int ThematicKindCode(const QString& kind)
{
    if (IsNone(kind))
        return kNoCode;
    for (const Kind& k : kKinds)
        if (k.thematic != kNoCode && kind == QString::fromUtf16(k.stored))
            return k.thematic;
    return kOtherCode;
}

// Expects the stored text, not the panel name: "Бетон+кирпич" gives 5, while "Шлакоблок" gives
// kOtherCode.
int ThematicMaterialCode(const QString& material)
{
    if (IsNone(material))
        return kNoCode;
    for (const Material& m : kMaterials)
        if (m.thematic != kNoCode && material == QString::fromUtf16(m.stored))
            return m.thematic;
    return kOtherCode;
}

QString DoorKindText(int doorKindIndex)
{
    return TextOfCode(kDoorKinds, doorKindIndex);
}

int DoorKindIndexOf(const QString& stored)
{
    return CodeOfText(kDoorKinds, stored);
}

QStringList DoorKindList()
{
    // Position 0 is "Распашная", whose code is 1, so a chosen position has to go through its text
    // and DoorKindIndexOf to become a code.
    return {QStringLiteral("Распашная"),  QStringLiteral("Стеклянная"),
            QStringLiteral("Проем"),      QStringLiteral("Герметичная"),
            QStringLiteral("Подъемная1"), QStringLiteral("Подъемная2")};
}

QString WindowKindText(int windowKindIndex)
{
    return TextOfCode(kWindowKinds, windowKindIndex);
}

int WindowKindIndexOf(const QString& stored)
{
    return CodeOfText(kWindowKinds, stored);
}

QStringList WindowKindList()
{
    return {QStringLiteral("Одинарное"), QStringLiteral("Двойное"), QStringLiteral("Проем"),
            QStringLiteral("Тонкое")};
}

QString OpeningKindText(int openingKindIndex)
{
    return TextOfCode(kOpeningKinds, openingKindIndex);
}

int OpeningKindIndexOf(const QString& stored)
{
    return CodeOfText(kOpeningKinds, stored);
}

QStringList OpeningKindList()
{
    QStringList list;
    // Taken straight from the table, so here the position equals the code, 0 to 3, as long as the
    // table stays in order without gaps.
    for (const Coded& c : kOpeningKinds)
        list << QString::fromUtf16(c.text);
    return list;
}

QString StairsKindText(project::ToolCode toolMode)
{
    switch (toolMode) {
    case project::kToolStairsFlight:
        return QString::fromLatin1(kStairSingle);
    case project::kToolStairsPlatform:
    // Both tools give the same text, so this text alone does not tell one from the other.
    case project::kToolStairsTurned:
        return QString::fromLatin1(kStairPlatform);
    default:
        return {};
    }
}

QString WallThicknessText(double thicknessCm)
{
    return common::FormatFloat(QStringLiteral("0"), thicknessCm);
}

engine::RecordsetPtr OpenAddRecordset(engine::Dataset& dataset)
{
    return dataset.Query(QStringLiteral("-1>0"));
}

qint64 AddRecord(engine::Recordset& records, const engine::Geometry& geometry,
                 const FieldValues& fields)
{
    if (!records.AddNew(geometry, true))
        return 0;
    for (const auto& [name, value] : fields) {
        // The first refused field drops the whole pending record, so a record with only some of
        // its fields is not stored.
        if (!records.SetFieldValue(name, value)) {
            records.CancelUpdate();
            return 0;
        }
    }
    if (!records.Update()) {
        records.CancelUpdate();
        return 0;
    }
    return records.GetID();
}

} // namespace walls
