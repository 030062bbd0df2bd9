#pragma once

#include "project/action_names.h"

#include <QHash>
#include <QIcon>
#include <QKeySequence>
#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QActionGroup;
class QMenu;
class QToolBar;
class QWidget;

namespace project {

// The start of the warning a lookup of a command the registry does not have gives; the tests
// fail on it.
inline constexpr char kUnknownActionWarning[] = "ActionRegistry: unknown action";

// How an action is made: its name, the texts, and for option and tool actions the check state.
// Actions of one non-empty group are mutually exclusive (the tool actions).
struct ActionEntry {
    ActionName name;
    QString caption{};
    QString hint{}; // the caption when empty
    QKeySequence shortcut{};
    QIcon icon{}; // used only where the picture table (action_pictures.h) has none
    bool checkable = false;
    bool checked = false; // the design state of a checkable action
    QString group{};
};

// Whether a registry holds every command its form looks up. The main window's and a form's own
// do, and a lookup of a command they lack is a fault, warned with kUnknownActionWarning. A test
// that builds only some controllers holds a part, and there a command of a controller it did
// not build is simply missing.
enum class ActionSet { Complete, Partial };

// The action manager of the main window: the actions by name and the menus (MENU_…) and tool
// bars (TOOLBAR_…) by name, so that every controller adds its commands without touching the
// main window. Every action runs through it: BeforeExecute is emitted first (the main window
// hides the refusal panel there), then the command. A checkable action has toggled its check
// state before either runs.
class ActionRegistry : public QObject {
    Q_OBJECT
public:
    // owner: the window whose shortcuts the actions are (the main window).
    explicit ActionRegistry(QWidget* owner, ActionSet set = ActionSet::Complete);
    ~ActionRegistry() override;

    // A new action; null (and nothing made) when the name is taken.
    QAction* Add(const ActionEntry& entry, std::function<void()> execute);
    // Whether the command is made, for a controller that makes a command another may have
    // made already; never a warning.
    [[nodiscard]] bool Has(ActionName name) const;
    // Null when no action has that name; a complete set warns of it (kUnknownActionWarning).
    [[nodiscard]] QAction* Action(ActionName name) const;
    [[nodiscard]] QStringList ActionNames() const;
    // Runs a registered action as if the user chose it (toggling a checkable one first);
    // false for an unknown or disabled action.
    bool Execute(ActionName name);
    // The state of a command; false for an unknown one.
    [[nodiscard]] bool IsChecked(ActionName name) const;
    [[nodiscard]] bool IsEnabled(ActionName name) const;
    // Nothing for an unknown command.
    void SetChecked(ActionName name, bool checked);
    void SetEnabled(ActionName name, bool enabled);

    // Menus and tool bars are made by the main window and named here; an empty one is
    // hidden until it gets an action.
    void AddMenu(const QString& name, QMenu* menu);
    void AddToolBar(const QString& name, QToolBar* toolBar);
    [[nodiscard]] QMenu* Menu(const QString& name) const;
    [[nodiscard]] QToolBar* ToolBar(const QString& name) const;

    // Appends the named action (or, for kMenuSeparator, a separator); false when either is
    // unknown.
    bool PlaceInMenu(const QString& menuName, ActionName actionName);
    // Appends to the closing block of the menu, which stays its end: commands placed later
    // by PlaceInMenu come before the block.
    bool PlaceAtMenuEnd(const QString& menuName, ActionName actionName);
    bool PlaceOnToolBar(const QString& toolBarName, ActionName actionName);

Q_SIGNALS:
    void BeforeExecute(QAction* action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Run(QAction* action);
    static void UpdateVisibility(QWidget* container);

    QWidget* owner_;
    ActionSet set_;
    QHash<QString, QAction*> actions_;
    QHash<QString, std::function<void()>> commands_;
    QHash<QString, QActionGroup*> groups_;
    QHash<QString, QMenu*> menus_;
    QHash<QString, QAction*> menuEnds_; // the first entry of a menu's closing block
    QHash<QString, QToolBar*> toolBars_;
};

} // namespace project
