#pragma once

#include "engine/geometry_types.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace engine {

// The one transform between map units (metres, y north) and view pixels (y down), shared by
// drawing and hit tests.
//
// Pixel coordinates: (0, 0) is the centre of the top-left pixel, so a whole-number coordinate
// names a pixel, as mouse positions do; a painter puts that pixel's centre at x + 0.5. The
// view centre is the middle of the viewport, ((width - 1) / 2, (height - 1) / 2).
//
// ViewScale 1:N (the value 1/N) draws one map metre as 1/N metre at the view's dots per inch.
// RotationAngle turns the map on the view counter-clockwise, in degrees, about the centre.
class ViewTransform {
public:
    // Scales outside this range are refused, so that pixel coordinates stay finite and exact.
    static constexpr double kMinViewScale = 1e-9;
    static constexpr double kMaxViewScale = 1e6;

    ViewTransform();

    QSizeF Viewport() const { return viewport_; }
    // Sizes below one pixel are taken as one pixel.
    void SetViewport(QSizeF size);
    double Dpi() const { return dpi_; }
    void SetDpi(double dpi);

    double ViewScale() const { return viewScale_; }
    // False (and an engine error) for a value that is not finite or out of range.
    bool SetViewScale(double viewScale);
    // Multiplies ViewScale by factor (above 1 zooms in) about the centre.
    bool Zoom(double factor);
    // Zooms by factor keeping the map point under pixel p where it is.
    bool ZoomAt(double factor, QPointF p);

    Point Center() const { return center_; }
    // Non-finite values are ignored.
    void SetCenter(const Point& c);
    // Moves the map by a pixel offset (the content follows the drag).
    void PanPixels(QPointF delta);

    double RotationAngle() const { return angle_; }
    void SetRotationAngle(double degrees);

    // Pixels per map unit.
    double PixelsPerUnit() const { return k_; }
    // Map units per pixel.
    double UnitsPerPixel() const { return 1.0 / k_; }

    QPointF MapToPixel(const Point& p) const
    {
        const double dx = p.X - center_.X, dy = p.Y - center_.Y;
        return {px0_ + (cos_ * dx - sin_ * dy) * k_, py0_ - (sin_ * dx + cos_ * dy) * k_};
    }
    Point PixelToMap(QPointF p) const
    {
        const double u = (p.x() - px0_) / k_, v = (py0_ - p.y()) / k_;
        return {center_.X + cos_ * u + sin_ * v, center_.Y - sin_ * u + cos_ * v};
    }
    double PixelToMapX(double x, double y) const { return PixelToMap({x, y}).X; }
    double PixelToMapY(double x, double y) const { return PixelToMap({x, y}).Y; }
    // A length in pixels as map units, and back.
    double PixelsToUnits(double pixels) const { return pixels / k_; }
    double UnitsToPixels(double units) const { return units * k_; }

    // The map rectangle that holds everything visible (the bounds of the turned viewport).
    Rect ViewBounds() const;
    // Centres the view on r and takes the largest scale that shows all of it. Swapped sides
    // are taken in order; a rectangle of no extent keeps the scale and only centres. False (and
    // an engine error) when a side is not finite.
    bool SetViewBounds(const Rect& r);

    // The pixel rectangle covered by map rectangle r (the bounds of its turned corners).
    QRectF MapToPixelRect(const Rect& r) const;
    // The viewport in pixel coordinates: (-0.5, -0.5) to (width - 0.5, height - 0.5).
    QRectF PixelViewRect() const;

    // The same view on a device with ratio times the pixels (high-resolution screens, images
    // rendered larger): the same centre, scale and turn cover the same map area.
    ViewTransform Scaled(double ratio) const;

    bool operator==(const ViewTransform& o) const;

private:
    void Update();

    QSizeF viewport_{640, 480};
    double dpi_ = 96.0;
    double viewScale_ = 0.01;
    Point center_;
    double angle_ = 0.0;

    // Derived.
    double k_ = 1.0;
    double cos_ = 1.0, sin_ = 0.0;
    double px0_ = 0.0, py0_ = 0.0;
};

} // namespace engine
