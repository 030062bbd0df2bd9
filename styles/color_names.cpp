/*
 * Translates colours to identifiers and back through one table used in both directions. A colour
 * found in the table is written by name and any other as hex. Reading tries the names first, then
 * prefixed hex, and leaves the rest to ParseStyleColor.
 */
#include "styles/color_names.h"

#include "styles/style_codec.h"

#include <array>

namespace styles {

namespace {

// Values hold red in the lowest byte and blue in the third: clRed is 0x0000FF and clBlue is
// 0xFF0000.
struct NamedColor {
    const char* name;
    engine::ColorRef value;
};

// System colours carry their palette index with the top bit set.
constexpr engine::ColorRef sys(engine::ColorRef index)
{
    // Index 15 gives 0xFF00000F, the value of clBtnFace.
    return 0xFF000000u | index;
}

// No value occurs twice, so each name survives a round trip. The size must follow the number of
// rows: with too few rows the remaining entries would have a null name.
constexpr std::array<NamedColor, 52> kNamedColors{{
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clActiveBorder", sys(10)},
    {"clActiveCaption", sys(2)},
    {"clAppWorkSpace", sys(12)},
    {"clBackground", sys(1)},
    {"clBtnFace", sys(15)},
    {"clBtnHighlight", sys(20)},
    {"clBtnShadow", sys(16)},
    {"clBtnText", sys(18)},
    {"clCaptionText", sys(9)},
    {"clDefault", 0x20000000},
    {"clGradientActiveCaption", sys(27)},
    {"clGradientInactiveCaption", sys(28)},
    {"clGrayText", sys(17)},
    {"clHighlight", sys(13)},
    {"clHighlightText", sys(14)},
    {"clHotLight", sys(26)},
    {"clInactiveBorder", sys(11)},
    {"clInactiveCaption", sys(3)},
    {"clInactiveCaptionText", sys(19)},
    {"clInfoBk", sys(24)},
    {"clInfoText", sys(23)},
    {"clMenu", sys(4)},
    {"clMenuBar", sys(30)},
    {"clMenuHighlight", sys(29)},
    {"clMenuText", sys(7)},
    {"clNone", 0x1FFFFFFF},
    {"clScrollBar", sys(0)},
    {"cl3DDkShadow", sys(21)},
    {"cl3DLight", sys(22)},
    {"clWindow", sys(5)},
    {"clWindowFrame", sys(6)},
    {"clWindowText", sys(8)},
}};

} // namespace

QString ColorToString(engine::ColorRef color)
{
    for (const auto& named : kNamedColors)
        if (named.value == color)
            return QLatin1String(named.name);
    // Pads to eight digits before upper-casing: 0x00AB12 becomes "$0000AB12".
    return QStringLiteral("$%1").arg(color, 8, 16, QLatin1Char('0')).toUpper();
}

std::optional<engine::ColorRef> StringToColor(const QString& text)
{
    for (const auto& named : kNamedColors)
        if (text.compare(QLatin1String(named.name), Qt::CaseInsensitive) == 0)
            return named.value;
    QString hex;
    if (text.startsWith(QLatin1Char('$')))
        hex = text.mid(1);
    else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        hex = text.mid(2);
    // Null means that no prefix was found. A lone "$" gives an empty but not null string, so it is
    // refused here and does not reach the decimal reading.
    if (!hex.isNull()) {
        if (hex.isEmpty() || hex.size() > 8)
            return std::nullopt;
        // toUInt alone would also take spaces, a sign or a second "0x", so each character is
        // checked first.
        for (const QChar c : hex)
            if (!c.isDigit() &&
                !(c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')))
                return std::nullopt;
        bool ok = false;
        const uint value = hex.toUInt(&ok, 16);
        if (!ok)
            return std::nullopt;
        return static_cast<engine::ColorRef>(value);
    }
    // Text without a hex prefix, such as a decimal number, ends up here.
    return ParseStyleColor(text);
}

} // namespace styles
