#pragma once

// What a record of each kind carries: the kind captions of the information panel's kind box,
// the geometry a kind may be given, the attribute rows of the information grid, the value
// lists of its cell editor, and the amenity rows of the materials grid.

#include <QString>
#include <QStringList>

#include <vector>

namespace project {
struct ClassifierList;
} // namespace project

namespace rooms {

// One row of a grid: the field it edits and its caption.
struct AttributeRow {
    QString Key;
    QString Caption;
};

// The eleven items of the kind box for a record of object_<n>, in order.
[[nodiscard]] const QStringList& ObjectKindCaptions();
// The caption of a kind key ("wall_" "Стена", "house" "Сооружение", "room_" "Комната" …,
// empty key "(Не определен)"); empty for a key the kind box does not show ("comm").
[[nodiscard]] QString KindCaption(const QString& kindKey);

// The type_ and level_ a caption of the kind box stands for; both empty for "(Не определен)"
// and any other text.
struct KindFields {
    QString Type;
    QString Level;
};
[[nodiscard]] KindFields KindFieldsOfCaption(const QString& caption);
// The geometry types a kind may be given (points and texts never for the level kinds).
[[nodiscard]] bool KindAcceptsGeometry(const QString& caption, int geometryType);

// The attribute rows of a kind key, in the order the information grid lists them.
[[nodiscard]] const std::vector<AttributeRow>& AttributeSet(const QString& kindKey);

// The value list the cell editor of the information grid offers for a row key under the kind
// box's caption; nullptr when the row gets no drop-down. An empty list (the interiors, the
// blank kind of older utilities) is a drop-down with free text only.
[[nodiscard]] const QStringList* InfoValueList(const QString& key, const QString& kindCaption,
                                               const project::ClassifierList& lists);
// Rows that offer the formula editor "...".
[[nodiscard]] bool OffersFormulaEditor(const QString& key);
// Rows that offer the label-on-map button.
[[nodiscard]] bool OffersLabelOnMap(const QString& key, const QString& kindCaption);
// The row that offers the next-letter button "лит?".
[[nodiscard]] bool OffersNextLetter(const QString& key, const QString& kindCaption);
// Captions whose label goes straight onto the plan without the label menu.
[[nodiscard]] bool LabelWithoutMenu(const QString& caption);

// The amenity rows of the materials grid by the kind box's caption; empty for other kinds.
[[nodiscard]] const std::vector<AttributeRow>& AmenityRows(const QString& kindCaption);
// The value list of a materials row (power lines only); null when the row has none or it is
// empty.
[[nodiscard]] const QStringList* MaterialValueList(const QString& key, const QString& kindCaption,
                                                   const project::ClassifierList& lists);

// Stored wall materials shown under another name, and back when saving.
[[nodiscard]] QString WallMaterialShown(const QString& stored);
[[nodiscard]] QString WallMaterialStored(const QString& shown);
// Old spellings of the kinds of area shown as the list's.
[[nodiscard]] QString SquareTypeShown(const QString& text);

} // namespace rooms
