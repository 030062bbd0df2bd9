/*
 * Turns the texts of grid rows into formulas, areas, volumes and perimeters, and hands them back
 * as texts keyed by row, so no function here changes a grid or keeps state between calls. The two
 * calculation functions take a snapshot of the rows and return the cells to write. The editor
 * functions form a sequence: FormulaEditStart proposes a formula for a row, FormulaEditorValue
 * shows its value, and FormulaEditResult decides which cells the accepted result reaches.
 * ReplaceFormulaNumber stands apart and changes a formula's numbers without evaluating it.
 */
#include "rooms/formula_upkeep.h"

#include "common/number_text.h"
#include "common/text_routines.h"
#include "engine/geometry.h"
#include "rooms/room_records.h"

namespace rooms {

namespace {

const QString kSeparators = QStringLiteral(" ()*+-/");

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// A missing row and an empty one both read as an empty text here; Has is what tells them apart.
QString Value(const QMap<QString, QString>& rows, const char* key)
{
    return rows.value(QString::fromLatin1(key));
}

bool Has(const QMap<QString, QString>& rows, const char* key)
{
    return rows.contains(QString::fromLatin1(key));
}

// A row the grid lacks is dropped, while an empty v for a present row is still inserted and so
// empties that cell.
void Write(CalcResult& r, const QMap<QString, QString>& rows, const char* key, const QString& v)
{
    if (Has(rows, key))
        r.Writes.insert(QString::fromLatin1(key), v);
}

bool AnyOf(const QString& name, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (name == U(n))
            return true;
    return false;
}

bool ContainsAny(const QString& name, std::initializer_list<const char*> parts)
{
    for (const char* p : parts)
        if (name.contains(U(p)))
            return true;
    return false;
}

} // namespace

// Separators are kept as tokens, spaces included, so joining the list gives the input back
// unchanged: "2*(3.5 + 1)" becomes 2, *, (, 3.5, space, +, space, 1, ). ReplaceFormulaNumber
// depends on this to leave everything but the number as typed.
QStringList TokenizeFormula(const QString& formula)
{
    QStringList tokens;
    QString run;
    for (const QChar c : formula) {
        if (kSeparators.contains(c)) {
            if (!run.isEmpty())
                tokens << run;
            run.clear();
            tokens << QString(c);
        } else {
            run += c;
        }
    }
    if (!run.isEmpty())
        tokens << run;
    return tokens;
}

// Compares by value and not by text, so the whole token has to match: with 3.5 replaced by 4,
// "3.50*2+13.5" becomes "4*2+13.5". A minus is a separator, so a token is compared without its
// sign, and 3 turned into 4 makes "5-3" into "5-4".
std::optional<QString> ReplaceFormulaNumber(const QString& formula, const QString& oldText,
                                            const QString& newText)
{
    if (!common::IsFloatText(oldText) || !common::IsFloatText(newText) || oldText == newText)
        return std::nullopt;
    const std::optional<double> old = common::TryStrToFloat(oldText);
    if (!old)
        return std::nullopt;
    QStringList tokens = TokenizeFormula(formula);
    bool replaced = false;
    for (QString& token : tokens) {
        if (token.size() == 1 && kSeparators.contains(token[0]))
            continue;
        const std::optional<double> number = common::TryStrToFloat(token);
        // Exact equality of doubles works because both sides come from the same conversion; no
        // arithmetic has touched them.
        if (number && *number == *old) {
            token = newText;
            replaced = true;
        }
    }
    if (!replaced)
        return std::nullopt;
    return tokens.join(QString());
}

// A compound passes its first member's type back in with 0 as the next member, so a compound
// inside a compound has to be caught before the call and counts as 0. The recursion is therefore
// at most one level deep.
int CalcGeometryClass(int geometryType, int firstMemberType)
{
    if (geometryType == engine::kGeoCompound)
        return firstMemberType == engine::kGeoCompound ? 0 : CalcGeometryClass(firstMemberType, 0);
    switch (geometryType) {
    case 5:
    case 11:
    case 12:
    case 13:
    case 15:
    case 19:
    case 20:
        return 1;
    case 3:
    case 23:
    case 24:
    case 25:
    case 27:
    case 28:
        return 2;
    default:
        return 0;
    }
}

// Without an area_user row nothing is calculated. Otherwise all values are prepared first, and the
// geometry class and the name then choose which are written and which cells are emptied.
CalcResult CalcStructureByFormula(const CalcInput& input)
{
    CalcResult r;
    const QMap<QString, QString>& rows = input.Rows;
    if (!Has(rows, field::AreaUser))
        return r;
    const QString height = common::TrimCharset(Value(rows, field::Height), QStringLiteral("-"));
    const QString lengthText =
        input.Length ? common::FormatFloat(QStringLiteral("0.00"), *input.Length) : QString();

    QString formula = Value(rows, field::AreaCalc);
    if (formula.isEmpty()) {
        // A shape is turned into a formula only when none is stored, and a length goes before
        // sides: length 4.5 with height 3 gives "4.50*3".
        if (!lengthText.isEmpty())
            formula = lengthText + QLatin1Char('*') + height;
        else if (input.Sides)
            formula = RectangleFormula(input.Sides->first, input.Sides->second);
    }
    QString area = FormulaValueText(formula, QStringLiteral("0.0"));
    // A formula was built above only if the stored one was empty, so this discards a built text
    // that has no value and keeps it out of area_calc, volume and perimeter.
    if (area.isEmpty())
        formula = Value(rows, field::AreaCalc); // the stored formula stays and is used on
    const QString volume = VolumeFromFormula(formula, height);
    const QString perimeter = PerimeterFromFormula(formula);
    QString floors = Value(rows, field::Floor);
    // An empty floor row counts as one storey; the last branch below also writes this "1" into the
    // row.
    if (floors.isEmpty())
        floors = QStringLiteral("1");
    // Area 20.5 on 2 floors is evaluated as "20.5*2", giving 41.0.
    const QString builtUp =
        FormulaValueText(area + QLatin1Char('*') + floors, QStringLiteral("0.0"));

    const QString name = Value(rows, field::ObjName).toLower();
    // Each call passes all six cells, and {} means "empty this cell", not "leave it alone". A new
    // branch must therefore pass on whatever it wants to keep.
    const auto writeAll = [&](const QString& vol, const QString& per, const QString& areaUser,
                              const QString& calc2, const QString& calc, const QString& floor) {
        Write(r, rows, field::Volume, vol);
        Write(r, rows, field::Perimeter, per);
        Write(r, rows, field::AreaUser, areaUser);
        Write(r, rows, field::AreaCalc2, calc2);
        Write(r, rows, field::AreaCalc, calc);
        Write(r, rows, field::Floor, floor);
    };

    // Class 0 matches neither branch and ends with no writes and no message.
    if (input.GeometryClass == 1) {
        // Tested before the other names: paving takes its area from the measured row and loses its
        // stored formula.
        if (name.contains(U("мощен"))) {
            const std::optional<double> measured = common::TryStrToFloat(input.MeasuredArea);
            writeAll({}, {},
                     measured ? common::FormatFloat(QStringLiteral("0.0"), *measured) : QString(),
                     {}, {}, {});
        } else if (AnyOf(name, {"крыльцо", "приямок", "лестница", "ступени", "балкон", "лоджия",
                                "пандус"}) ||
                   ContainsAny(name, {" шахта", "крыльцо", "лестница", "вход ", " канал"})) {
            writeAll({}, {}, area, {}, formula, {});
        } else {
            // Only a notice here: the writes below still happen. The gate branch further down
            // returns before writing instead.
            if (height.isEmpty())
                r.Message = U("Отсутствует высота для полноты расчетов.");
            // These kinds get volume and perimeter, but their built-up area and floor cells are
            // emptied.
            if (AnyOf(name, {"мансарда", "надстройка"}) ||
                AnyOf(name, {"погреб", "подвал", "смотровая яма", "смотр.яма", "бассейн"}) ||
                ContainsAny(name, {"смотровая яма", "погреб", "подвал"}))
                writeAll(volume, perimeter, area, {}, formula, {});
            else
                writeAll(volume, perimeter, area, builtUp, formula, floors);
        }
    } else if (input.GeometryClass == 2) {
        if (name == U("ворота")) {
            if (height.isEmpty()) {
                r.Message = U("Необходима высота для расчетов.");
                return r;
            }
            writeAll({}, {}, area, {}, formula, {});
        } else {
            // For other line-like objects the area cell carries the length, with two decimals.
            writeAll({}, {}, lengthText, {}, {}, {});
        }
    }
    return r;
}

// Writes area_user alone; the formula is read and left as it is.
CalcResult CalcRoomByFormula(const CalcInput& input)
{
    CalcResult r;
    if (!Has(input.Rows, field::AreaUser))
        return r;
    r.Writes.insert(QString::fromLatin1(field::AreaUser),
                    FormulaValueText(Value(input.Rows, field::AreaCalc), QStringLiteral("0.0")));
    return r;
}

// Keys not handled below start with an empty formula.
QString FormulaEditStart(const QString& key, const FormulaEditInput& input)
{
    const QMap<QString, QString>& rows = input.Rows;
    const QString height = common::TrimCharset(Value(rows, field::Height), QStringLiteral("-"));
    const QString calc = Value(rows, field::AreaCalc);
    QString first;
    QString second;
    if (input.IsLine) {
        first = input.LineLength;
        second = height;
    } else if (input.Sides) {
        first = SideText(input.Sides->first);
        second = SideText(input.Sides->second);
    }
    if (key == QLatin1String(field::AreaUser))
        return calc;
    // The brackets keep a sum whole: "4*3+2" with height 2.5 gives "(4*3+2)*2.5".
    if (key == QLatin1String(field::Volume))
        return QLatin1Char('(') + calc + QStringLiteral(")*") + height;
    if (key == QLatin1String(field::Perimeter)) {
        // Only a single product can be read as two sides: "4*3" becomes "4+3+4+3". With no "*" or
        // several, the editor starts empty.
        if (common::CountChar(calc, QLatin1Char('*')) != 1)
            return {};
        QString sum = calc;
        sum.replace(QLatin1Char('*'), QLatin1Char('+'));
        return sum + QLatin1Char('+') + sum;
    }
    if (key == QLatin1String(field::AreaCalc)) {
        if (calc.isEmpty() && (input.IsLine || input.Sides))
            return first + QLatin1Char('*') + second;
        return calc;
    }
    if (key == QLatin1String(field::AreaCalc2))
        return Value(rows, field::AreaUser) + QLatin1Char('*') + Value(rows, field::Floor);
    return {};
}

// The formula text is kept for area_user and area_calc only; the other rows take just the number.
// If result is no number, editing area_user still stores the formula and leaves the area
// untouched. For land, volume and perimeter write nothing.
QMap<QString, QString> FormulaEditResult(const QString& key, const QString& formula,
                                         const QString& result, bool isLand,
                                         const QStringList& presentKeys)
{
    QMap<QString, QString> writes;
    const auto put = [&](const char* k, const QString& v) {
        if (presentKeys.contains(QString::fromLatin1(k)))
            writes.insert(QString::fromLatin1(k), v);
    };
    const std::optional<double> value = common::TryStrToFloat(result);
    if (key == QLatin1String(field::AreaUser)) {
        put(field::AreaCalc, formula);
        if (value)
            put(field::AreaUser,
                common::FormatFloat(isLand ? QStringLiteral("0") : QStringLiteral("0.0"), *value));
    } else if (key == QLatin1String(field::Volume)) {
        if (value && !isLand)
            put(field::Volume, common::FormatFloat(QStringLiteral("0.0"), *value));
    } else if (key == QLatin1String(field::Perimeter)) {
        if (value && !isLand)
            put(field::Perimeter, common::FormatFloat(QStringLiteral("0.00"), *value));
    } else if (key == QLatin1String(field::AreaCalc)) {
        put(field::AreaCalc, formula);
    } else if (key == QLatin1String(field::AreaCalc2)) {
        if (value)
            put(field::AreaCalc2, common::FormatFloat(QStringLiteral("0.0"), *value));
    }
    return writes;
}

QString FormulaEditorValue(const QString& text)
{
    const QString formula = CleanFormula(text);
    // Checked after cleaning, so a text that cleans down to nothing shows a blank and not the
    // failure mark.
    if (formula.isEmpty())
        return {};
    const std::optional<double> value = EvaluateFormula(formula);
    return value ? common::FormatFloat(QStringLiteral("0.00##"), *value) : U("ош.");
}

} // namespace rooms
