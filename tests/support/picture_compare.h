#pragma once

// Comparing small pictures (icons, previews) as a person would.

#include <QIcon>
#include <QImage>

#include <QString>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace kvz::test {

inline QImage RenderIcon(const QIcon& icon, int side, QIcon::Mode mode = QIcon::Normal)
{
    return icon.pixmap(QSize(side, side), mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Pixels that a person sees as different: a clear step in colour or in cover.
inline int DifferentPixels(const QImage& a, const QImage& b)
{
    int different = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int step =
                std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            different += step > 60 ? 1 : 0;
        }
    return different + std::abs(a.width() * a.height() - b.width() * b.height());
}

// The pixels a person sees as drawn: more than a faint cover.
inline int DrawnPixels(const QImage& image)
{
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            drawn += qAlpha(image.pixel(x, y)) > 64 ? 1 : 0;
    return drawn;
}

// Fewer different pixels than this at 24 px, and two pictures read as one.
inline constexpr int kDistinctPixels = 12;

struct LabelledPicture {
    QString label;
    QImage image;
};

// The pairs of pictures (by label) that a person would take for one another.
inline std::vector<std::pair<QString, QString>>
LookAlikes(const std::vector<LabelledPicture>& pictures)
{
    std::vector<std::pair<QString, QString>> alike;
    for (size_t i = 0; i < pictures.size(); ++i)
        for (size_t j = i + 1; j < pictures.size(); ++j)
            if (DifferentPixels(pictures[i].image, pictures[j].image) < kDistinctPixels)
                alike.emplace_back(pictures[i].label, pictures[j].label);
    return alike;
}

} // namespace kvz::test
