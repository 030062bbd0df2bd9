#pragma once

#include "project/action_names.h"

#include <QIcon>
#include <QString>

#include <vector>

class QAction;
class QWidget;

namespace project {

// The icon theme of the program, set at start so that the generic commands look the same on
// every desktop.
inline constexpr char kIconThemeName[] = "breeze";

// Makes kIconThemeName the program's icon theme. The system's icon folders join the search
// path where the platform leaves them out (the offscreen platform lists none).
void UseProgramIconTheme();

// Where the picture of a command comes from: a name of the icon theme for the generic
// commands, or one of the program's own pictures (resources/icons/actions/<file>.svg, compiled
// in) for the commands of this field. Exactly one of the two is set.
struct ActionPicture {
    ActionName action;
    const char* themeName;
    const char* file;
};

// The one table of the commands' pictures, for the actions of every form.
[[nodiscard]] const std::vector<ActionPicture>& ActionPictures();
[[nodiscard]] const ActionPicture* FindActionPicture(ActionName action);
// The picture of the command an action on a tool bar or in a menu is, by its object name (the
// name it was made with); null for an action that is no command of the table.
[[nodiscard]] const ActionPicture* FindActionPicture(const QAction& action);
// The resource path of one of the program's own pictures.
[[nodiscard]] QString ActionPictureFile(const char* file);

// The picture of the named command; null when the table has none for it or its theme name
// does not resolve (no icon theme installed).
[[nodiscard]] QIcon ActionPictureIcon(ActionName action);
[[nodiscard]] QIcon ActionPictureIcon(const QAction& action);

// Gives the action its picture from the table by its object name; false (and the action left
// as it was) when the table has none that resolves.
bool GiveActionPicture(QAction* action);

} // namespace project
