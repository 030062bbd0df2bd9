#pragma once

#include <QString>

class QWidget;

namespace common {

// INTERFACE/BIGFONT of settings.dat reads exactly "1": forms enlarge their font by 1 point.
[[nodiscard]] bool BigFontEnabled();

// Gives a form its design font (family, points), 1 point larger when BigFontEnabled().
void SetFormFont(QWidget* form, const QString& family, double pointSize);
// Enlarges the widget's current font by 1 point when BigFontEnabled().
void EnlargeFontIfBig(QWidget* widget);

} // namespace common
