#include "app/fonts.h"

#include <QApplication>
#include <QFont>

#include <vector>

namespace app {

const std::vector<FontSubstitution>& FontSubstitutions()
{
    // Liberation is metric-compatible with Arial and Courier New; DejaVu covers Cyrillic
    // fully and is the nearest installed face to Tahoma and to the narrow drafting font.
    static const std::vector<FontSubstitution> table = {
        {QStringLiteral("Tahoma"), {QStringLiteral("DejaVu Sans")}},
        {QStringLiteral("Arial"),
         {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")}},
        {QStringLiteral("Courier New"),
         {QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")}},
        {QStringLiteral("GOST type A"),
         {QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")}},
    };
    return table;
}

void InstallFontSubstitutions()
{
    for (const FontSubstitution& s : FontSubstitutions())
        QFont::insertSubstitutions(s.family, s.substitutes);
}

void ApplyBigMenuFont()
{
    const QFont menuFont(QStringLiteral("Tahoma"), 9);
    QApplication::setFont(menuFont, "QMenu");
    QApplication::setFont(menuFont, "QMenuBar");
}

} // namespace app
