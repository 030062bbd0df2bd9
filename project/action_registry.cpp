/*
 * Keeps the commands of a window by name and routes each run of them through one place. Add makes
 * the QAction and files it and its function under the same name; a click, a shortcut or Execute
 * then all end in Run, which emits BeforeExecute and calls the function. Menus and tool bars have
 * to be registered before commands can be placed in them, and a command has to be added before it
 * is placed. The registry also filters the events of these containers, so that each is shown or
 * hidden as its commands come and go.
 */
#include "project/action_registry.h"

#include "project/action_pictures.h"

#include <QAction>
#include <QActionEvent>
#include <QActionGroup>
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QToolBar>
#include <QVariant>
#include <QWidget>

#include <ostream>

namespace project {

std::ostream& operator<<(std::ostream& out, ActionName name)
{
    return out << name.Latin1();
}

namespace {

// Separators and hidden actions do not count, so a container that holds only those is treated as
// empty. A disabled action does count: it is still shown, greyed.
bool HasCommands(const QWidget* container)
{
    for (const QAction* a : container->actions()) {
        if (!a->isSeparator() && a->isVisible())
            return true;
    }
    return false;
}

} // namespace

// The owner is also the QObject parent, so it deletes the registry with itself.
ActionRegistry::ActionRegistry(QWidget* owner, ActionSet set)
    : QObject(owner), owner_(owner), set_(set)
{
}

ActionRegistry::~ActionRegistry() = default;

// A taken name keeps its first action and function, and the new function is dropped; the check
// comes before anything is created, so nothing has to be undone.
QAction* ActionRegistry::Add(const ActionEntry& entry, std::function<void()> execute)
{
    const QString name = entry.name.ToString();
    if (actions_.contains(name)) {
        qWarning("ActionRegistry: action name %s is taken", entry.name.Latin1());
        return nullptr;
    }
    // The table's picture before the controller's own, so that every form's commands look
    // alike; the controller's stands in where the table's cannot be had.
    QIcon icon = ActionPictureIcon(entry.name);
    if (icon.isNull())
        icon = entry.icon;
    auto* action = new QAction(icon, entry.caption, owner_);
    action->setObjectName(name);
    const QString hint = entry.hint.isEmpty() ? entry.caption : entry.hint;
    action->setToolTip(hint);
    action->setStatusTip(hint);
    if (!entry.shortcut.isEmpty()) {
        // A window shortcut works only through a widget the action belongs to. That is why the
        // action is also added to owner_ below: it then answers to its key even when no menu or
        // tool bar holds it.
        action->setShortcut(entry.shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
    }
    if (entry.checkable) {
        // Checkable has to come first, as a check state means nothing on a plain action. Setting
        // the state here runs no command, because setChecked does not emit triggered.
        action->setCheckable(true);
        action->setChecked(entry.checked);
    }
    if (!entry.group.isEmpty()) {
        // The reference is into the hash: an unknown group name inserts a null entry, and
        // assigning through the reference stores the new group there. QActionGroup is exclusive by
        // default, so checking one member unchecks the others.
        QActionGroup*& group = groups_[entry.group];
        if (!group) {
            group = new QActionGroup(this);
            group->setObjectName(entry.group);
        }
        group->addAction(action);
    }
    if (owner_)
        owner_->addAction(action);
    actions_.insert(name, action);
    // Run finds the function by the action's object name, so that name must not be changed after
    // this point.
    commands_.insert(name, std::move(execute));
    // With the registry as context the connection ends when the registry is destroyed, so an
    // action that outlives it cannot call into it.
    connect(action, &QAction::triggered, this, [this, action] { Run(action); });
    return action;
}

bool ActionRegistry::Has(ActionName name) const
{
    return actions_.contains(name.View());
}

// The const queries and setters below all look up through here, so in a complete set each of them
// warns of an unknown name. Use Has to ask without a warning.
QAction* ActionRegistry::Action(ActionName name) const
{
    QAction* action = actions_.value(name.View(), nullptr);
    if (!action && set_ == ActionSet::Complete)
        qWarning("%s %s", kUnknownActionWarning, name.Latin1());
    return action;
}

QStringList ActionRegistry::ActionNames() const
{
    QStringList names = actions_.keys();
    // The key order of a QHash is arbitrary and may differ between runs; sorting gives a stable
    // list.
    names.sort();
    return names;
}

// trigger leads to Run directly, so the command has returned before this does. True means that the
// action was triggered, not that its command succeeded.
bool ActionRegistry::Execute(ActionName name)
{
    QAction* action = Action(name);
    if (!action || !action->isEnabled())
        return false;
    action->trigger();
    return true;
}

bool ActionRegistry::IsChecked(ActionName name) const
{
    const QAction* action = Action(name);
    return action && action->isChecked();
}

bool ActionRegistry::IsEnabled(ActionName name) const
{
    const QAction* action = Action(name);
    return action && action->isEnabled();
}

// Changes the state without running the command, since triggered is not emitted.
void ActionRegistry::SetChecked(ActionName name, bool checked)
{
    if (QAction* action = Action(name))
        action->setChecked(checked);
}

void ActionRegistry::SetEnabled(ActionName name, bool enabled)
{
    if (QAction* action = Action(name))
        action->setEnabled(enabled);
}

void ActionRegistry::Run(QAction* action)
{
    Q_EMIT BeforeExecute(action);
    // The function is tested as well as found, because calling an empty std::function throws.
    const auto it = commands_.constFind(action->objectName());
    if (it != commands_.cend() && *it)
        (*it)();
}

void ActionRegistry::AddMenu(const QString& name, QMenu* menu)
{
    menu->setObjectName(name);
    menus_.insert(name, menu);
    menu->installEventFilter(this);
    // The filter reports later changes only, so the state at registration is worked out once here.
    UpdateVisibility(menu);
}

void ActionRegistry::AddToolBar(const QString& name, QToolBar* toolBar)
{
    toolBar->setObjectName(name);
    toolBars_.insert(name, toolBar);
    toolBar->installEventFilter(this);
    UpdateVisibility(toolBar);
}

QMenu* ActionRegistry::Menu(const QString& name) const
{
    return menus_.value(name, nullptr);
}

QToolBar* ActionRegistry::ToolBar(const QString& name) const
{
    return toolBars_.value(name, nullptr);
}

bool ActionRegistry::PlaceInMenu(const QString& menuName, ActionName actionName)
{
    QMenu* menu = Menu(menuName);
    if (!menu)
        return false;
    // Null while the menu has no closing block, and inserting before null appends. With New and
    // Exit in the menu and Exit as its closing block, placing Save gives New, Save, Exit.
    QAction* end = menuEnds_.value(menuName, nullptr);
    if (actionName == kMenuSeparator) {
        menu->insertSeparator(end);
        return true;
    }
    QAction* action = Action(actionName);
    if (!action)
        return false;
    menu->insertAction(end, action);
    return true;
}

bool ActionRegistry::PlaceAtMenuEnd(const QString& menuName, ActionName actionName)
{
    QMenu* menu = Menu(menuName);
    if (!menu)
        return false;
    // The separator is told apart first, so that its name is not looked up as a command.
    const bool separator = actionName == kMenuSeparator;
    QAction* action = separator ? menu->addSeparator() : Action(actionName);
    if (!action)
        return false;
    if (!separator)
        menu->addAction(action);
    // Only the first entry is remembered. If a separator and then Exit are placed, the separator
    // stays the mark, and PlaceInMenu puts later commands above both.
    if (!menuEnds_.contains(menuName))
        menuEnds_.insert(menuName, action);
    return true;
}

namespace {

// A command without a picture of its own gets a badge of its caption's initials on a tool
// bar: long captions as text buttons push most tools behind the overflow arrow.
QIcon CaptionBadge(const QString& caption)
{
    QString plain = caption;
    // The mnemonic mark goes before the split, or "F&ile" would count as two words.
    plain.remove(QLatin1Char('&'));
    // Without the Unicode option \w matches ASCII only, and a Cyrillic caption would yield no
    // letters.
    const QStringList words =
        plain.split(QRegularExpression(QStringLiteral("[^\\w]+"),
                                       QRegularExpression::UseUnicodePropertiesOption),
                    Qt::SkipEmptyParts);
    QString letters;
    for (const QString& word : words) {
        if (letters.size() == 2)
            break;
        // After the first letter, words of one or two characters are passed over unless they start
        // with a digit: "Area of room" gives AR, "Wall 2" gives W2.
        if (letters.isEmpty() || word.size() > 2 || word.at(0).isDigit())
            letters += word.at(0);
    }
    // A colour per caption, so that neighbours differ.
    const QColor tint = QColor::fromHsv(int(qHash(plain) % 360), 70, 235);
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(tint);
    // A pen one pixel wide is centred on its path, so the half-pixel inset puts the outline
    // exactly on the outer pixels of the 20 by 20 picture.
    p.drawRoundedRect(QRectF(0.5, 0.5, 19, 19), 3, 3);
    QFont font = p.font();
    font.setPixelSize(letters.size() > 1 ? 10 : 12);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(30, 30, 30));
    p.drawText(QRect(0, 0, 20, 20), Qt::AlignCenter, letters.toUpper());
    return QIcon(pixmap);
}

} // namespace

bool ActionRegistry::PlaceOnToolBar(const QString& toolBarName, ActionName actionName)
{
    QToolBar* toolBar = ToolBar(toolBarName);
    if (!toolBar)
        return false;
    if (actionName == kMenuSeparator) {
        toolBar->addSeparator();
        return true;
    }
    QAction* action = Action(actionName);
    if (!action)
        return false;
    // The badge becomes the action's icon, so a second tool bar reuses it. It is kept out of
    // menus, where the caption is readable anyway.
    if (action->icon().isNull() && !action->text().isEmpty()) {
        action->setIcon(CaptionBadge(action->text()));
        action->setIconVisibleInMenu(false);
    }
    toolBar->addAction(action);
    return true;
}

// Qt updates the widget's action list before it sends these events, so the count is already right
// here. ActionChanged is included because an action that is hidden or shown changes the count too.
// The event is always passed on.
bool ActionRegistry::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ActionAdded:
    case QEvent::ActionRemoved:
    case QEvent::ActionChanged:
        UpdateVisibility(static_cast<QWidget*>(watched));
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void ActionRegistry::UpdateVisibility(QWidget* container)
{
    const bool show = HasCommands(container);
    // A menu is hidden through its menuAction, the entry that opens it; setVisible on the QMenu
    // itself would pop it up.
    if (auto* menu = qobject_cast<QMenu*>(container))
        menu->menuAction()->setVisible(show);
    else if (auto* toolBar = qobject_cast<QToolBar*>(container)) {
        // Only the change between empty and not empty shows or hides it, so that a tool bar
        // the user has closed stays closed while commands are added.
        const QVariant had = toolBar->property("kvzHasCommands");
        // An invalid property means the first call, which always sets the state. Later, a bar the
        // user closed has true stored and still has commands, so a further command changes
        // nothing. The toggle action follows, so that an empty bar is not offered for opening.
        if (!had.isValid() || had.toBool() != show) {
            toolBar->setProperty("kvzHasCommands", show);
            toolBar->setVisible(show);
            toolBar->toggleViewAction()->setVisible(show);
        }
    }
}

} // namespace project
