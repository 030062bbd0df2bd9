#pragma once

#include "engine/map_events.h"

// The arithmetic of the map view commands: the wheel steps, the scroll-bar joystick, the
// standard scales and the status texts, as plain values.

#include "engine/geometry_types.h"
#include "engine/map_snap.h"

#include <QString>

#include <optional>

namespace project {

// The denominator of a scale (1:N), with the rounding noise of 1 / ViewScale taken off so that
// 1:50 reads as 50 and not as 49.99999999999999.
[[nodiscard]] double ScaleDenominator(double viewScale);

// The denominator one wheel step leads to from denominator s: forward zooms in, backward out,
// by steps that grow with the scale. 0 for a forward step at exactly 1:1 (no zoom there);
// forward from exactly 1:10, where the band's step would give 0, the finer step gives 1:9.
[[nodiscard]] double WheelStepDenominator(double s, bool forward);

// "Масштаб 1:" and the denominator with up to five decimals (status panel 3).
[[nodiscard]] QString ScaleStatusText(double denominator);
// "X: 12.34 ,Y: 5.60" (status panel 1).
[[nodiscard]] QString CursorStatusText(double x, double y);

// Scroll codes of the bars beside the maps.
enum ScrollCode : int {
    kScrollLineUp = 0,
    kScrollLineDown = 1,
    kScrollPageUp = 2,
    kScrollPageDown = 3,
    kScrollPosition = 4,
    kScrollTrack = 5,
    kScrollTop = 6,
    kScrollBottom = 7,
    kScrollEnd = 8,
};

// The bars are a joystick that springs back to the middle: range 0 to 100, steps of 50.
inline constexpr int kScrollBarMaximum = 100;
inline constexpr int kScrollBarMiddle = kScrollBarMaximum / 2;

// The new view centre after a scroll of the horizontal or the vertical bar, or none when the
// code does not move the map. A step is a tenth of the visible width or height; a page goes to
// the visible edge. For a drag (track), barPosition is where the thumb was and scrollPos where
// it is now.
[[nodiscard]] std::optional<engine::Point> ScrollCenter(bool horizontal, int code, int barPosition,
                                                        int scrollPos,
                                                        const engine::Rect& viewBounds,
                                                        const engine::Point& center);

// The fixed scales of the scale menu (POPUP_ZOOMTO_50 … POPUP_ZOOMTO_10000).
inline constexpr int kFixedScales[] = {50, 100, 200, 500, 1000, 2000, 5000, 10000};

// The standard scale of a floor by its ScaleFix text: 100 … 10000 as listed; none for any
// other text (also "50").
[[nodiscard]] std::optional<int> StandardScaleOf(const QString& scaleFix);

// The view tools, in the order the tool selector (F2) steps through them.
enum class ViewTool { None, Select, Pan, ZoomIn, ZoomOut, ZoomFree };
// The tool the selector goes to from the checked one: select → pan → zoom in → zoom out →
// select; from none (or free zoom) to select.
[[nodiscard]] ViewTool NextViewTool(ViewTool checked);

// The Action of the selection tool with the vertex switches: 41 when adding vertices, else 40
// when editing them, else 1005.
[[nodiscard]] int SelectionAction(bool vertexEdit, bool vertexAdd);

// The snapping a map gets with the floor display, the floor switch and the snapping toggle:
// every kind on while snapping is checked, else none; midpoints and centres off either way.
// The radius and the mark keep what they were set to.
void ApplySnapRule(engine::SnapOption& option, bool checked);

// The rotation typed into the rotation dialog: a decimal number with "."; none for an empty
// text, a lone sign or point, or anything else that is not a number.
[[nodiscard]] std::optional<double> RotationFromText(const QString& text);

} // namespace project
