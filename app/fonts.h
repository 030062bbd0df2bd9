#pragma once

#include <QString>
#include <QStringList>

namespace app {

// The fonts the program's forms and styles name, with the installed fonts that stand in for
// them, so that texts measure and render the same on every machine.
struct FontSubstitution {
    QString family;
    QStringList substitutes;
};
[[nodiscard]] const std::vector<FontSubstitution>& FontSubstitutions();

void InstallFontSubstitutions();

// The menu font of BIGFONT ("Tahoma" 9) for menus and the menu bar.
void ApplyBigMenuFont();

} // namespace app
