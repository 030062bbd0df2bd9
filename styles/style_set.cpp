/*
 * Supplies the built-in look of everything the program draws and the table of wall colours. A new
 * StyleSet first gets its wall colours from the WallColors constructor, and its own constructor
 * then runs InitDefaultStyles for the rest. Calling InitDefaultStyles again later resets the
 * styles but keeps the wall colours. The small builder functions start from a fresh style each
 * time, so nothing of an earlier value survives a reset.
 */
#include "styles/style_set.h"

#include "styles/program_codes.h"

#include <QtGlobal>

namespace styles {

namespace {

// The lowest byte is red, so these constants read as blue, green, red from left to right.
constexpr engine::ColorRef kBlack = 0x000000;
constexpr engine::ColorRef kRed = 0x0000FF;
constexpr engine::ColorRef kBlue = 0xFF0000;
constexpr engine::ColorRef kWhite = 0xFFFFFF;

const QString kGostFont = QStringLiteral("GOST type A");

engine::Style lineStyle(engine::ColorRef color, int width, int lineStyle)
{
    engine::Style s;
    s.Color = color;
    s.LineWidth = width;
    s.LineStyle = lineStyle;
    return s;
}

engine::Style regionStyle(engine::ColorRef outline, int lineStyle, engine::ColorRef fill,
                          int fillStyle, bool transparent)
{
    engine::Style s;
    s.Color = outline;
    s.LineWidth = 1;
    s.LineStyle = lineStyle;
    s.FillColor = fill;
    s.FillBackColor = kWhite;
    s.FillStyle = fillStyle;
    s.FillTransparent = transparent;
    return s;
}

engine::Style pointStyle(int code, engine::ColorRef color)
{
    engine::Style s;
    s.SymbolCode = code;
    s.SymbolSize = 100;
    s.Color = color;
    return s;
}

// A scalable GOST text of the given height in map units.
engine::TextStyle gostText(double height, int align)
{
    engine::TextStyle t;
    t.FontName = kGostFont;
    t.Align = align;
    t.Color = kBlack;
    t.BackColor = kWhite;
    t.FixedSize = false;
    t.FontHeight = height;
    t.FontWidth = 0.0;
    return t;
}

// The background colour is left at the default of TextStyle; a caller that needs a certain one
// sets it afterwards, as the room square text does.
engine::TextStyle fixedText(const QString& font, int size, engine::ColorRef color, int align)
{
    engine::TextStyle t;
    t.FontName = font;
    t.FixedSize = true;
    t.FixedFontSize = size;
    t.Color = color;
    t.Align = align;
    return t;
}

} // namespace

QString RulerSizeStandard()
{
    return QStringLiteral("Стандартный");
}

QStringList RulerSizeNames()
{
    // The first entry has to stay equal to RulerSizeStandard, or the default size would be absent
    // from the list.
    return {QStringLiteral("Стандартный"), QStringLiteral("Мелкий"), QStringLiteral("Средний"),
            QStringLiteral("Крупный")};
}

// The numbers stand in slot order, so the first belongs to slot 1 and the eighth to the slot
// without a key.
WallColors::WallColors()
    : slots_{14671839, 11782395, 13290740, 10813439, 7697919,  14671839,
             16777215, 16777215, 14671839, 16767152, 12040191, 0}
{
}

engine::ColorRef& WallColors::operator[](int slot)
{
    Q_ASSERT(slot >= 1 && slot <= SlotCount);
    // In builds without assertions a wrong slot is clamped: 0 reads slot 1 and 13 reads slot 12,
    // so the index stays inside the array.
    return slots_[static_cast<std::size_t>(qBound(1, slot, SlotCount) - 1)];
}

engine::ColorRef WallColors::operator[](int slot) const
{
    Q_ASSERT(slot >= 1 && slot <= SlotCount);
    return slots_[static_cast<std::size_t>(qBound(1, slot, SlotCount) - 1)];
}

int WallColors::SlotOfKey(int key)
{
    // Key 7 gives slot 7, key 8 gives slot 9 and key 11 gives slot 12. The range of the key is not
    // checked here.
    return key <= 7 ? key : key + 1;
}

StyleSet::StyleSet()
{
    InitDefaultStyles(*this);
}

void InitDefaultStyles(StyleSet& set)
{
    set.StyleRoomBorderLine = regionStyle(kRed, 0, kWhite, 1, true);

    set.StyleRoomSquareText = fixedText(kGostFont, 50, kRed, 1);
    set.StyleRoomSquareText.Underline = true;
    set.StyleRoomSquareText.BackColor = kWhite;
    set.StyleRoomDistanceText = gostText(0.27, 0);
    // The "500" texts are five times as high as their plain partners: 0.27 × 5 = 1.35, and 0.32 ×
    // 5 = 1.6 further down.
    set.StyleRoomDistanceText500 = gostText(1.35, 0);

    set.StyleSetkaLine = lineStyle(kBlack, 1, 2);
    set.StyleSetkaText = fixedText(QStringLiteral("Courier New"), 28, kBlack, 0);

    set.StyleOppt = pointStyle(kReferencePointSymbol, kRed);
    set.StylePiket = pointStyle(1300, kBlack);
    set.StyleDefSymbol = pointStyle(2360, kBlack);
    set.StyleDefLine = lineStyle(kBlack, 1, 0);
    set.StyleDefRegion = regionStyle(kBlack, 0, kWhite, 1, true);
    set.StyleDefText = gostText(0.32, 1);
    set.StyleDefText500 = gostText(1.6, 1);

    set.StyleLabelText = gostText(0.27, 0);
    set.StyleLabelText500 = gostText(1.35, 0);
    set.StyleLabelLine = lineStyle(kBlack, 1, 0);
    set.StyleRulerSize = RulerSizeStandard();

    // Walls have no outline of their own: the wall layer draws them through its thematic.
    set.WallStyle = regionStyle(kBlack, 5, kWhite, 1, false);
    set.WindowStyle = regionStyle(kBlack, 0, kWhite, 0, true);
    set.DoorStyle = regionStyle(kBlack, 0, kWhite, 0, true);
    set.OpeningStyle = regionStyle(kWhite, 0, kWhite, 0, false);
    set.ObjectStyle = regionStyle(kBlack, 0, kWhite, 0, false);
    // The region builder sets no symbol, so it is added here; this one style then serves areas and
    // symbols alike.
    set.ObjectStyle.SymbolCode = kLibraryObjectSymbol;
    set.ObjectStyle.SymbolSize = 100;
    set.DirectionStyle = lineStyle(kRed, 1, kOperationDirectionLine);

    // The Track and Tracking accessors of StyleSet return these same preview objects, so a change
    // here shows under those names too.
    set.PreviewTextStyle = fixedText(QStringLiteral("Arial"), 57, kBlue, 1);
    set.PreviewLineStyle = lineStyle(kBlue, 1, 0);
    set.PreviewRegionStyle = regionStyle(kBlue, 0, kWhite, 1, true);
    set.PreviewBaseStyle = engine::Style{};
    set.PreviewBaseStyle.Color = kBlack;

    // These are copies, so they must come after StyleLabelText is set, and they do not follow
    // later changes to it.
    set.LabelWorkTextStyle1 = set.StyleLabelText;
    set.LabelWorkTextStyle2 = set.StyleLabelText;
    set.LabelWorkLineStyle = lineStyle(kBlack, 1, 0);
    set.WallThematicStyle = regionStyle(kBlack, 0, kWhite, 0, false);
}

} // namespace styles
