#pragma once

// The quick menus of the plan: which one the selection calls for, and what each holds.

#include "project/action_names.h"

#include <QString>

#include <optional>
#include <vector>

namespace project {

enum class QuickMenu {
    None,
    Wall,
    Door,
    Cosmo,
    Text,
    Room,
    Rect,
    Many,
    Pt,
    Abris,
    Group,
    Line,
    Label,
};

// "PopupMenuQuickWall" …; empty for None.
[[nodiscard]] QString QuickMenuName(QuickMenu menu);

// What the choice looks at: how many geometries are selected and, for one, its dataset, its
// type_ text and its geometry type code.
struct QuickMenuSubject {
    int selectedCount = 0;
    QString dataset;
    QString type;
    int geometryType = 0;
};

// The menu for the selection on the floor with that suffix: several objects have one menu;
// one object of the floor's object_ dataset is taken by its type_, else by its geometry (the
// abris menu on the special floors); the floor's cosmetic_ and room_ datasets have a menu each.
[[nodiscard]] QuickMenu ChooseQuickMenu(const QuickMenuSubject& subject, const QString& floorSuffix,
                                        bool specialFloor);

// What a menu's own item does that no command does.
enum class QuickOwn {
    None,          // runs its action
    InfoPage,      // shows the object information page
    DefineAsHouse, // makes the object one of the structures
    LabelSettings, // opens the label dialog, as a double click on the label does
};

// One item of a quick menu. An item with a caption is the menu's own; an item without one is
// the named action itself, with its caption, hint, image and command. A separator has neither.
struct QuickMenuItem {
    const char* name;
    const char* caption;              // null: the action's own item
    std::optional<ActionName> action; // the action run or shown; none for the items of the menu
    QuickOwn own = QuickOwn::None;
};

// The items of a menu in order; empty for None.
[[nodiscard]] const std::vector<QuickMenuItem>& QuickMenuItems(QuickMenu menu);

} // namespace project
