#pragma once

// Keeping area formulas and the values derived from them in step: the dimension edited inside
// a room, the "Расчет" button of the information panel, and the formula editor's start and
// result rules.

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace rooms {

// The formula cut into tokens: each of " ", "(", ")", "*", "+", "-" and "/" on its own, each
// run of other characters one token.
[[nodiscard]] QStringList TokenizeFormula(const QString& formula);

// The formula with every number token equal to oldText's number replaced by newText as typed
// (3.50 counts as 3.5); nullopt when either text is no decimal number, they are the same text,
// or no token matched. Tokens that are no numbers (pi, sqrt) never match.
[[nodiscard]] std::optional<QString>
ReplaceFormulaNumber(const QString& formula, const QString& oldText, const QString& newText);

// What "Расчет" reads of the selected object and its grid.
struct CalcInput {
    // Values of the rows obj_name, height, area_user, area_calc, volume, area_calc2, floor and
    // perimeter; a row the grid lacks is absent.
    QMap<QString, QString> Rows;
    // The measured area shown in the row captioned "Площадь, м2".
    QString MeasuredArea;
    // The sides of a rectangle-like shape and the length of a line.
    std::optional<std::pair<double, double>> Sides;
    std::optional<double> Length;
    // 1 region-like, 2 line-like, 0 anything else.
    int GeometryClass = 0;
};

// The cells "Расчет" writes (row key → value) and the message shown first, if any.
struct CalcResult {
    QMap<QString, QString> Writes;
    QString Message;
};

// The structure branch: area, volume, perimeter and built-up area from the formula (or the
// shape) and the height, written by the kind of structure its name says.
[[nodiscard]] CalcResult CalcStructureByFormula(const CalcInput& input);
// The room branch: the area of the formula (or an empty area when it fails).
[[nodiscard]] CalcResult CalcRoomByFormula(const CalcInput& input);

// The geometry class "Расчет" works with: 1 for region-like types, 2 for line-like ones, a
// group by its first member, 0 otherwise.
[[nodiscard]] int CalcGeometryClass(int geometryType, int firstMemberType);

// The formula editor of the information grid: the formula it starts with for the row key.
struct FormulaEditInput {
    QMap<QString, QString> Rows; // square_coof, height, area_user, area_calc, volume,
                                 // area_calc2, floor, perimeter
    std::optional<std::pair<double, double>> Sides;
    QString LineLength; // the "Длина, м" row of a line
    bool IsLine = false;
};
[[nodiscard]] QString FormulaEditStart(const QString& key, const FormulaEditInput& input);
// The cells written after the editor's OK (only rows the grid has); land shows whole areas.
[[nodiscard]] QMap<QString, QString> FormulaEditResult(const QString& key, const QString& formula,
                                                       const QString& result, bool isLand,
                                                       const QStringList& presentKeys);

// The formula editor's value text: "0.00##", empty for an empty formula, "ош." on failure.
[[nodiscard]] QString FormulaEditorValue(const QString& text);

} // namespace rooms
