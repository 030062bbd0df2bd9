#pragma once

// The project texts that print templates show, and the parameter refresh that writes them into
// a layout's text elements: by parameter mark (the text element's name) and by placeholder
// words inside any text.

#include <QString>

#include <array>

namespace engine {
class LayoutDocument;
} // namespace engine

namespace output {

struct PrintParameters {
    QString ScaleText;
    QString Litera;
    QString Kvartira;
    QString DateInv;
    double PlanCenterX = 0.0;
    double PlanCenterY = 0.0;
    QString Podgotovil;
    QString Proveril;
    QString FloorTitle;
    QString Rukovoditel;
    QString Address;
    QString ProektOrgan;
    QString Comment;
};

// Parameter marks in the order they are tested.
inline constexpr std::array<const char*, 11> kParameterNames = {
    "Масштаб",  "Литер",        "Квартира", "Дата",        "Этаж",      "Сделал",
    "Проверил", "Руководитель", "Адрес",    "Организация", "Коментарий"};
// Placeholder words in the order they are replaced.
inline constexpr std::array<const char*, 7> kPlaceholderWords = {
    "ЛИТЕР", "АДРЕС", "ЭТАЖ", "ОРГАНИЗАЦИЯ", "РУКОВОДИТЕЛЬ", "КВАРТИРА", "СОСТАВЛЕН"};

// The text a parameter mark gets; null when the name is no parameter (names are compared
// exactly).
const QString* ParameterValue(const PrintParameters& p, const QString& name);

// The address from the parts of section DATA. Each part follows its separator (", " or a
// comma, two blanks, a line break and a blank before the town and the street) only when
// something stands before it, so that an address never starts with a separator.
QString AssembleAddress(const QString& oblast, const QString& raion, const QString& gorod,
                        const QString& raionGoroda, const QString& ulica, const QString& dom,
                        const QString& stroenie, const QString& inoyAdres);

// The floor title from a floor chooser caption "<Литера>; <Этаж>; <Квартира> кв".
QString PrintFloorTitle(const QString& floorCaption);

// The values the print command takes from the project .dat file for a floor.
PrintParameters ReadPrintParameters(const QString& datFile, const QString& floorSuffix,
                                    const QString& floorCaption);

// The parameter refresh. ScaleText from the first map element (empty when there is none or
// its scale is not positive); every text element with a parameter mark gets the value, an
// empty text two blanks; a full refresh also replaces the placeholder words. Returns whether a
// placeholder changed a text (PlaceholdersReplaced).
bool RefreshParameters(engine::LayoutDocument& layout, PrintParameters& p, bool full);

} // namespace output
