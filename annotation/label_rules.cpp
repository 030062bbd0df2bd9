/*
 * Turns label templates into label texts and decides what a new label looks like, working on plain
 * values, so no map or open record is needed. A template is text with names in braces;
 * ExpandLabelTemplate walks kPlaceholders in table order and fills in the names that belong to the
 * object's kind through the reader it is given. LabelPlacement packs and unpacks the stored
 * placement through ToText and Parse. For the map tool, MapLabelFlagsFor derives flags from an
 * object's letter and name, and MapLabelFor takes such flags with a row caption to choose
 * template, leader, separator and slant.
 */
#include "annotation/label_rules.h"

#include "common/number_text.h"
#include "common/text_routines.h"

#include <cmath>

namespace annotation {

namespace {

// The literals passed here hold Cyrillic text and "№", so they must be read as UTF-8; read as
// Latin-1 they would not match a template.
QString U(const char* s)
{
    return QString::fromUtf8(s);
}

// How a placeholder reads its value.
enum class Read { Field, Number, FloorOne, Flat };

// One table row ties a name to the kinds that may use it and to the source of its value. The same
// name can lead to different fields: {Название} reads room_name for "room_" but obj_name for
// "house".
struct Placeholder {
    const char* kinds; // kinds joined by "|"
    const char* name;
    // Null for FloorOne, which writes "1" without calling the reader; the other ways of reading
    // hand this name to the reader.
    const char* field;
    Read read = Read::Field;
};

// In the order the replacement runs.
constexpr Placeholder kPlaceholders[] = {
    {"room_", "{№ комнаты}", "room_number", Read::Number},
    {"room_", "{Название}", "room_name"},
    {"room_", "{Тип}", "square_type"},
    {"room_", "{Коэф-нт площ.}", "square_coof"},
    {"room_", "{Высота}", "height"},
    {"room_", "{Высота здания}", "deeping"},
    {"room_", "{Литер}", "letter"},
    {"room_", "{Секция}", "section"},
    {"room_", "{Расчетн.площ.}", "area_user"},
    {"room_", "{Расчетн.площадь}", "area_user"},
    {"room_", "{Площадь}", "area_user"},
    {"room_", "{Формула площ.}", "area_calc"},
    {"room_", "{Формула}", "area_calc"},
    {"room_", "{Расчетн.периметр}", "perimeter"},
    {"room_", "{№ этажа}", nullptr, Read::FloorOne},
    {"room_", "{Квартира}", "flat", Read::Flat},
    {"room", "{Название}", "obj_name"},
    {"house", "{Название}", "obj_name"},
    {"house", "{№ Литера}", "letter"},
    {"house", "{Литер}", "letter"},
    {"house", "{Высота}", "height"},
    {"house", "{Объем}", "volume"},
    {"house", "{Этажей}", "floor"},
    {"house", "{Расчетн.площ.}", "area_user"},
    {"house", "{Площадь}", "area_user"},
    {"house", "{Формула площ.}", "area_calc"},
    {"house", "{Формула}", "area_calc"},
    {"house", "{Площ.застройки}", "area_calc2"},
    {"house", "{ИнвN}", "field5"},
    {"house", "{ЛитерПлана}", "field8"},
    {"house", "{Комментарий}", "field9"},
    {"line|line-el", "{Название}", "obj_name"},
    {"line|line-el", "{Литер}", "letter"},
    {"line|line-el", "{Площадь}", "area_user"},
    {"line|line-el", "{Протяженность}", "area_user"},
    {"line|line-el", "{Комментарий}", "field9"},
    {"land", "{По экспликации}", "obj_name"},
    {"land", "{Угодье}", "land_type"},
    {"land", "{Расчетн.площ.}", "area_user"},
    {"land", "{Площадь}", "area_user"},
    {"land", "{Формула площ.}", "area_calc"},
    {"land", "{Формула}", "area_calc"},
    {"wall_", "{Толщина}", "perimeter2"},
};

// Compares whole pieces between the "|" signs, so kind "room" does not pick up the rows of
// "room_", while "line" does match "line|line-el". An empty kind matches nothing.
bool OfKind(const char* kinds, const QString& kind)
{
    return !kind.isEmpty() && QString::fromLatin1(kinds).split(QLatin1Char('|')).contains(kind);
}

QString LinearTemplate()
{
    return U("Лит \"{Литер}\" L={Протяженность}");
}

bool IsLinear(const QString& kind)
{
    return kind == QLatin1String("line") || kind == QLatin1String("line-el");
}

} // namespace

// Accepts a comma as the decimal sign: "12,5" is read as 12.5. The change is made on a copy, so
// the stored text keeps its form.
std::optional<double> ReadLabelNumber(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return common::TryStrToFloat(t);
}

LabelPlacement LabelPlacement::Parse(const QString& text)
{
    LabelPlacement p;
    const QStringList items = text.split(QLatin1Char(';'));
    // Stops at eight items or at the end of the text, whichever comes first: "1;0;12.5" fills
    // three items and leaves five empty, and a ninth item is dropped.
    for (int i = 0; i < 8 && i < items.size(); ++i)
        p.Items.at(static_cast<std::size_t>(i)) = items.at(i);
    return p;
}

LabelPlacement LabelPlacement::Make(bool leader, const QString& kind, double lx, double ly,
                                    double ox, double oy, const QString& anchor,
                                    const QString& layout)
{
    LabelPlacement p;
    // The order here is what Item(1) to Item(8) rely on. A leader of kind "0" from (1.5, 2) to (3,
    // 4) with anchor "2" and layout "1" becomes "1;0;1.5;2;3;4;2;1".
    p.Items = {leader ? QStringLiteral("1") : QStringLiteral("0"),
               kind,
               common::FloatToStr(lx),
               common::FloatToStr(ly),
               common::FloatToStr(ox),
               common::FloatToStr(oy),
               anchor,
               layout};
    return p;
}

QString LabelPlacement::ToText() const
{
    QStringList items;
    for (const QString& i : Items)
        items << i;
    // Empty items still get their ";", so Parse finds each item at its old position.
    return items.join(QLatin1Char(';'));
}

int LabelPlacement::LeaderKind() const
{
    const std::optional<double> v = Number(2);
    return v ? static_cast<int>(std::lround(*v)) : 0;
}

std::optional<double> LabelPlacement::Number(int i) const
{
    return ReadLabelNumber(Item(i));
}

QString ExpandLabelTemplate(const QString& kind, const FieldReader& field,
                            const QString& labelTemplate)
{
    QString result = labelTemplate;
    // Each pass works on the text left by the one before, so the table order shows in the result
    // when a value itself contains a name from a later row: that name is then replaced too.
    for (const Placeholder& p : kPlaceholders) {
        if (!OfKind(p.kinds, kind))
            continue;
        const QString name = U(p.name);
        // Asked before the reader is called, so fields the template does not mention are not
        // fetched.
        if (!result.contains(name, Qt::CaseInsensitive))
            continue;
        QString value;
        switch (p.read) {
        case Read::Field:
            value = field(p.field);
            break;
        case Read::Number:
            value = common::StripLeadingZeros(field(p.field));
            break;
        case Read::FloorOne:
            value = QStringLiteral("1");
            break;
        case Read::Flat:
            value = field(p.field);
            // A room without a flat counts as flat 1: with flat "NULL" and room number 5,
            // "{Квартира}-{№ комнаты}" becomes "1-5".
            if (value.isEmpty() || value == QLatin1String("0") || value == QLatin1String("NULL"))
                value = QStringLiteral("1");
            break;
        }
        result = common::ReplaceText(result, name, value);
    }
    return result;
}

// Only "room_" looks at roomWithFlat. A kind without a branch here, such as "wall_", gets two
// empty templates.
std::array<QString, 2> LabelDefaultTemplates(const QString& kind, bool roomWithFlat)
{
    if (kind == QLatin1String("room_"))
        return {roomWithFlat ? U("{Квартира}-{№ комнаты}") : U("{№ комнаты}"), U("{Площадь}")};
    if (kind == QLatin1String("room"))
        return {U("{Название}"), QString()};
    if (kind == QLatin1String("house"))
        return {U("{Литер}"), U("{Высота}")};
    if (IsLinear(kind))
        return {LinearTemplate(), QString()};
    if (kind == QLatin1String("land"))
        return {U("{Угодье}"), QString()};
    return {};
}

// The names come without braces, and each one is also a kPlaceholders name of that kind. Keep the
// two in step: a name offered here but absent from the table would stay in the label as typed.
QStringList LabelPlaceholderNames(const QString& kind)
{
    QStringList names;
    const auto add = [&names](std::initializer_list<const char*> list) {
        for (const char* n : list)
            names << U(n);
    };
    if (kind == QLatin1String("room_"))
        add({"Литер", "Квартира", "№ комнаты", "Название", "Тип", "Площадь", "Формула", "Высота",
             "Коэф-нт площ.", "№ этажа"});
    else if (kind == QLatin1String("room"))
        add({"Название"});
    else if (kind == QLatin1String("house"))
        add({"Название", "Литер", "Высота", "Объем", "Этажей", "Площадь", "Формула",
             "Площ.застройки", "ИнвN", "ЛитерПлана", "Комментарий"});
    else if (IsLinear(kind))
        add({"Название", "Литер", "Протяженность"});
    else if (kind == QLatin1String("land"))
        add({"Угодье", "Площадь", "Формула"});
    else if (kind == QLatin1String("wall_"))
        add({"Толщина"});
    return names;
}

std::array<QString, 2> SplitLabelTemplate(const QString& labelTemplate)
{
    const QStringList pieces = labelTemplate.split(QLatin1Char(kCarriageReturn));
    // value() gives an empty text for a missing piece, so a template without a carriage return has
    // an empty second line. "A\rB\rC" gives "A" and "B".
    return {pieces.value(0), pieces.value(1)};
}

// "addkv" turns "к. {№ комнаты}" into "к. {Квартира}-{№ комнаты}" and "delkv" turns it back.
// Asking for a form the template already has returns nothing, so the caller can skip the write.
// The match respects case, unlike the expansion.
std::optional<QString> ChangeRoomTemplate(const QString& firstTemplate, const QString& op)
{
    const QString number = U("{№ комнаты}");
    const QString flat = U("{Квартира}-");
    if (!firstTemplate.contains(number))
        return std::nullopt;
    QString t = firstTemplate;
    if (op == QLatin1String("addkv")) {
        if (t.contains(flat))
            return std::nullopt;
        // Only the flat goes in front of the number; the rest of the template stays.
        t.replace(number, flat + number);
        return t;
    }
    if (op == QLatin1String("delkv")) {
        if (!t.contains(flat))
            return std::nullopt;
        t.remove(flat);
        return t;
    }
    return std::nullopt;
}

MapLabelFlags MapLabelFlagsFor(const QString& letter, const QString& objectName)
{
    // The names below start with a capital, so a record named "забор" has to be capitalized before
    // it can match "Забор".
    const QString n = common::CapitalizeFirst(objectName);
    const QString c = letter.left(1);
    MapLabelFlags f;
    if (n == U("Мощение") || n == U("Замощение"))
        return f;
    // A letter that does not start with "№", an empty one included, gives no leader flag. Height
    // is added unless the name is in the list or contains "Вход " with its trailing space.
    if (c != U("№")) {
        static const char* const noHeight[] = {"Балкон",  "Крыльцо", "Лестница",
                                               "Приямок", "Лоджия",  "Пандус"};
        bool height = !n.contains(U("Вход "));
        for (const char* x : noHeight)
            height = height && n != U(x);
        f.PlusHeight = height ? QStringLiteral("1") : QString();
        return f;
    }
    // Letters starting with "№" get a leader, and height only for these three names: "№3" with
    // "забор" sets both flags, "№3" with another name the leader alone.
    f.PlusLeader = QStringLiteral("1");
    if (n == U("Ворота") || n == U("Забор") || n == U("Подпорная стенка"))
        f.PlusHeight = QStringLiteral("1");
    return f;
}

// Captions without a branch of their own are used as the placeholder name, so "Площадь" gives
// "{Площадь}". The flags count only for the two letter captions.
MapLabelChoice MapLabelFor(const QString& caption, const QString& plusHeight,
                           const QString& plusLeader, const QString& letter, bool linear,
                           bool roomWithFlat)
{
    const QString cr = QString(QLatin1Char(kCarriageReturn));
    const bool letterRow = caption == U("Литер") || caption == U("Литер плана");
    MapLabelChoice c;
    if (caption == U("Высота"))
        c.Template = U("h={Высота}");
    else if (caption == U("Коэф-нт площ."))
        c.Template = U("(коэф={Коэф-нт площ.})");
    else if (caption == U("№ комнаты"))
        c.Template =
            (roomWithFlat ? U("{Квартира}-") : QString()) + U("{№ комнаты}") + cr + U("{Площадь}");
    else if (caption == U("Литера здания"))
        c.Template = U("Лит \"{Литер}\"") + cr + U("H={Высота здания}");
    else if (caption == U("ИнвN"))
        c.Template = U("инвN:{ИнвN}");
    else if (caption == U("Литер"))
        c.Template = U("{Литер}");
    else if (caption == U("Литер плана"))
        c.Template = U("{ЛитерПлана}");
    else
        c.Template = QLatin1Char('{') + caption + QLatin1Char('}');
    // The height goes on a second line, with a small h for "№" letters: "№3" gives
    // "{Литер}\rh={Высота}", "А" gives "{Литер}\rH={Высота}".
    if (letterRow && plusHeight == QLatin1String("1"))
        c.Template += cr + (letter.startsWith(U("№")) ? U("h=") : U("H=")) + U("{Высота}");
    // Comes after the height step because it replaces the whole template: a linear object shows
    // its length and no height line.
    if (caption == U("Литер") && linear)
        c.Template = LinearTemplate();

    static const char* const noLeader[] = {"Высота", "Коэф-нт площ.", "№ комнаты", "ИнвN",
                                           "Комментарий"};
    if (letterRow) {
        c.Leader = plusLeader == QLatin1String("1");
    } else {
        // Outside the letter rows a leader is the default, and the listed captions switch it off.
        c.Leader = true;
        for (const char* x : noLeader)
            c.Leader = c.Leader && caption != U(x);
    }
    c.Separator = caption != U("Высота") && caption != U("Коэф-нт площ.");
    c.Italic = caption == U("ИнвN");
    return c;
}

double TextSizeToMapUnits(double points, double viewScale)
{
    // Keeps a zero scale out of the division below; the caller gets height 0.
    if (viewScale <= 0)
        return 0.0;
    // 10 points at view scale 0.01 give 35 / 100 = 0.35 map units.
    return common::RoundHalfEven(points * 3.5, 0) / (viewScale * 10000.0);
}

int TextSizeToFixedHeight(double points)
{
    // Halves go to the even number: 9 points make 31.5 and give 32, 11 points make 38.5 and give
    // 38. MapUnitsToTextSize brings both back to 9 and 11.
    return static_cast<int>(common::RoundHalfEven(points * 3.5, 0));
}

// Reverses the two functions above. A fixed text uses fixedHeight alone; otherwise mapHeight and
// viewScale count, so 0.35 at scale 0.01 gives 10 points.
int MapUnitsToTextSize(bool fixed, int fixedHeight, double mapHeight, double viewScale)
{
    if (fixed)
        return static_cast<int>(common::RoundHalfEven(fixedHeight / 3.5, 0));
    return static_cast<int>(common::RoundHalfEven(mapHeight * viewScale * 10000.0 / 3.5, 0));
}

} // namespace annotation
