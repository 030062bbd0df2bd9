/*
 * Sizes form fonts by the big-font setting, which both setters ask for through BigFontEnabled() on
 * each call, so a later change leaves fonts already set alone.
 */
#include "common/form_font.h"

#include "common/global_var.h"
#include "common/ini_file.h"

#include <QFont>
#include <QWidget>

namespace common {

bool BigFontEnabled()
{
    QString file = GlobalVar().Settings.SettingsFile;
    if (file.isEmpty())
        file = QString::fromUtf8(kSettingsFileName);
    return IniReadString(file, QStringLiteral("INTERFACE"), QStringLiteral("BIGFONT")) ==
           QLatin1String("1");
}

void SetFormFont(QWidget* form, const QString& family, double pointSize)
{
    QFont font(family);
    font.setPointSizeF(pointSize + (BigFontEnabled() ? 1 : 0));
    form->setFont(font);
}

// The increase adds up: two calls take 8 points to 10, so call once per widget.
void EnlargeFontIfBig(QWidget* widget)
{
    if (!BigFontEnabled())
        return;
    QFont font = widget->font();
    font.setPointSizeF(font.pointSizeF() + 1);
    widget->setFont(font);
}

} // namespace common
