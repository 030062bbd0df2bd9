/*
 * Measures text in map units and keeps the parts of a text geometry in step with affine maps. Font
 * metrics are read once per face at one large pixel size and leave here only as ratios to the line
 * height or mean character width, so one cache entry serves every text size. A part's box is its
 * measured extent, shifted by the alignment and turned about the anchor, and the bounds unite
 * these boxes. The shared view scale matters only to fixed-size styles.
 */
#include "engine/geometry_text.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QStringList>

#include <atomic>
#include <cmath>
#include <map>
#include <numbers>
#include <tuple>

namespace engine {

namespace {

std::atomic<double> gTextViewScale{0.01};

constexpr double kRad = std::numbers::pi / 180.0;
// Metrics are taken at this pixel size and scaled: large enough that hinting does not matter.
constexpr int kMeasurePixels = 256;

// Filled by MetricsFor; metrics stays empty when the estimate is in use, and MeasureText then
// counts characters.
struct FontMetrics {
    double lineHeight = 0.0; // pixels
    double ascent = 0.0;
    double capHeight = 0.0;
    double meanCharWidth = 0.0;
    std::optional<QFontMetricsF> metrics;
};

const FontMetrics& MetricsFor(const TextStyle& style)
{
    using Key = std::tuple<QString, bool, bool>;
    // One cache per thread, so no lock is needed. The returned reference holds only until a later
    // call on the same thread clears the map.
    thread_local std::map<Key, FontMetrics> cache;
    const Key key{style.FontName, style.Bold, style.Italic};
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    // Clearing comes before the insertion, so the entry about to be returned survives.
    if (cache.size() > 64)
        cache.clear();
    FontMetrics m;
    // Fonts need a GUI application; headless callers (tools, benchmarks) get a plain estimate.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QFont font(style.FontName);
        font.setPixelSize(kMeasurePixels);
        font.setBold(style.Bold);
        font.setItalic(style.Italic);
        m.metrics.emplace(font);
        m.lineHeight = m.metrics->height();
        m.ascent = m.metrics->ascent();
        m.capHeight = m.metrics->capHeight();
        m.meanCharWidth = m.metrics->averageCharWidth();
    }
    if (m.lineHeight <= 0) {
        m.metrics.reset();
        m.lineHeight = kMeasurePixels * 1.15;
        m.meanCharWidth = kMeasurePixels * 0.55;
    }
    // The negated tests also catch NaN. The estimate passes here too: 294.4 high gives an ascent
    // of 230.4 and capitals of 184.32.
    if (!(m.ascent > 0) || m.ascent > m.lineHeight)
        m.ascent = m.lineHeight * 0.9 / 1.15;
    if (!(m.capHeight > 0) || m.capHeight > m.ascent)
        m.capHeight = m.ascent * 0.8;
    return cache.emplace(key, std::move(m)).first->second;
}

} // namespace

QStringList TextLines(const QString& text)
{
    QString t = text;
    // CR LF must go first, or each pair would count as two breaks. An empty text still yields one
    // empty line, so it measures one line high.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}

void SetTextViewScale(double viewScale)
{
    // Zero, negative or non-finite scales are ignored and the previous one stays, which keeps the
    // division in TextLineHeight valid.
    if (std::isfinite(viewScale) && viewScale > 0)
        gTextViewScale = viewScale;
}

double TextViewScale()
{
    return gTextViewScale;
}

double TextLineHeight(const TextStyle& style, double viewScale)
{
    if (style.FixedSize) {
        if (!(viewScale > 0) || !std::isfinite(viewScale))
            viewScale = TextViewScale();
        // A FixedFontSize of 30 at scale 0.01 gives 30 / 100 = 0.3 map units.
        return style.FixedFontSize / (10000.0 * viewScale);
    }
    return style.FontHeight;
}

TextLineMetrics MeasureTextLine(const TextStyle& style, double viewScale)
{
    const double h = std::abs(TextLineHeight(style, viewScale));
    if (!std::isfinite(h))
        return {};
    const FontMetrics& m = MetricsFor(style);
    return {h, m.ascent / m.lineHeight * h, m.capHeight / m.lineHeight * h};
}

TextExtent MeasureText(const QString& text, const TextStyle& style, double viewScale)
{
    const double h = std::abs(TextLineHeight(style, viewScale));
    if (!std::isfinite(h))
        return {};
    const FontMetrics& m = MetricsFor(style);
    const QStringList lines = TextLines(text);
    double widest = 0.0;
    for (const QString& line : lines) {
        double px = m.metrics ? m.metrics->horizontalAdvance(line) : m.meanCharWidth * line.size();
        // By the estimate, ten characters at height 2 give 1408 / 294.4 * 2, about 9.57.
        double w = px / m.lineHeight * h;
        if (style.FontWidth > 0 && m.meanCharWidth > 0)
            w = px / m.meanCharWidth * style.FontWidth;
        widest = std::max(widest, w);
    }
    return {widest, h * lines.size()};
}

std::optional<TextPart> GeoText::GetPart(int i) const
{
    if (i < 1 || i > PartCount())
        return std::nullopt;
    return parts_[static_cast<std::size_t>(i - 1)];
}

bool GeoText::SetPart(int i, const TextPart& part)
{
    if (i < 1 || i > PartCount())
        return false;
    parts_[static_cast<std::size_t>(i - 1)] = part;
    return true;
}

bool GeoText::RemovePart(int i)
{
    if (i < 1 || i > PartCount())
        return false;
    // Later parts move down by one index.
    parts_.erase(parts_.begin() + (i - 1));
    return true;
}

Points GeoText::PartBox(int i, double viewScale) const
{
    const std::optional<TextPart> part = GetPart(i);
    if (!part)
        return {};
    const TextExtent e = MeasureText(part->Text, textStyle_, viewScale);
    // Align: rows top, middle, bottom; columns left, centre, right. Unknown codes: top-left.
    const int align = textStyle_.Align >= 0 && textStyle_.Align <= 8 ? textStyle_.Align : 0;
    // Code 5 gives column 2 and row 1: the box runs from -Width to 0 and from -Height/2 to
    // Height/2 about the anchor.
    const int col = align % 3, row = align / 3;
    const double x0 = -col * e.Width / 2;
    const double y1 = row * e.Height / 2; // top edge above the anchor
    const double a = (part->Angle + textStyle_.Angle) * kRad;
    const double c = std::cos(a), s = std::sin(a);
    Points box;
    for (const Point& local : {Point{x0, y1 - e.Height}, Point{x0 + e.Width, y1 - e.Height},
                               Point{x0 + e.Width, y1}, Point{x0, y1}, Point{x0, y1 - e.Height}})
        box.AddXY(part->X + c * local.X - s * local.Y, part->Y + s * local.X + c * local.Y);
    return box;
}

Rect GeoText::BoundsAt(double viewScale) const
{
    Rect r = Rect::Empty();
    for (int i = 1; i <= PartCount(); ++i) {
        const Points box = PartBox(i, viewScale);
        for (const Point& p : box.Data())
            r.Unite(p);
    }
    return r;
}

void GeoText::Transform(const Affine& t)
{
    const double styleAngle = textStyle_.Angle * kRad;
    // A pure shift leaves the angles untouched, free of rounding from the trigonometry.
    const bool turns = !(t.A == 1.0 && t.B == 0.0 && t.C == 0.0 && t.D == 1.0);
    for (TextPart& part : parts_) {
        const Point anchor = t.Apply({part.X, part.Y});
        const double drawn = part.Angle * kRad + styleAngle;
        const Point dir = t.ApplyVector({std::cos(drawn), std::sin(drawn)});
        part.X = anchor.X;
        part.Y = anchor.Y;
        if (turns && (dir.X != 0 || dir.Y != 0)) {
            // Turn by the difference, so that the angle stays near its old value.
            const double turned = std::atan2(dir.Y, dir.X) - styleAngle;
            // A part at 350 turned by 20 has its direction at 10; the remainder of -340 is 20, so
            // it becomes 370.
            part.Angle += std::remainder(turned - part.Angle * kRad, 2 * std::numbers::pi) / kRad;
        }
    }
    // Scaling by 2 and 8 gives sqrt(16) = 4. A FontWidth of 0 stays 0 and keeps meaning the font's
    // own width; FixedFontSize is left alone.
    const double k = std::sqrt(std::abs(t.Determinant()));
    if (k != 1.0 && std::isfinite(k)) {
        textStyle_.FontHeight *= k;
        textStyle_.FontWidth *= k;
    }
}

} // namespace engine
