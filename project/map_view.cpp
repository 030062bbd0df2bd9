/*
 * Computes scales, view centres, tool order and status texts for the map view without touching a
 * map. ScaleDenominator turns a view scale into N of 1:N, and WheelStepDenominator steps from that
 * N to the next.
 */
#include "project/map_view.h"

#include "common/number_text.h"

#include <cmath>

namespace project {

double ScaleDenominator(double viewScale)
{
    const double s = 1.0 / viewScale;
    // The tolerance is relative: 49.99999999999999 becomes 50, while 0.25 or 33.3 stays as it is.
    const double whole = std::round(s);
    if (whole != 0.0 && std::abs(s - whole) <= 1e-9 * std::abs(s))
        return whole;
    return s;
}

double WheelStepDenominator(double s, bool forward)
{
    if (s < 0.001)
        return 0.001;
    // Below 1:1 the wheel halves or doubles: 0.5 goes to 0.25 forward and to 1 backward.
    if (s < 1)
        return forward ? s / 2 : s / 0.5;
    struct Band {
        double below;
        double step;
    };
    static constexpr Band bands[] = {{10, 1}, {50, 10}, {200, 25}, {800, 50}, {1500, 100}};
    double step = 1000;
    double finer = 1;
    // The first band whose limit lies above s gives the step, so 50 falls in the 25 band and 1500
    // keeps the 1000 step. Meanwhile finer trails one band behind.
    for (const Band& b : bands) {
        if (s < b.below) {
            step = b.step;
            break;
        }
        finer = b.step;
    }
    if (!forward)
        return s + step;
    // At the bottom of a band (1:10) a whole step would end at 0: the finer band's step goes on
    // from there. At 1:1 there is no finer whole step and the wheel stops.
    if (s - step <= 0 && s > 1)
        return s - finer;
    // Examples: 200 goes to 150, 1500 goes to 500, and 1 goes to 0, which the caller must not
    // divide by.
    return s - step;
}

QString ScaleStatusText(double denominator)
{
    return QString::fromUtf8("Масштаб 1:") +
           common::FormatFloat(QStringLiteral("0.#####"), denominator);
}

QString CursorStatusText(double x, double y)
{
    return QStringLiteral("X: ") + common::FormatFloat(QStringLiteral("0.00"), x) +
           QStringLiteral(" ,") + QStringLiteral("Y: ") +
           common::FormatFloat(QStringLiteral("0.00"), y);
}

std::optional<engine::Point> ScrollCenter(bool horizontal, int code, int barPosition, int scrollPos,
                                          const engine::Rect& viewBounds,
                                          const engine::Point& center)
{
    // A fifth of the half width is a tenth of the whole: a view from 0 to 100 centred on 50 steps
    // by 10.
    const double stepX = (center.X - viewBounds.Left) / 5;
    const double stepY = (viewBounds.Top - center.Y) / 5;
    engine::Point c = center;
    switch (code) {
    // Map Y grows upwards, so scrolling up adds to Y while scrolling left subtracts from X.
    case kScrollLineUp:
        horizontal ? c.X -= stepX : c.Y += stepY;
        break;
    case kScrollLineDown:
        horizontal ? c.X += stepX : c.Y -= stepY;
        break;
    case kScrollPageUp:
        horizontal ? c.X = viewBounds.Left : c.Y = viewBounds.Top;
        break;
    case kScrollPageDown:
        horizontal ? c.X = viewBounds.Right : c.Y = viewBounds.Bottom;
        break;
    case kScrollTrack: {
        // Every move of the thumb is one step, towards where it went.
        const bool forward = barPosition - scrollPos < 1;
        if (horizontal)
            c.X += forward ? stepX : -stepX;
        else
            c.Y += forward ? -stepY : stepY;
        break;
    }
    default:
        return std::nullopt;
    }
    return c;
}

std::optional<int> StandardScaleOf(const QString& scaleFix)
{
    static constexpr int standard[] = {100, 200, 500, 1000, 2000, 5000, 10000};
    for (int s : standard) {
        // The text must match exactly; "100 " or "0100" gives none.
        if (scaleFix == QString::number(s))
            return s;
    }
    return std::nullopt;
}

ViewTool NextViewTool(ViewTool checked)
{
    switch (checked) {
    case ViewTool::Select:
        return ViewTool::Pan;
    case ViewTool::Pan:
        return ViewTool::ZoomIn;
    case ViewTool::ZoomIn:
        return ViewTool::ZoomOut;
    default:
        return ViewTool::Select;
    }
}

int SelectionAction(bool vertexEdit, bool vertexAdd)
{
    if (vertexAdd)
        return engine::kActionVertexAdd;
    return vertexEdit ? engine::kActionVertexEdit : engine::kActionProgramSelect;
}

void ApplySnapRule(engine::SnapOption& option, bool checked)
{
    if (checked)
        option.EnableAll();
    else
        option.DisableAll();
    // These two calls must follow EnableAll, which would turn both kinds on again.
    option.SetOption5(false);
    option.SetOption4(false);
}

std::optional<double> RotationFromText(const QString& text)
{
    return common::TryStrToFloat(text);
}

} // namespace project
