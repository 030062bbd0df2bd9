#pragma once

#include "engine/style.h"

#include <QString>
#include <QStringList>

#include <array>

namespace styles {

// Keys of section STYLE of settings.dat.
inline constexpr char STYLE_SECTION[] = "STYLE";
inline constexpr char STYLE_ROOM_BORDER_LINE[] = "STYLE_ROOM_BORDER_LINE";
inline constexpr char STYLE_ROOM_SQUARE_TEXT[] = "STYLE_ROOM_SQUARE_TEXT";
inline constexpr char STYLE_ROOM_DISTANCE_TEXT[] = "STYLE_ROOM_DISTANCE_TEXT";
inline constexpr char STYLE_ROOM_DISTANCE_TEXT500[] = "STYLE_ROOM_DISTANCE_TEXT500";
inline constexpr char STYLE_SETKA_LINE[] = "STYLE_SETKA_LINE";
inline constexpr char STYLE_SETKA_TEXT[] = "STYLE_SETKA_TEXT";
inline constexpr char STYLE_OPPT[] = "STYLE_OPPT";
inline constexpr char STYLE_PIKET[] = "STYLE_PIKET";
inline constexpr char STYLE_DEF_SYMBOL[] = "STYLE_DEF_SYMBOL";
inline constexpr char STYLE_DEF_LINE[] = "STYLE_DEF_LINE";
inline constexpr char STYLE_DEF_REGION[] = "STYLE_DEF_REGION";
inline constexpr char STYLE_DEF_TEXT[] = "STYLE_DEF_TEXT";
inline constexpr char STYLE_DEF_TEXT500[] = "STYLE_DEF_TEXT500";
inline constexpr char STYLE_LABEL_TEXT[] = "STYLE_LABEL_TEXT";
inline constexpr char STYLE_LABEL_TEXT500[] = "STYLE_LABEL_TEXT500";
inline constexpr char STYLE_LABEL_LINE[] = "STYLE_LABEL_LINE";
inline constexpr char STYLE_RULER_SIZE[] = "STYLE_RULER_SIZE";
// Stem of STYLE_WALL_MATERIAL_1 … STYLE_WALL_MATERIAL_11; as a key of SaveStyleSetting it
// writes all eleven.
inline constexpr char STYLE_WALL_MATERIAL[] = "STYLE_WALL_MATERIAL";

// Ruler and construction dimension text sizes, in the order the ruler dialog lists them.
QString RulerSizeStandard(); // "Стандартный", the default
QStringList RulerSizeNames();

// The twelve fill colours of the wall thematic, indexed by slot 1..12. Slot 8 has no key and
// stays white.
class WallColors {
public:
    static constexpr int SlotCount = 12;
    static constexpr int KeyCount = 11;

    WallColors(); // the built-in colours

    engine::ColorRef& operator[](int slot);
    engine::ColorRef operator[](int slot) const;
    bool operator==(const WallColors&) const = default;

    // Key number k of STYLE_WALL_MATERIAL_<k> (1..11) → its slot: k for k ≤ 7, k + 1 after.
    static int SlotOfKey(int key);

private:
    std::array<engine::ColorRef, SlotCount> slots_;
};

// The program's default styles: what every builder copies into the geometry it creates.
struct StyleSet {
    StyleSet(); // built-in defaults

    // Members with a key in section STYLE.
    engine::Style StyleRoomBorderLine;
    engine::TextStyle StyleRoomSquareText;
    engine::TextStyle StyleRoomDistanceText;
    engine::TextStyle StyleRoomDistanceText500;
    engine::Style StyleSetkaLine;
    engine::TextStyle StyleSetkaText;
    engine::Style StyleOppt;
    engine::Style StylePiket;
    engine::Style StyleDefSymbol;
    engine::Style StyleDefLine;
    engine::Style StyleDefRegion;
    engine::TextStyle StyleDefText;
    engine::TextStyle StyleDefText500;
    engine::TextStyle StyleLabelText;
    engine::TextStyle StyleLabelText500;
    engine::Style StyleLabelLine;
    QString StyleRulerSize;
    WallColors WallMaterialColors;

    // Built-in members without a key.
    engine::Style WallStyle;
    engine::Style WindowStyle;
    engine::Style DoorStyle;
    engine::Style OpeningStyle;
    engine::Style ObjectStyle;
    engine::Style DirectionStyle;
    engine::TextStyle PreviewTextStyle;
    engine::Style PreviewLineStyle;
    engine::Style PreviewRegionStyle;
    engine::Style PreviewBaseStyle;
    engine::TextStyle LabelWorkTextStyle1;
    engine::TextStyle LabelWorkTextStyle2;
    engine::Style LabelWorkLineStyle;
    engine::Style WallThematicStyle;

    // The wall, opening, label and drawing code names some members differently; these are
    // the same objects, so a change through one name is seen through the other.
    engine::Style& PreviewStyle() { return ObjectStyle; }
    engine::Style& TrackShapeStyle() { return PreviewRegionStyle; }
    engine::Style& TrackLineStyle() { return PreviewLineStyle; }
    engine::Style& TrackLabelStyle() { return PreviewBaseStyle; }
    engine::TextStyle& TrackTextStyle() { return PreviewTextStyle; }
    engine::Style& DoorSymbolStyle() { return DoorStyle; }
    engine::Style& WindowSymbolStyle() { return WindowStyle; }
    engine::Style& OpeningSymbolStyle() { return OpeningStyle; }
    engine::Style& WallThematicBaseStyle() { return WallThematicStyle; }
    engine::TextStyle& TrackingTextStyle() { return PreviewTextStyle; }
    engine::Style& TrackingLineStyle() { return PreviewLineStyle; }
    engine::Style& TrackingRegionStyle() { return PreviewRegionStyle; }
    engine::TextStyle& LabelOverrideTextStyle1() { return LabelWorkTextStyle1; }
    engine::TextStyle& LabelOverrideTextStyle2() { return LabelWorkTextStyle2; }
    engine::Style& LabelOverrideLineStyle() { return LabelWorkLineStyle; }
};

// Recreates every style member with its built-in default and sets StyleRulerSize to
// "Стандартный"; WallMaterialColors are left as they are.
void InitDefaultStyles(StyleSet& set);

} // namespace styles
