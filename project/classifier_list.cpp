/*
 * Supplies the fixed Russian value lists, translates stored values into their texts and derives
 * the room lists offered to the user. MakeClassifierList fills a ClassifierList, and DictValue
 * finds a list in it through ByKey and treats an integer as a position there. Item order is
 * therefore data: inserting, removing or reordering items changes what stored numbers mean.
 * BuildRoomTemplates and RoomDefaultNames both start from the room names, but the first edits the
 * list it is given while the second works on copies. Sorting goes through one Russian collator.
 */
#include "project/classifier_list.h"

#include "common/text_routines.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace project {
namespace {

// Turns UTF-8 literals into a list in the given order, keeping duplicates and empty items, so the
// written order is the index order.
QStringList FromUtf8(std::initializer_list<const char*> items)
{
    QStringList list;
    list.reserve(static_cast<qsizetype>(items.size()));
    for (const char* item : items)
        list.append(QString::fromUtf8(item));
    return list;
}

// Positions carry meaning twice here: stored records index them, and BuildRoomTemplates gives the
// first nine names (0 to 8, "Жилая комната" to "Спальня") their own picture. "Котельная" stands at
// 25 and 52, so dropping the second one would move "Основное помещение-О" from 53 to 52. New names
// belong at the end.
QStringList RoomNames()
{
    // "Котельная" stands twice; the positions are stored in old projects.
    return FromUtf8({"Жилая комната",
                     "Комната",
                     "Кабинет",
                     "Гостинная",
                     "Гостевая",
                     "Детская",
                     "Игровая",
                     "Столовая",
                     "Спальня",
                     "Балкон",
                     "Бассейн",
                     "Бильярдная",
                     "Ванная",
                     "Встроенный шкаф",
                     "Веранда",
                     "Вестибюль",
                     "Галерея",
                     "Гараж",
                     "Гардеробная",
                     "Душ",
                     "Душевая",
                     "Зимний сад",
                     "Эркер",
                     "Кладовка",
                     "Коридор",
                     "Котельная",
                     "Кухня",
                     "Кухня-гостинная",
                     "Лоджия",
                     "Лестница",
                     "Лестничная клетка",
                     "Мастерская",
                     "Парная",
                     "Подвал",
                     "Подсобная",
                     "Помещение",
                     "Помоечная",
                     "Прачечная",
                     "Предбанник",
                     "Прихожая",
                     "Раздевалка",
                     "Санузел",
                     "Сауна",
                     "Совмещенный санузел",
                     "Спортзал",
                     "Тамбур",
                     "Терраса",
                     "Тех.помещение",
                     "Тренажерный зал",
                     "Туалет",
                     "Уборная",
                     "Холл",
                     "Котельная",
                     "Основное помещение-О"});
}

// The order written here is not the index order: MakeClassifierList sorts these names before
// anyone looks up a position. A new name, wherever it is added here, takes its alphabetical place
// and shifts the positions of the names that sort after it.
QStringList StructureNames()
{
    return FromUtf8({"Жилой дом",
                     "Садовый домик",
                     "Дачный домик",
                     "Тамбур",
                     "Эркер",
                     "Балкон",
                     "Лоджия",
                     "Терраса",
                     "Веранда",
                     "Антресоль",
                     "Мезонин",
                     "Эллинг",
                     "Крыльцо",
                     "Ступени",
                     "Лестница",
                     "Туалет",
                     "Уборная",
                     "Сауна",
                     "Колонка",
                     "Колодец",
                     "Выгребная яма",
                     "Сливная яма",
                     "Мощение",
                     "Замощение",
                     "Калитка",
                     "Ограждение",
                     "Ворота",
                     "Забор",
                     "Сарай",
                     "Летняя кухня",
                     "Навес",
                     "Пристройка",
                     "Гараж",
                     "Мастерская",
                     "Ангар",
                     "Погреб",
                     "Мансарда",
                     "Подвал",
                     "Бассейн",
                     "Надстройка",
                     "Подпорная стенка",
                     "Скважина",
                     "Теплица (врем.)",
                     "Приямок",
                     "Хлев",
                     "Шейка погреба",
                     "Сенник",
                     "Душ",
                     "Водоколонка",
                     "Дровятник",
                     "Емкость",
                     "Резервуар",
                     "Пандус",
                     "Вход в подвал",
                     "Строение",
                     "Склад",
                     "Полуподвал",
                     "Смотровая яма",
                     "Водомерный узел",
                     "Фундамент",
                     "Вентиляционная шахта",
                     "Котельная",
                     "Колодец очистительной системы и водопровода",
                     "Водопроводный колодец",
                     "Колонка питьевая",
                     "Приямок водопроводный",
                     "Баня",
                     "Вольер",
                     "Топочная",
                     "Колодец смотровой",
                     "Резервуар воды",
                     "Водопровод",
                     "Жилая пристройка",
                     "Шлагбаум",
                     "Сени"});
}

// The surveyors' names are Russian: sort them the Russian way on every machine.
QCollator RussianCollator()
{
    QCollator collator{QLocale(QLocale::Russian, QLocale::Russia)};
    // Names that differ only in case compare as equal, which is why the callers use a stable sort:
    // such names keep their earlier order.
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

} // namespace

// Walks a small table of key and member pointer pairs and returns the address of the matching
// member of this object, so the pointer is valid only as long as the object lives. A known key
// with an empty list still gives a non-null pointer, which DictValue treats differently from an
// unknown key.
const QStringList* ClassifierList::ByKey(const QString& key) const
{
    struct Entry {
        const char* key;
        const QStringList ClassifierList::*list;
    };
    // Two keys may share one list, as "landobj" and "landtype" do. The comparison is
    // case-sensitive, so "RoomName" finds nothing.
    static const Entry entries[] = {
        {"roomname", &ClassifierList::RoomNameList},
        {"roomtype", &ClassifierList::RoomTypeList},
        {"roomobj", &ClassifierList::InteriorNameList},
        {"houseobj", &ClassifierList::StructureNameList},
        {"landobj", &ClassifierList::LandTypeList},
        {"landtype", &ClassifierList::LandTypeList},
        {"walltype", &ClassifierList::WallKindList},
        {"laytype", &ClassifierList::LayingList},
        {"materialoporatype", &ClassifierList::PoleMaterialList},
        {"materialkabeltype", &ClassifierList::CableMaterialList},
        {"materialprovodtype", &ClassifierList::WireMaterialList},
        {"materialkronsteintype", &ClassifierList::BracketMaterialList},
        {"materialsvetilniktype", &ClassifierList::LampList},
        {"materialdorpokrytietype", &ClassifierList::PavingList},
    };
    for (const Entry& e : entries) {
        if (key == QLatin1String(e.key))
            return &(this->*e.list);
    }
    return nullptr;
}

// Calling this again on its own result gives the same order, because the sort first undoes the
// exchange and the exchange is then made anew.
void SortStructureNames(QStringList& names)
{
    const QCollator collator = RussianCollator();
    std::stable_sort(names.begin(), names.end(), [&](const QString& a, const QString& b) {
        return collator.compare(a, b) < 0;
    });
    // Collation puts "Жилая пристройка" directly before "Жилой дом", since "а" precedes "о" at the
    // first differing letter, and the swap reverses the pair. It exchanges with whatever name
    // follows, so a new name sorting between the two would take the place of "Жилой дом" in the
    // swap. A missing name (-1) or one at the very end leaves the list as sorted.
    const qsizetype i = names.indexOf(QString::fromUtf8("Жилая пристройка"));
    if (i >= 0 && i + 1 < names.size())
        names.swapItemsAt(i, i + 1);
}

ClassifierList MakeClassifierList()
{
    ClassifierList c;
    // The "-О" marker stays in at this point, because BuildRoomTemplates needs it to choose the
    // picture.
    c.RoomNameList = RoomNames();
    // "Холодная" at position 3 is also the text that DictValue gives for "Вспомогательная"; the
    // two spellings must stay in step.
    c.RoomTypeList = FromUtf8({"Жилая", "Основная", "Подсобная", "Холодная", "-Не учитывается"});
    c.StructureNameList = StructureNames();
    // Has to happen before the list is handed out: positions of houseobj values count in the
    // sorted order, not in that of StructureNames.
    SortStructureNames(c.StructureNameList);
    c.LandTypeList = FromUtf8({"Участок", "Зел.насаждения", "Грунт"});
    c.WallKindList = FromUtf8({"Не задан", "Капитальная", "Перегородка", "Условная", "Неполная"});
    c.WallMaterialList =
        FromUtf8({"Не задан", "Бетон", "Кирпич", "Камень", "Дерево", "Облицовка", "Шлакоблок",
                  "Железобетон", "Металл", "Ракушняк", "Настраиваемый", "Перегородка"});
    c.DoorKindList =
        FromUtf8({"Распашная", "Стеклянная", "Проем", "Герметичная", "Подъемная1", "Подъемная2"});
    c.WindowKindList = FromUtf8({"Одинарное", "Двойное", "Проем", "Тонкое"});
    c.OpeningKindList = FromUtf8({"Невидимый", "Арка", "Заложенный", "Ниша"});
    c.PurposeList =
        FromUtf8({"Жилое", "Торговое", "Производственное", "Складское", "Бытовое", "Транспортное",
                  "Административное", "Общественное питание", "Учебно-воспитательное",
                  "Научно-исследовательское", "Лечебно-оздоровительное", "Физкультурно-спортивное",
                  "Культурно-зрелищное", "Объекты связи", "Прочих"});
    c.UtilityList =
        FromUtf8({"Водопровод центральный", "Водопровод автономный", "Канализация центральная",
                  "Канализация автономная", "Отопление центральное", "Отопление автономное",
                  "Горячее водоснабжение центральное", "Горячее водоснабжение автономное",
                  "Газоснабжение центральное", "Газоснабжение автономное", "Электроснабжение",
                  "Другие элементы благоустройства"});
    c.LineKindList =
        FromUtf8({"ЛЭП", "Теплотрасса", "Водопровод", "Канализация", "Газопровод", "Линия связи"});
    c.LayingList = FromUtf8({"воздушное", "подземное"});
    c.PoleMaterialList =
        FromUtf8({"деревянные на деревянных приставках", "деревянные с ж/б приставками",
                  "железнобетонные", "троссовые подвесы", "эстакада"});
    c.WireMaterialList = FromUtf8({"медные", "алюминиевые", "сталеалюминиевые", "стальные"});
    c.BracketMaterialList = FromUtf8({"железнобетонные", "металлические"});
    c.LampList =
        FromUtf8({"светильники с лампами накаливания", "светильники с ртутными лампами",
                  "светильники со светодиодными лампами", "светильники с люминисцентными лампами",
                  "прожекторы", "плафон антивандальный"});
    c.PavingList = FromUtf8({"асфальтобетонные", "булыжные", "тротуары"});
    return c;
}

QString DictValue(const ClassifierList& lists, const QString& value, const QString& dictName)
{
    const QStringList* list = lists.ByKey(dictName);
    // The unknown name is tested first, so even plain text comes back empty for a dictionary that
    // ByKey does not know.
    if (!list)
        return {};
    // With walltype, "2" gives "Перегородка", while "5" gives an empty text because the list has
    // five items, 0 to 4.
    if (common::IsIntegerText(value)) {
        bool ok = false;
        // A number too large for int fails the conversion and ends as an empty text, like a
        // position outside the list.
        const int index = value.toInt(&ok);
        if (!ok || index < 0 || index >= list->size())
            return {};
        return list->at(index);
    }
    // This replacement applies to text values only; numbers have already returned above.
    if (dictName == QLatin1String("roomtype") && value == QString::fromUtf8("Вспомогательная"))
        return QString::fromUtf8("Холодная");
    return value;
}

// Meant to run once on a freshly filled list: it strips the markers it relies on, so a second run
// over the same list would give a formerly marked name picture 47 instead of 48. Items are changed
// in place and never removed, so stored positions stay valid.
std::vector<RoomTemplate> BuildRoomTemplates(QStringList& roomNames)
{
    std::vector<RoomTemplate> templates;
    for (qsizetype i = 0; i < roomNames.size(); ++i) {
        QString name = roomNames[i];
        // Skipped items make the templates shorter than the list, so a template's index need not
        // equal the room name's position.
        if (name.isEmpty())
            continue;
        const bool marked = name.contains(MainRoomMarker());
        if (marked) {
            name.remove(MainRoomMarker());
            roomNames[i] = name;
        }
        // Position wins over the marker: a marked name among the first nine still gets 46. With
        // the standard list, "Основное помещение-О" at 53 becomes "Основное помещение" with 48,
        // and "Балкон" at 9 gets 47.
        templates.push_back({name, i <= 8 ? 46 : (marked ? 48 : 47)});
    }
    // Added after the loop and not to roomNames, so the result has at least this item even for an
    // empty list.
    templates.push_back({QString::fromUtf8("-Не учитываемая площадь"), 49});
    return templates;
}

// The result is for choosing by text: after merging and sorting, its positions no longer match the
// stored indexes of RoomNameList.
QStringList RoomDefaultNames(const QStringList& roomNames)
{
    QStringList names;
    for (QString name : roomNames) {
        // The marker goes before the duplicate test, so a name with it and the same name without
        // it merge into one. The test itself is exact, including case. The 54 standard names
        // become 53, as "Котельная" is kept once.
        name.remove(MainRoomMarker());
        if (!names.contains(name))
            names.append(name);
    }
    const QCollator collator = RussianCollator();
    std::stable_sort(names.begin(), names.end(), [&](const QString& a, const QString& b) {
        return collator.compare(a, b) < 0;
    });
    return names;
}

} // namespace project
