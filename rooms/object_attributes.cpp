/*
 * Answers what the information panel and the materials grid show for a record, using constant
 * tables of rows, captions and value lists. Two vocabularies run through it: AttributeSet and
 * KindCaption take kind keys such as "wall_", while the other kind-dependent functions take the
 * Russian caption, and KindCaption leads from the first to the second. Tables are function-local
 * statics built on first use and returned by reference, so callers may keep those references.
 * Pointers into a ClassifierList are good only as long as the caller's list object lives. Nothing
 * here changes after it is built, so calls may come in any order.
 */
#include "rooms/object_attributes.h"

#include "engine/geometry.h"
#include "project/classifier_list.h"

#include <map>

namespace rooms {

namespace {

// Captions are Cyrillic literals, so they must be decoded as UTF-8; Latin-1 decoding would garble
// them and every caption comparison below would fail. The field keys are plain ASCII and go
// through the Latin-1 functions instead.
QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// Copies the literal pairs into owned strings in the order given. That order is the order of the
// grid, so moving a pair moves a row on screen.
std::vector<AttributeRow> Rows(std::initializer_list<std::pair<const char*, const char*>> rows)
{
    std::vector<AttributeRow> out;
    for (const auto& [key, caption] : rows)
        out.push_back({QString::fromLatin1(key), U(caption)});
    return out;
}

// Functions that return a row set by reference need an object that outlives the call, so they
// share this static for the "no rows" case.
const std::vector<AttributeRow>& Empty()
{
    static const std::vector<AttributeRow> none;
    return none;
}

// At most one of type and level is filled in an entry. KindAcceptsGeometry relies on this: it
// tests type first and looks at level only when type is empty. The first entry has neither and
// stands for an undefined kind.
struct KindEntry {
    const char* key;
    const char* caption;
    const char* type;
    const char* level;
};

// The kinds a record can be given, in the order of the kind box.
constexpr KindEntry kKinds[] = {
    {"", "(Не определен)", "", ""},       {"wall_", "Стена", "wall", ""},
    {"column_", "Колонна", "column", ""}, {"empty_", "Проем", "empty", ""},
    {"window_", "Окно", "window", ""},    {"door_", "Дверь", "door", ""},
    {"room", "Интерьер", "", "room"},     {"house", "Сооружение", "", "house"},
    {"line", "Линейный", "", "line"},     {"line-el", "Линейный - лэп", "", "line-el"},
    {"land", "Угодие", "", "land"},
};

} // namespace

// The list is generated from kKinds, so index n in the kind box is entry n of the table: 0 is "(Не
// определен)", 1 is "Стена". A new kind added to the table appears in the box without a change
// here.
const QStringList& ObjectKindCaptions()
{
    static const QStringList captions = [] {
        QStringList list;
        for (const KindEntry& k : kKinds)
            list << U(k.caption);
        return list;
    }();
    return captions;
}

// Looks in the table first, then tries three keys that have a caption but no place in the kind
// box. The trailing underscore matters: "room" gives "Интерьер" and "room_" gives "Комната".
QString KindCaption(const QString& kindKey)
{
    for (const KindEntry& k : kKinds)
        if (kindKey == QLatin1String(k.key))
            return U(k.caption);
    if (kindKey == QLatin1String("room_"))
        return U("Комната");
    if (kindKey == QLatin1String("cosmetic_"))
        return U("Косметика");
    if (kindKey == QLatin1String("label"))
        return U("Подпись");
    return {};
}

// The reverse step by exact caption. "Стена" gives type "wall" with an empty level, "Сооружение"
// an empty type with level "house". "Комната", "Косметика" and "Подпись" come back with both
// fields empty, because they are not in kKinds.
KindFields KindFieldsOfCaption(const QString& caption)
{
    for (const KindEntry& k : kKinds)
        if (caption == U(k.caption))
            return {QString::fromLatin1(k.type), QString::fromLatin1(k.level)};
    return {};
}

// Turns the caption into type or level and picks the rule from that. Walls may be lines as well as
// areas, columns may not be lines, and the remaining type kinds (openings, windows, doors) also
// take compounds.
bool KindAcceptsGeometry(const QString& caption, int type)
{
    const KindFields kind = KindFieldsOfCaption(caption);
    if (kind.Type == QLatin1String("wall"))
        return type == engine::kGeoRegion || type == engine::kGeoLine || type == engine::kGeoRect;
    if (kind.Type == QLatin1String("column"))
        return type == engine::kGeoRegion || type == engine::kGeoRect;
    if (!kind.Type.isEmpty())
        return type == engine::kGeoRegion || type == engine::kGeoLine ||
               type == engine::kGeoCompound || type == engine::kGeoRect;
    // The level kinds share one list of accepted geometry codes, whichever level it is. For
    // "Угодие" a geometry type of 5 is found and accepted, while 4 runs through the loop and is
    // refused.
    if (!kind.Level.isEmpty()) {
        static const int levelTypes[] = {1000, 3,  5,  11, 12, 13, 15, 19,
                                         20,   21, 23, 24, 25, 27, 28};
        for (int t : levelTypes)
            if (t == type)
                return true;
        return false;
    }
    // Reached when the caption gave neither type nor level, as with "(Не определен)" or text
    // outside the table. Such a record is not restricted in its geometry.
    return true;
}

// A key gets its meaning from the kind: field1 is "Материал" for a wall but "Год постр." for a
// house, and area_user is an area for a house but a length for a line. Code that handles a row
// must therefore look at the kind along with the key wherever the meanings differ.
const std::vector<AttributeRow>& AttributeSet(const QString& kindKey)
{
    static const std::map<QString, std::vector<AttributeRow>> sets = {
        {QStringLiteral("wall_"),
         Rows({{"obj_name", "Тип"}, {"field1", "Материал"}, {"perimeter2", "Толщина"}})},
        {QStringLiteral("column_"), Rows({{"obj_name", "Тип"}, {"field1", "Материал"}})},
        {QStringLiteral("door_"), Rows({{"obj_name", "Тип"}, {"field1", "Материал"}})},
        {QStringLiteral("window_"), Rows({{"obj_name", "Тип"}, {"field1", "Материал"}})},
        {QStringLiteral("empty_"), Rows({{"obj_name", "Тип"}, {"field1", "Материал"}})},
        {QStringLiteral("room"), Rows({{"obj_name", "Тип"}})},
        {QStringLiteral("house"), Rows({{"obj_name", "Название"},
                                        {"letter", "Литер"},
                                        {"parent_letter", "Главная Литер"},
                                        {"height", "Высота"},
                                        {"volume", "Объем"},
                                        {"floor", "Этажей"},
                                        {"area_user", "Площадь"},
                                        {"perimeter", "Периметр"},
                                        {"area_calc", "Формула площ."},
                                        {"area_calc2", "Площ.застройки"},
                                        {"field1", "Год постр."},
                                        {"field2", "%износа"},
                                        {"field3", "Назнач.соор."},
                                        {"field4", "Факт.испол."},
                                        {"field5", "ИнвN"},
                                        {"field6", "Баланс.стоим."},
                                        {"field7", "Инвент.стоим."},
                                        {"field9", "Комментарий"},
                                        {"noreport", "В ведомостях"},
                                        {"classid", "Сортировка (01-99)"}})},
        {QStringLiteral("line"), Rows({{"obj_name", "Название"},
                                       {"letter", "Литер"},
                                       {"area_user", "Протяженость м"},
                                       {"land_type", "Пролегание"},
                                       {"field1", "Год постр."},
                                       {"field2", "%износа"},
                                       {"field3", "Назнач.соор."},
                                       {"field4", "Факт.испол."},
                                       {"field5", "Инв.номер"},
                                       {"field6", "Баланс.стоим."},
                                       {"field7", "Инвент.стоим."},
                                       {"field9", "Комментарий"},
                                       {"noreport", "В ведомостях"}})},
        {QStringLiteral("land"),
         Rows({{"land_type", "Угодье"}, {"area_user", "Площадь"}, {"area_calc", "Формула площ."}})},
        {QStringLiteral("comm"), Rows({{"obj_name", "Тип"},
                                       {"letter", "Литер"},
                                       {"area_user", "Площадь"},
                                       {"field1", "Год постр."},
                                       {"field2", "%износа"}})},
        {QStringLiteral("room_"), Rows({{"letter", "Литера здания"},
                                        {"deeping", "Высота здания"},
                                        {"flat", "№ помещ./кв."},
                                        {"room_number", "№ комнаты"},
                                        {"room_name", "Название"},
                                        {"square_type", "Тип"},
                                        {"area_user", "Площадь"},
                                        {"area_calc", "Формула площ."},
                                        {"height", "Высота"},
                                        {"selfbuilding", "Самов.площ."},
                                        {"square_coof", "Коэф-нт площ."},
                                        {"kvtype", "Тип нежил.помещ."}})},
    };
    // Power lines have no set of their own here and borrow the rows of "line". AmenityRows does
    // tell the two apart.
    const QString key = kindKey == QLatin1String("line-el") ? QStringLiteral("line") : kindKey;
    const auto it = sets.find(key);
    // A key without a set, such as "label", "cosmetic_" or the empty key, gives the shared empty
    // vector, so callers can loop over the result without a check.
    return it == sets.end() ? Empty() : it->second;
}

// Three outcomes must be kept apart: a filled list, a pointer to an empty list (a drop-down with
// nothing to pick) and nullptr (no drop-down at all). The first four keys are answered without
// looking at the kind; obj_name, land_type and field1 depend on it.
const QStringList* InfoValueList(const QString& key, const QString& kind,
                                 const project::ClassifierList& lists)
{
    static const QStringList yesNo = {U("Да"), U("Нет")};
    static const QStringList powerLine = {U("ЛЭП")};
    static const QStringList none;
    if (key == QLatin1String("room_name"))
        return &lists.RoomNameList;
    if (key == QLatin1String("square_type"))
        return &lists.RoomTypeList;
    if (key == QLatin1String("kvtype"))
        return &lists.PurposeList;
    if (key == QLatin1String("noreport"))
        return &yesNo;
    if (key == QLatin1String("obj_name")) {
        if (kind == U("Стена") || kind == U("Колонна"))
            return &lists.WallKindList;
        if (kind == U("Дверь"))
            return &lists.DoorKindList;
        if (kind == U("Окно"))
            return &lists.WindowKindList;
        if (kind == U("Проем"))
            return &lists.OpeningKindList;
        if (kind == U("Интерьер"))
            return &lists.InteriorNameList;
        if (kind == U("Сооружение"))
            return &lists.StructureNameList;
        if (kind == U("Угодие"))
            return &lists.LandTypeList;
        if (kind == U("Линейный"))
            return &lists.LineKindList;
        if (kind == U("Линейный - лэп"))
            return &powerLine;
        // A blank kind is not the same as "(Не определен)": the blank one gets the empty
        // drop-down, the other falls through to nullptr.
        if (kind.isEmpty())
            return &none;
        return nullptr;
    }
    // Both a land parcel and a line have a land_type row, but for a line it means how it is laid,
    // hence the separate list.
    if (key == QLatin1String("land_type")) {
        if (kind == U("Угодие"))
            return &lists.LandTypeList;
        if (kind == U("Линейный") || kind == U("Линейный - лэп"))
            return &lists.LayingList;
        return nullptr;
    }
    // The kind test is needed because field1 is the year of construction for houses and lines.
    // Columns, doors, windows and openings also show field1 as "Материал", yet get no list.
    if (key == QLatin1String("field1") && kind == U("Стена"))
        return &lists.WallMaterialList;
    return nullptr;
}

// Decided by key alone. As a line keeps its length in area_user, that row offers the editor too.
bool OffersFormulaEditor(const QString& key)
{
    static const QStringList keys = {QStringLiteral("area_calc"), QStringLiteral("area_user"),
                                     QStringLiteral("volume"), QStringLiteral("perimeter"),
                                     QStringLiteral("area_calc2")};
    return keys.contains(key);
}

// The kind chooses which keys count. For example, field5 can be labelled for a house but not for a
// line, though both have that row, and a wall can label only its thickness. Doors, windows,
// columns and openings always get false.
bool OffersLabelOnMap(const QString& key, const QString& kind)
{
    static const QStringList objectKeys = {
        QStringLiteral("height"),      QStringLiteral("letter"),      QStringLiteral("land_type"),
        QStringLiteral("room_number"), QStringLiteral("square_coof"), QStringLiteral("area_calc"),
        QStringLiteral("field5"),      QStringLiteral("field8"),      QStringLiteral("field9")};
    static const QStringList lineKeys = {QStringLiteral("letter"), QStringLiteral("area_calc"),
                                         QStringLiteral("field9")};
    if (kind == U("Интерьер") || kind == U("Сооружение") || kind == U("Угодие") ||
        kind == U("Комната"))
        return objectKeys.contains(key);
    if (kind == U("Линейный") || kind == U("Линейный - лэп"))
        return lineKeys.contains(key);
    if (kind == U("Стена"))
        return key == QLatin1String("perimeter2");
    return false;
}

// Lines have a letter row as well, but only "Сооружение" gets the button.
bool OffersNextLetter(const QString& key, const QString& kind)
{
    return key == QLatin1String("letter") && kind == U("Сооружение");
}

// Compares the displayed caption, not the key, so these texts must match those in AttributeSet
// character for character. "ИнвN" is the house's field5; the line's field5 reads "Инв.номер" and
// does not match. Rewording a caption there without changing it here makes this return false.
bool LabelWithoutMenu(const QString& caption)
{
    static const QStringList captions = {U("Высота"), U("Коэф-нт площ."), U("№ комнаты"),
                                         U("ИнвN"),   U("Комментарий"),   U("Толщина")};
    return captions.contains(caption);
}

// Reuses key names from AttributeSet with other meanings: field2 is "%износа" there and a voltage
// or pressure here. A key can be read only together with the grid it came from.
const std::vector<AttributeRow>& AmenityRows(const QString& kind)
{
    static const std::vector<AttributeRow> structure =
        Rows({{"elektr", "Электроснабжение (кв.м.)"},
              {"vodopr", "Водопровод центр. (кв.м.)"},
              {"vodopr2", "Водопровод авто. (кв.м.)"},
              {"kanal", "Канализация центр. (кв.м.)"},
              {"kanal2", "Канализация авто. (кв.м.)"},
              {"otopl", "Отопление центр. (кв.м.)"},
              {"otopl2", "Отопление груп.котел. (кв.м.)"},
              {"otopl3", "Отопление собс.котел. (кв.м.)"},
              {"otopl4", "Отопление агв (кв.м.)"},
              {"otopl5", "Отопление другое (кв.м.)"},
              {"gor", "Горячее водоснабжение центр."},
              {"gor2", "Горячее водоснабжение авто."},
              {"gaz", "Газоснабжение центр. (кв.м.)"},
              {"gaz2", "Газоснабжение авто. (кв.м.)"},
              {"ventil", "Вентиляция (кв.м.)"},
              {"telefon", "Телефон (кв.м.)"},
              {"lifty", "Лифты (шт)"},
              {"other", "Другие элементы благоустройства"},
              {"steny", "Стены/материал"},
              {"fundament", "Фундамент"}});
    static const std::vector<AttributeRow> line = Rows({{"steny", "Материал/диаметр"},
                                                        {"field2", "Напряжение кВ/давление ат."},
                                                        {"field20", "№ учетного уч."},
                                                        {"field3", "Начало учетного уч."},
                                                        {"field4", "Конец учетного уч."},
                                                        {"field5", "Опоры/колодцы, материал"},
                                                        {"field6", "Опоры/колодцы, шт"},
                                                        {"field7", "Марка кабеля"},
                                                        {"field8", "Глубина залегания, м"}});
    // Starts with the same nine keys as the set for ordinary lines, some captioned differently,
    // and goes on with field9 to field17. Rows follow this order and not the field numbers, which
    // is why field20 stands between field2 and field3.
    static const std::vector<AttributeRow> powerLine =
        Rows({{"steny", "Основной материал"},
              {"field2", "Напряжение, кВ"},
              {"field20", "№ учетного уч."},
              {"field3", "Начало учетного уч."},
              {"field4", "Конец учетного уч."},
              {"field5", "Опоры, материал"},
              {"field6", "Опоры, шт"},
              {"field7", "Кабели, марка"},
              {"field8", "Глубина залегания, м"},
              {"field9", "Кабели, м"},
              {"field10", "Провода, материал"},
              {"field11", "Провода, м"},
              {"field12", "Кронштейны, материал"},
              {"field13", "Кронштейны, шт"},
              {"field14", "Светильники, материал"},
              {"field15", "Светильники, шт"},
              {"field16", "Дорожное покрытие, вид"},
              {"field17", "Дорожное покрытие, кв.м"}});
    if (kind == U("Сооружение"))
        return structure;
    if (kind == U("Линейный"))
        return line;
    if (kind == U("Линейный - лэп"))
        return powerLine;
    return Empty();
}

// Only rows that name a material, brand or surface have a list. Their neighbours for quantities,
// such as field6 or field11, leave the pointer null.
const QStringList* MaterialValueList(const QString& key, const QString& kind,
                                     const project::ClassifierList& lists)
{
    if (kind != U("Линейный - лэп"))
        return nullptr;
    const QStringList* list = nullptr;
    if (key == QLatin1String("field5"))
        list = &lists.PoleMaterialList;
    else if (key == QLatin1String("field7"))
        list = &lists.CableMaterialList;
    else if (key == QLatin1String("field10"))
        list = &lists.WireMaterialList;
    else if (key == QLatin1String("field12"))
        list = &lists.BracketMaterialList;
    else if (key == QLatin1String("field14"))
        list = &lists.LampList;
    else if (key == QLatin1String("field16"))
        list = &lists.PavingList;
    // An empty classifier counts as no list, so the row gets no drop-down. InfoValueList differs
    // here: it can hand out an empty list.
    return list && !list->isEmpty() ? list : nullptr;
}

// Exact match on two names; other text passes through unchanged. WallMaterialStored holds the same
// two pairs reversed, so a pair changed in one must be changed in the other: "Бетон+металл" is
// shown as "Железобетон" and goes back to "Бетон+металл" on saving.
QString WallMaterialShown(const QString& stored)
{
    if (stored == U("Бетон+кирпич"))
        return U("Шлакоблок");
    if (stored == U("Бетон+металл"))
        return U("Железобетон");
    return stored;
}

QString WallMaterialStored(const QString& shown)
{
    if (shown == U("Шлакоблок"))
        return U("Бетон+кирпич");
    if (shown == U("Железобетон"))
        return U("Бетон+металл");
    return shown;
}

// Maps three Ukrainian spellings to the Russian ones and leaves other text alone. Unlike the wall
// materials, this mapping goes one way.
QString SquareTypeShown(const QString& text)
{
    if (text == U("Допоміжна"))
        return U("Подсобная");
    if (text == U("Основна"))
        return U("Основная");
    if (text == U("Житлова"))
        return U("Жилая");
    return text;
}

} // namespace rooms
