#pragma once

#include "tests/engine/engine_fixture.h"
#include "tests/support/test_support.h"

#include "engine/map_control.h"
#include "engine/resource_library.h"

#include <QColor>
#include <QDir>
#include <QImage>

#include <cmath>
#include <functional>

namespace kvz::test {

// ViewScale at which one map metre is drawn as pixelsPerMetre pixels at the given dpi.
inline double ScaleForPixels(double pixelsPerMetre, double dpi)
{
    return pixelsPerMetre * 0.0254 / dpi;
}

inline bool Near(QColor a, QColor b, int tolerance = 40)
{
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Pixels of image inside rect matching the predicate.
inline int CountPixels(const QImage& image, const QRect& rect,
                       const std::function<bool(QColor)>& match)
{
    int n = 0;
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (match(image.pixelColor(x, y)))
                ++n;
    return n;
}

// The bounding box of the pixels matching the predicate (null when none).
inline QRect InkBox(const QImage& image, const std::function<bool(QColor)>& match,
                    QRect within = {})
{
    const QRect r = within.isNull() ? image.rect() : within.intersected(image.rect());
    int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (match(image.pixelColor(x, y))) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    return x0 == INT_MAX ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
}

// A map over a workspace with the shipped libraries, 400 x 300 pixels, 10 pixels a metre,
// centred on (20, 15): map x 0..40 runs across, y 0..30 up.
class MapTest : public EngineTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ws.Resources().LoadDefaultLibraries(
            QDir(sourceDir()).filePath(QStringLiteral("resources"))))
            << engine::EngineError().Description().toStdString();
        ds = Create();
        ASSERT_TRUE(ds);
        map.resize(400, 300);
        ASSERT_TRUE(map.Connect(&ws));
        ASSERT_TRUE(map.SetViewScale(ScaleForPixels(10, map.View().Dpi())));
        map.SetCenter({20, 15});
    }

    // A mixed dataset with a type_ field.
    engine::DatasetPtr MakeDataset(const QString& name)
    {
        auto d = ds->CreateDataset(name, engine::kDatasetMixed, 0, WideBounds());
        EXPECT_TRUE(d) << engine::EngineError().Description().toStdString();
        EXPECT_TRUE(d->CreateField(TextField(QStringLiteral("type_"))));
        return d;
    }

    qint64 AddRecord(const engine::DatasetPtr& d, const engine::Geometry& g,
                     const QString& type = {})
    {
        auto rs = d->Query(QStringLiteral("-1>0"));
        EXPECT_TRUE(rs && rs->AddNew(g));
        if (!type.isEmpty())
            rs->SetFieldValue(QStringLiteral("type_"), type);
        EXPECT_TRUE(rs->Update()) << engine::EngineError().Description().toStdString();
        return rs->GetID();
    }

    // The widget pixel of a map point.
    QPoint Px(double x, double y) const
    {
        const QPointF p = map.MapToPixel({x, y});
        return QPoint(static_cast<int>(std::lround(p.x())), static_cast<int>(std::lround(p.y())));
    }
    QColor At(double x, double y) { return map.MapImage().pixelColor(Px(x, y)); }

    void Keep(const QString& name) { map.MapImage().save(outputPath(name)); }

    engine::DataSourcePtr ds;
    engine::MapControl map;
};

} // namespace kvz::test
