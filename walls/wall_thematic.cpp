/*
 * Sorts walls and columns into groups named by short text keys and gives a drawing style for each
 * group. The two key functions turn an object's type, kind and material texts into codes and the
 * codes into a key such as wall_5_1, material first and kind last. WallThematicStyles goes through
 * the list of keys and reads material and kind back out of each one by splitting it at the
 * underscores. The spelling of the keys is therefore shared by the key functions, both key lists
 * and the style builder, and has to change in all of them together.
 */
#include "walls/wall_thematic.h"

#include "styles/program_codes.h"
#include "styles/style_codec.h"
#include "walls/wall_records.h"

namespace walls {

namespace {

constexpr engine::ColorRef kBlack = 0x000000;
constexpr engine::ColorRef kWhite = 0xFFFFFF;
// Colour values hold blue in the high byte and red in the low one, so 0x0000FF further down is red
// and 0xFF0000 blue.
constexpr engine::ColorRef kSpecBlue = 0xFF7100; // RGB(0, 113, 255)
constexpr int kHatch = styles::kWallMaterialHatchFill;
constexpr int kLineNone = 5;
constexpr int kLineIncomplete = styles::kConventionalWallLine;
constexpr int kFillNone = 1;

// Kind codes the material groups take, in the order the rules test them.
bool IsGroupKind(int kind)
{
    return kind == kNoCode || kind == 1 || kind == 2 || kind == 3;
}

// A missing kind is written as digit 0: material 5 without a kind gives wall_5_0.
int KindDigit(int kind)
{
    return kind == kNoCode ? 0 : kind;
}

QString MaterialKey(int material, int kind)
{
    return QStringLiteral("wall_%1_%2").arg(material).arg(KindDigit(kind));
}

} // namespace

// The first rule that fits wins, so the order of the tests decides for columns: materials 0 to 4
// come before the column test and 5 to 10 after it. A column of material 2 and kind 1 gets
// wall_2_1, while one of material 7 gets column. The key is empty when no rule fits.
QString WallThematicKey(const QString& type, const QString& kind, const QString& material)
{
    const int k = ThematicKindCode(kind);
    const int m = ThematicMaterialCode(material);
    if (m == kNoCode && IsGroupKind(k))
        return QStringLiteral("wall_%1").arg(KindDigit(k));
    if (m >= 0 && m <= 3 && IsGroupKind(k))
        return MaterialKey(m, k);
    if (m == 4)
        return QStringLiteral("wall_4");
    if (type == QLatin1String(kTypeColumn))
        return QStringLiteral("column");
    if (m >= 5 && m <= 9 && IsGroupKind(k))
        return MaterialKey(m, k);
    if (m == 10)
        return QStringLiteral("wall_10_0");
    return {};
}

// The same rules without early returns, so here the last one that fits wins. For columns this
// turns the result round: material 2 with kind 1 gives column, and material 7 with kind 1 gives
// wall_7_1. When nothing fits the key is wall, not empty.
QString WallThematicLookupKey(const QString& type, const QString& kind, const QString& material)
{
    const int k = ThematicKindCode(kind);
    const int m = ThematicMaterialCode(material);
    QString key = QStringLiteral("wall");
    if (m == kNoCode && IsGroupKind(k))
        key = QStringLiteral("wall_%1").arg(KindDigit(k));
    if (m >= 0 && m <= 3 && IsGroupKind(k))
        key = MaterialKey(m, k);
    if (m == 4)
        key = QStringLiteral("wall_4");
    if (type == QLatin1String(kTypeColumn))
        key = QStringLiteral("column");
    if (m >= 5 && m <= 9 && IsGroupKind(k))
        key = MaterialKey(m, k);
    if (m == 10)
        key = QStringLiteral("wall_10_0");
    return key;
}

// Built once, on first use. The styles are returned in this order.
const QStringList& WallThematicValues()
{
    static const QStringList values =
        QStringLiteral("wall wall_1 wall_2 wall_0 wall_0_1 wall_0_2 wall_0_0 "
                       "wall_1_1 wall_1_2 wall_1_0 wall_2_1 wall_2_2 wall_2_0 "
                       "wall_3_1 wall_3_2 wall_3_0 wall_4 column wall_5_1 "
                       "wall_5_2 wall_5_0 wall_6_1 wall_6_2 wall_6_0 wall_7_1 "
                       "wall_7_2 wall_7_0 wall_8_1 wall_8_2 wall_8_0 wall_9_1 "
                       "wall_9_2 wall_9_0 wall_3 wall_0_3 wall_1_3 wall_2_3 "
                       "wall_3_3 wall_5_3 wall_6_3 wall_7_3 wall_8_3 wall_9_3 "
                       "wall_10_0")
            .split(QLatin1Char(' '));
    return values;
}

// The same 44 keys as WallThematicValues in another order: wall, four blocks of ten, one per kind
// digit, and three single keys. A key added to one list belongs in the other too.
const QStringList& WallGroupWriteOrder()
{
    static const QStringList order = [] {
        QStringList keys{QStringLiteral("wall")};
        // Per kind digit: the no-material group, then materials 0-3 and 5-9.
        for (int k : {0, 3, 2, 1}) {
            keys << QStringLiteral("wall_%1").arg(k);
            for (int m : {0, 1, 2, 3, 5, 6, 7, 8, 9})
                keys << QStringLiteral("wall_%1_%2").arg(m).arg(k);
        }
        keys << QStringLiteral("wall_4") << QStringLiteral("column") << QStringLiteral("wall_10_0");
        return keys;
    }();
    return order;
}

std::vector<std::pair<QString, engine::Style>>
WallThematicStyles(engine::Style& base, const styles::WallColors& colors,
                   const WallThematicOptions& options)
{
    // Written into the caller's own base style, so the change outlasts the call. Any other colour
    // name leaves the base colour as it is.
    if (options.FloorSpecColor == QLatin1String("clBlack"))
        base.Color = kBlack;
    else if (options.FloorSpecColor == QLatin1String("clBlue"))
        base.Color = kSpecBlue;

    // Copied after the colour was set, so the outline style has the chosen colour as well.
    engine::Style contour;
    styles::CopyStyle(base, contour);
    contour.LineWidth = 1;
    contour.FillStyle = kFillNone;
    const int capitalWidth = options.CapitalNoBold ? 1 : 3;

    std::vector<std::pair<QString, engine::Style>> result;
    for (const QString& value : WallThematicValues()) {
        engine::Style s;
        styles::CopyStyle(base, s);
        if (value == QLatin1String("wall")) {
            s.FillStyle = kFillNone;
            s.Color = kWhite;
            s.LineWidth = 0;
            s.LineStyle = kLineNone;
        } else if (value == QLatin1String("wall_4")) {
            // This key and wall_10_0 need their own branches ahead of the splitting: wall_4 names
            // a material without a kind and would otherwise be read as kind 4 without a material.
            s.FillColor = colors[5];
            s.LineStyle = kLineNone;
            s.LineWidth = 0;
        } else if (value == QLatin1String("column")) {
            s.LineWidth = 1;
        } else if (value == QLatin1String("wall_10_0")) {
            s.FillColor = colors[12];
            s.Color = colors[12];
            s.LineWidth = 1;
            s.LineStyle = 0;
        } else {
            const QStringList parts = value.split(QLatin1Char('_'));
            // Two parts mean a kind alone: wall_3 is kind 3 without a material, whereas material 3
            // of kind 1 is wall_3_1.
            const bool noMaterial = parts.size() == 2;
            const int kind = parts.last().toInt();
            switch (kind) {
            case 1:
                s.LineWidth = capitalWidth;
                break;
            case 3:
                s.LineWidth = 1;
                s.LineStyle = kLineIncomplete;
                break;
            default:
                s.LineWidth = 1;
                break;
            }
            if (noMaterial) {
                s.FillStyle = kFillNone;
            } else {
                // The colour index is the material plus 1 up to material 6 and plus 2 from
                // material 7 on: 6 takes colors[7], 7 takes colors[9]. Materials 5 and 7 are
                // hatched, with a fixed hatch colour over the table's colour as background.
                switch (parts[1].toInt()) {
                case 0:
                    s.FillColor = colors[1];
                    break;
                case 1:
                    s.FillColor = colors[2];
                    break;
                case 2:
                    s.FillColor = colors[3];
                    break;
                case 3:
                    s.FillColor = colors[4];
                    break;
                case 5:
                    s.FillColor = 0x0000FF;
                    s.FillBackColor = colors[6];
                    s.FillStyle = kHatch;
                    s.FillTransparent = false;
                    break;
                case 6:
                    s.FillColor = colors[7];
                    break;
                case 7:
                    s.FillColor = 0xFF0000;
                    s.FillBackColor = colors[9];
                    s.FillStyle = kHatch;
                    s.FillTransparent = false;
                    break;
                case 8:
                    s.FillColor = colors[10];
                    break;
                case 9:
                    s.FillColor = colors[11];
                    break;
                default:
                    break;
                }
            }
        }
        // Hiding walls keeps every key in the result and only swaps its style for the thin
        // unfilled outline, the wall group included.
        result.emplace_back(value, options.HideWalls ? contour : s);
    }
    return result;
}

QString WallThematicLoadError()
{
    return QStringLiteral("Ошибка загрузки тематики стен. Возможно слой main поврежден.");
}

} // namespace walls
