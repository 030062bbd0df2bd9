/*
 * Runs the print dialog: it lists template files, loads one into the layout control, lets it be
 * edited through registered actions and prints it. LayoutHistory keeps undo steps under the
 * template's path. The enabled state of ACT_TEMPL_SAVE doubles as the mark for unsaved changes,
 * and listingByCode_ mutes the list's row signal while code changes the list. The constructor
 * creates the actions before the window, since the tool bars and menus are built from them.
 */
#include "output/print_preview.h"

#include "common/file_routines.h"
#include "common/form_dialog.h"
#include "common/form_font.h"
#include "common/global_var.h"
#include "common/messages.h"
#include "engine/engine_error.h"
#include "engine/layout_control.h"
#include "project/action_registry.h"
#include "project/form_action_names.h"
#include "styles/program_codes.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

#include <utility>

namespace output {

using namespace project::action_names;

namespace {

// One line of the action table in CreateActions. A row with a group becomes a tool that goes
// through SetTool; a row without one takes its command from the map there.
struct ActionRow {
    ActionName name;
    const char* caption;
    const char* hint; // null: the caption
    QKeySequence shortcut;
    bool checkable = false;
    bool checked = false;
    const char* group = nullptr;
};

// A null text gives an empty string, which is how a row without a hint or group reaches the
// registry.
QString Text(const char* utf8)
{
    return utf8 ? QString::fromUtf8(utf8) : QString();
}

// The template commands that need a list selection.
constexpr ActionName kSelectionCommands[] = {ACT_TEMPL_COPYAS, ACT_TEMPL_DEL, ACT_TEMPL_ARC,
                                              ACT_TEMPL_PARAMS};

// Archiving is nothing but this mark inside the file name: ListTemplates filters by it and
// ACT_TEMPL_ARCExecute adds or removes it.
constexpr char kArchiveMark[] = "(архив)";

} // namespace

TFormPrintPreview::TFormPrintPreview(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormPrintPreview"));
    setWindowTitle(QStringLiteral("Модуль печати"));
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
    // Created without a parent; BuildWindow puts it into the dialog's layout, and the dialog then
    // owns it.
    layout_ = new engine::LayoutControl;
    layout_->setObjectName(QStringLiteral("QuonLayout1"));
    QStringList names;
    for (const char* n : kParameterNames)
        names << QString::fromUtf8(n);
    layout_->SetNameSuggestions(names);
    // The history works on the control's own document, so the control has to exist first and must
    // outlast the use of the history.
    history_ = std::make_unique<LayoutHistory>(layout_->Document());
    actions_ = new project::ActionRegistry(this);
    CreateActions();
    BuildWindow();

    // FormCreate. The event routing is attached only while the print command shows the window.
    ListTemplates();
    engine::Style& style = layout_->DefaultStyle();
    style.SymbolSize = 100;
    style.SymbolCode = styles::kReferencePointSymbol;
    style.Color = 0;
    style.LineWidth = 1;
    style.LineStyle = 0;
    style.FillColor = 16777215;
    style.FillStyle = 1;
    style.FillTransparent = true;
    layout_->SetGridSpacing(10);
    layout_->SetPageBreak(false);
    layout_->SetGridSnapable(false);
    Action(ACT_TEMPL_SETT_GRIDSNAP)->setChecked(layout_->GridSnapable());
    Action(ACT_TEMPL_SETT_PRINTBREAK)->setChecked(layout_->PageBreak());
    common::EnlargeFontIfBig(this);

    // What the control changes by itself that no mouse release or key reports (a shape
    // finished with a double or right click, a deletion by key) still makes its step.
    connect(layout_, &engine::LayoutControl::LayoutEdited, this, [this] {
        // The signal alone makes no step; LayoutChanged has to confirm a change first.
        if (history_->LayoutChanged())
            EditCommitted();
    });
    connect(layout_, &engine::LayoutControl::SelectionChanged, this, [this] {
        statusBar_->showMessage(
            QStringLiteral("Выделено объектов: %1").arg(layout_->Selection().Count()));
    });
}

// After this body the members go first and the child widgets last, in the base destructor, so
// history_ is destroyed while the layout control still exists.
TFormPrintPreview::~TFormPrintPreview()
{
    DetachMessageHook();
    // FormDestroy.
    history_->ClearHistory();
}

QAction* TFormPrintPreview::Action(ActionName name) const
{
    return actions_->Action(name);
}

// Falls back to the shared dialog of common when formDialog_ is not set.
common::TFormDialog& TFormPrintPreview::Dialog() const
{
    return formDialog_ ? *formDialog_ : common::FormDialog();
}

// ---------------------------------------------------------------------------------------------
// Actions and window

void TFormPrintPreview::CreateActions()
{
    // Rows are registered in this order. Omitted trailing fields take the defaults of ActionRow,
    // so a short row is a plain command that cannot be checked. The LytTools rows form the
    // exclusive tool group, with ACT_SELECT checked at the start.
    const ActionRow rows[] = {
        // Templates, page, printing.
        {ACT_PRINT, "Печать", "Печать", QKeySequence(Qt::CTRL | Qt::Key_P)},
        {ACT_PASE_SETT, "Настройка страницы", "Настройка страницы/ Формат, поля", {}},
        {ACT_TEMPL_SETT, "Свойства шаблона", "Свойства шаблона/ Формат, внешний вид", {}},
        {ACT_TEMPL_SETT_GRIDSNAP,
         "Привязка к сетке",
         "Привязка к сетке и направляющим",
         {},
         true},
        {ACT_TEMPL_SETT_PRINTBREAK,
         "Печатать листы частями",
         "Печатать листы частями (при необходимости)",
         {},
         true},
        {ACT_ENTIRE, "Показать полностью", "Показать полотно полностью", {}},
        {ACT_ACTUAL, "Показать полотно в оригинальном виде", nullptr, {}},
        {ACT_TEMPL_NEW, "Новый шаблон", nullptr, {}},
        {ACT_TEMPL_SAVE, "Сохранить шаблон", nullptr, {}},
        {ACT_TEMPL_COPYAS, "Копировать шаблон", nullptr, {}},
        {ACT_TEMPL_DEL, "Удалить шаблон", nullptr, {}},
        {ACT_TEMPL_ARC, "Изменение архивности", "Изменение архивности шаблона", {}},
        {ACT_TEMPL_PARAMS,
         "Редактировать параметры",
         "Режим редактирования параметров шаблона",
         {}},
        {ACT_TEMPL_EXPORT,
         "Экспорт в графический файл",
         "Экспорт в графический файл/ Сохранить картинку",
         {}},
        {ACT_REFRESH, "Обновить вид", nullptr, {}},
        // History and clipboard.
        {ACT_UNDO, "Отменить", nullptr, {}},
        {ACT_REDO, "Повторить", nullptr, {}},
        {ACT_COPY, "Копировать", nullptr, QKeySequence(Qt::CTRL | Qt::Key_C)},
        {ACT_PASTE, "Вставить", nullptr, QKeySequence(Qt::CTRL | Qt::Key_V)},
        // Tools: mutually exclusive.
        {ACT_SELECT, "Выделение", nullptr, {}, true, true, "LytTools"},
        {ACT_ZOOMOUT, "Уменьшить", nullptr, {}, true, false, "LytTools"},
        {ACT_ZOOMIN, "Увеличить", nullptr, {}, true, false, "LytTools"},
        {ACT_PAN, "Перемещение", nullptr, {}, true, false, "LytTools"},
        {ACT_ADD_LINE, "Добавить линию", nullptr, {}, true, false, "LytTools"},
        {ACT_CREATE_RECT, "Создать прямоугольник", nullptr, {}, true, false, "LytTools"},
        {ACT_CREATE_ELLIPSE, "Создать эллипс", nullptr, {}, true, false, "LytTools"},
        {ACT_CREATE_REGION, "Создать регион", nullptr, {}, true, false, "LytTools"},
        {ACT_CREATE_POLY, "Создать полилинию", nullptr, {}, true, false, "LytTools"},
        {ACT_ADD_TEXT, "Добавить текст", nullptr, {}, true, false, "LytTools"},
        {ACT_CREATE_MAP, "Добавить карту", nullptr, {}, true, false, "LytTools"},
        {ACT_ADD_DIRECTION,
         "Добавить направление север-юг",
         nullptr,
         {},
         true,
         false,
         "LytTools"},
        {ACT_ADD_PT, "Добавить точку", nullptr, {}, true, false, "LytTools"},
        {ACT_ADD_PICT, "Добавить картинку", nullptr, {}, true, false, "LytTools"},
        {ACT_MAP_PAN, "Перемещение", nullptr, {}, true, false, "LytTools"},
        {ACT_MAP_ZOOMIN, "Увеличить", nullptr, {}, true, false, "LytTools"},
        {ACT_MAP_ZOOMOUT, "Уменьшать", nullptr, {}, true, false, "LytTools"},
        {ACT_MAP_ZOOMFREE, "Зумирование", nullptr, {}, true, false, "LytTools"},
        // Element commands.
        {ACT_INFO, "Информация про объект", nullptr, {}},
        {ACT_OBJ_SIZE, "Размер объекта", nullptr, {}},
        {ACT_OBJ_STYLE, "Стиль объекта", "Стиль объекта (применить для всех выделенных)", {}},
        {ACT_SELECT_ALL, "Выделить все", nullptr, QKeySequence(Qt::CTRL | Qt::Key_A)},
        {ACT_DELETE, "Удалить", nullptr, {}},
        {ACT_OBJ_GROUP, "Группировать", nullptr, {}},
        {ACT_OBJ_UNGROUP, "Разгруппировать", nullptr, {}},
        {ACT_ALIGN_TOP, "Выровнять по верхнему краю", nullptr, {}},
        {ACT_ALIGN_BOTTOM, "Выровнять по нижнему краю", nullptr, {}},
        {ACT_ALIGN_LEFT, "Выровнять по левому краю", nullptr, {}},
        {ACT_ALIGN_RIGHT, "Выровнять по правому краю", nullptr, {}},
        {ACT_SAME_WIDTH, "К одной ширине", nullptr, {}},
        {ACT_SAME_HEIGHT, "К одной высоте", nullptr, {}},
        {ACT_CENTER_VERT, "Центрировать по вертикали", nullptr, {}},
        {ACT_CENTER_HOR, "Центрировать по горизонтали", nullptr, {}},
        {ACT_ADD_RULER, "Создать направляющую", nullptr, {}},
        {ACT_ZOOMINPLUS, "", nullptr, QKeySequence(Qt::KeypadModifier | Qt::Key_Plus)},
        {ACT_ZOOMOUTMINUS, "", nullptr, QKeySequence(Qt::KeypadModifier | Qt::Key_Minus)},
        {ACT_MAP_ZOOMSTANDART, "Стандартный масштаб", nullptr, {}},
    };

    // Commands of the rows without a group. The lambdas capture this and run later, so they may
    // use widgets that BuildWindow has yet to create.
    std::map<ActionName, std::function<void()>> commands = {
        {ACT_PRINT, [this] { ACT_PRINTExecute(); }},
        {ACT_PASE_SETT, [this] { ACT_PASE_SETTExecute(); }},
        {ACT_TEMPL_SETT, [this] { ACT_TEMPL_SETTExecute(); }},
        {ACT_TEMPL_SETT_GRIDSNAP,
         [this] {
             layout_->SetGridSnapable(
                 Action(ACT_TEMPL_SETT_GRIDSNAP)->isChecked());
         }},
        {ACT_TEMPL_SETT_PRINTBREAK,
         [this] {
             layout_->SetPageBreak(
                 Action(ACT_TEMPL_SETT_PRINTBREAK)->isChecked());
         }},
        {ACT_ENTIRE,
         [this] {
             layout_->ViewEntire();
             Refresh();
         }},
        {ACT_ACTUAL,
         [this] {
             layout_->SetViewScale(1.0);
             Refresh();
         }},
        {ACT_TEMPL_NEW, [this] { ACT_TEMPL_NEWExecute(); }},
        {ACT_TEMPL_SAVE, [this] { ACT_TEMPL_SAVEExecute(); }},
        {ACT_TEMPL_COPYAS, [this] { ACT_TEMPL_COPYASExecute(); }},
        {ACT_TEMPL_DEL, [this] { ACT_TEMPL_DELExecute(); }},
        {ACT_TEMPL_ARC, [this] { ACT_TEMPL_ARCExecute(); }},
        {ACT_TEMPL_PARAMS, [this] { ACT_TEMPL_PARAMSExecute(); }},
        {ACT_TEMPL_EXPORT, [this] { ACT_TEMPL_EXPORTExecute(); }},
        {ACT_REFRESH, [this] { ACT_REFRESHExecute(true); }},
        {ACT_UNDO, [this] { ACT_UNDOExecute(); }},
        {ACT_REDO, [this] { ACT_REDOExecute(); }},
        {ACT_COPY, [this] { ACT_COPYExecute(); }},
        {ACT_PASTE, [this] { ACT_PASTEExecute(); }},
        {ACT_INFO, [this] { ACT_INFOExecute(); }},
        {ACT_OBJ_SIZE, [this] { ACT_OBJ_SIZEExecute(); }},
        {ACT_OBJ_STYLE, [this] { ACT_OBJ_STYLEExecute(); }},
        {ACT_SELECT_ALL,
         [this] {
             layout_->Selection().SelectAll();
             layout_->Refresh();
         }},
        {ACT_DELETE, [this] { ACT_DELETEExecute(); }},
        {ACT_OBJ_GROUP, [this] { ACT_OBJ_GROUPExecute(); }},
        {ACT_OBJ_UNGROUP, [this] { ACT_OBJ_UNGROUPExecute(); }},
        {ACT_ADD_RULER, [this] { ACT_ADD_RULERExecute(); }},
        {ACT_ZOOMINPLUS, [this] { ZoomStep(true); }},
        {ACT_ZOOMOUTMINUS, [this] { ZoomStep(false); }},
        {ACT_MAP_ZOOMSTANDART, [] {}},
    };
    // align is captured by value, so each of the eight commands keeps its own name after the loop.
    for (ActionName align :
         {ACT_ALIGN_TOP, ACT_ALIGN_BOTTOM, ACT_ALIGN_LEFT, ACT_ALIGN_RIGHT,
          ACT_SAME_WIDTH, ACT_SAME_HEIGHT, ACT_CENTER_VERT, ACT_CENTER_HOR}) {
        commands[align] = [this, align] { AlignCommand(align); };
    }

    for (const ActionRow& row : rows) {
        const ActionName name = row.name;
        const project::ActionEntry entry{.name = name,
                                         .caption = Text(row.caption),
                                         .hint = Text(row.hint),
                                         .shortcut = row.shortcut,
                                         .checkable = row.checkable,
                                         .checked = row.checked,
                                         .group = Text(row.group)};
        std::function<void()> command;
        // commands[name] would quietly insert an empty function for a name without an entry, so a
        // new row without a group needs an entry in the map above.
        if (row.group)
            command = [this, name] { SetTool(name); };
        else
            command = commands[name];
        actions_->Add(entry, std::move(command));
    }
    // The keypad keys work wherever the focus is in the window.
    for (ActionName n : {ACT_ZOOMINPLUS, ACT_ZOOMOUTMINUS})
        Action(n)->setShortcutContext(Qt::WindowShortcut);
    // These need a template to work on, so they start disabled. ListBoxTemplClick enables them
    // once one is opened, except saving, which waits for a change; ACT_TEMPL_NEW is usable from
    // the start.
    for (ActionName n : {ACT_TEMPL_SAVE, ACT_TEMPL_COPYAS, ACT_TEMPL_DEL, ACT_TEMPL_ARC,
                          ACT_TEMPL_PARAMS})
        Action(n)->setEnabled(false);
}

void TFormPrintPreview::BuildWindow()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(2, 2, 2, 2);
    root->setSpacing(2);

    // kMenuSeparator in a list is a marker and not an action, so it must be tested before Action()
    // is asked for it.
    auto place = [this](QToolBar* bar, std::initializer_list<ActionName> names) {
        for (ActionName n : names) {
            if (n == kMenuSeparator)
                bar->addSeparator();
            else
                bar->addAction(Action(n));
        }
    };
    auto caption = [](QToolBar* bar, const char* text) {
        auto* label = new QLabel(QString::fromUtf8(text));
        label->setContentsMargins(6, 0, 2, 0);
        bar->addWidget(label);
    };

    // The top tool bar in its groups.
    auto* top = new QToolBar(QStringLiteral("Шаблон"));
    top->setObjectName(QStringLiteral("ToolBarTop"));
    top->setIconSize(QSize(24, 24));
    caption(top, "Шаблон:");
    place(top, {ACT_PRINT, ACT_PASE_SETT, ACT_TEMPL_SETT, ACT_TEMPL_EXPORT, ACT_ADD_RULER,
                kMenuSeparator});
    auto* settingsMenu = new QMenu(this);
    settingsMenu->addAction(Action(ACT_TEMPL_SETT_GRIDSNAP));
    settingsMenu->addAction(Action(ACT_TEMPL_SETT_PRINTBREAK));
    settingsMenu->addSeparator();
    settingsMenu->addAction(Action(ACT_TEMPL_SETT));
    // widgetForAction finds the button the tool bar made for the action, so this must follow
    // place(). MenuButtonPopup keeps a click on the button for the action itself and opens the
    // menu from the arrow.
    if (auto* button = qobject_cast<QToolButton*>(
            top->widgetForAction(Action(ACT_TEMPL_SETT)))) {
        button->setMenu(settingsMenu);
        button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    caption(top, "Инструменты:");
    place(top, {ACT_SELECT, ACT_ZOOMIN, ACT_ZOOMOUT, ACT_PAN, ACT_ENTIRE, ACT_ACTUAL,
                ACT_REFRESH});
    actions_->AddToolBar(QStringLiteral("TOOLBAR_TOP"), top);
    root->addWidget(top);

    // The second row: the operations on elements and the map tools.
    auto* second = new QToolBar(QStringLiteral("Операции"));
    second->setObjectName(QStringLiteral("ToolBarOperations"));
    second->setIconSize(QSize(24, 24));
    // top now names the second tool bar, so the calls below fill that one.
    top = second;
    place(top, {ACT_UNDO, ACT_REDO, kMenuSeparator});
    caption(top, "Операции:");
    place(top, {ACT_COPY, ACT_PASTE, ACT_DELETE, ACT_OBJ_GROUP, ACT_OBJ_UNGROUP,
                ACT_INFO, ACT_OBJ_SIZE, ACT_OBJ_STYLE, kMenuSeparator});
    caption(top, "В карте:");
    place(top, {ACT_MAP_ZOOMIN, ACT_MAP_ZOOMOUT, ACT_MAP_ZOOMFREE, ACT_MAP_PAN,
                ACT_MAP_ZOOMSTANDART});
    popupMenuZoom_ = new QMenu(this);
    popupMenuZoom_->setObjectName(QStringLiteral("PopupMenuZoom"));
    // The item's data and the capture both hold the denominator, so 1:200 calls
    // ScaleItemClick(200); the reset item below passes 0.
    for (int denominator : {50, 100, 200, 500, 1000, 2000}) {
        QAction* item = popupMenuZoom_->addAction(QStringLiteral("1:%1").arg(denominator));
        item->setData(denominator);
        connect(item, &QAction::triggered, this,
                [this, denominator] { ScaleItemClick(denominator); });
    }
    QAction* reset = popupMenuZoom_->addAction(QStringLiteral("Сброс карты в нач.вид"));
    reset->setData(0);
    connect(reset, &QAction::triggered, this, [this] { ScaleItemClick(0); });
    // ACT_MAP_ZOOMSTANDART has an empty command, since InstantPopup makes its button open this
    // menu on a plain click.
    if (auto* button = qobject_cast<QToolButton*>(
            top->widgetForAction(Action(ACT_MAP_ZOOMSTANDART)))) {
        button->setMenu(popupMenuZoom_);
        button->setPopupMode(QToolButton::InstantPopup);
    }
    actions_->AddToolBar(QStringLiteral("TOOLBAR_OPERATIONS"), top);
    root->addWidget(top);

    auto* body = new QHBoxLayout;
    body->setSpacing(4);
    root->addLayout(body, 1);

    // The left panel: the templates.
    auto* left = new QWidget;
    left->setObjectName(QStringLiteral("PanelTemplates"));
    left->setFixedWidth(240);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(new QLabel(QStringLiteral("Шаблоны:")));
    checkBoxShowArc_ = new QCheckBox(QStringLiteral("Показать архивные"));
    checkBoxShowArc_->setObjectName(QStringLiteral("CheckBoxShowArc"));
    connect(checkBoxShowArc_, &QCheckBox::toggled, this, [this] { CheckBoxShowArcClick(); });
    leftLayout->addWidget(checkBoxShowArc_);
    listBoxTempl_ = new QListWidget;
    listBoxTempl_->setObjectName(QStringLiteral("ListBoxTempl"));
    listBoxTempl_->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The row signal can also come from code that fills or clears the list. The flag keeps such
    // changes from opening a template.
    connect(listBoxTempl_, &QListWidget::currentRowChanged, this, [this] {
        if (!listingByCode_)
            ListBoxTemplClick();
    });
    // A click that changes no row opens the highlighted template anew.
    listBoxTempl_->viewport()->installEventFilter(this);
    connect(listBoxTempl_, &QListWidget::itemClicked, this, [this] {
        // std::exchange reads and clears the mark in one step, so one mark leads to one reopening.
        if (std::exchange(pressOnOpenedRow_, false))
            ListBoxTemplClick();
    });
    leftLayout->addWidget(listBoxTempl_, 1);
    auto* templates = new QToolBar(QStringLiteral("Шаблоны"));
    templates->setObjectName(QStringLiteral("ToolBarTemplates"));
    templates->setIconSize(QSize(24, 24));
    for (ActionName n : {ACT_TEMPL_NEW, ACT_TEMPL_SAVE, ACT_TEMPL_COPYAS, ACT_TEMPL_DEL,
                          ACT_TEMPL_ARC, ACT_TEMPL_PARAMS}) {
        templates->addAction(Action(n));
        // With ActionsContextMenu the list shows its own actions as its context menu, so adding
        // them here builds that menu.
        listBoxTempl_->addAction(Action(n));
    }
    actions_->AddToolBar(QStringLiteral("TOOLBAR_TEMPLATES"), templates);
    leftLayout->addWidget(templates);
    body->addWidget(left);

    // The right panel: the creation tools beside the page.
    auto* tools = new QToolBar(QStringLiteral("Создание"));
    tools->setObjectName(QStringLiteral("ToolBarCreate"));
    tools->setOrientation(Qt::Vertical);
    tools->setIconSize(QSize(24, 24));
    place(tools, {ACT_ADD_LINE, ACT_CREATE_RECT, ACT_CREATE_ELLIPSE, ACT_CREATE_REGION,
                  ACT_CREATE_POLY, ACT_ADD_TEXT, ACT_CREATE_MAP, ACT_ADD_DIRECTION,
                  ACT_ADD_PT, ACT_ADD_PICT});
    actions_->AddToolBar(QStringLiteral("TOOLBAR_CREATE"), tools);
    body->addWidget(tools);
    auto* right = new QVBoxLayout;
    right->addWidget(layout_, 1);
    auto* note = new QLabel(QString(17, QLatin1Char(' ')) +
                            QStringLiteral("Предварительный просмотр может отличатся от "
                                           "печатного: текст может на мм сдвигаться."));
    note->setObjectName(QStringLiteral("LabelPreviewNote"));
    right->addWidget(note);
    body->addLayout(right, 1);

    statusBar_ = new QStatusBar;
    statusBar_->setSizeGripEnabled(true);
    root->addWidget(statusBar_);

    // The context menu of the page: items of its own, so that enabling them leaves the tool
    // bars alone.
    popupMenuObj_ = new QMenu(this);
    popupMenuObj_->setObjectName(QStringLiteral("PopupMenuObj"));
    for (ActionName n :
         {ACT_INFO, kMenuSeparator, ACT_COPY, ACT_PASTE, ACT_DELETE, kMenuSeparator, ACT_ALIGN_TOP,
          ACT_ALIGN_BOTTOM, ACT_ALIGN_LEFT, ACT_ALIGN_RIGHT, ACT_SAME_WIDTH,
          ACT_SAME_HEIGHT, ACT_CENTER_VERT, ACT_CENTER_HOR}) {
        if (n == kMenuSeparator) {
            popupMenuObj_->addSeparator();
            continue;
        }
        // The item copies icon and text but has its own enabled state, and it runs the source
        // command through the registry. For its object name mid(4) drops the four-character
        // prefix, so ACT_INFO becomes POPUP_INFO, while the data keeps the full name.
        QAction* source = Action(n);
        QAction* item = popupMenuObj_->addAction(source->icon(), source->text());
        item->setObjectName(QStringLiteral("POPUP_") + n.ToString().mid(4));
        item->setData(n.ToString());
        connect(item, &QAction::triggered, this, [this, n] { actions_->Execute(n); });
    }

    // The designer's size at least; larger where the screen has room for the tool bars.
    setMinimumSize(640, 420);
    QSize size(897, 550);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The wish is 1180 x 760, cut to nine tenths of the free screen area but not below 897 x
        // 550. A free area of 1366 x 768 allows 1229 x 691, which gives 1180 x 691.
        const QSize room = screen->availableGeometry().size() * 0.9;
        size = size.expandedTo(QSize(1180, 760)).boundedTo(room).expandedTo(QSize(897, 550));
    }
    resize(size);
}

void TFormPrintPreview::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    // Minimising the print module minimises the program; restoring it brings both back.
    QWidget* main = parentWidget() ? parentWidget()->window() : nullptr;
    // The cast rests on the type check above: an event of type WindowStateChange is a
    // QWindowStateChangeEvent.
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    if (isMinimized()) {
        if (main)
            main->showMinimized();
    } else if (change->oldState() & Qt::WindowMinimized) {
        // Reached when the window was minimised before and is not now. Other state changes, such
        // as maximising, leave the main window alone.
        if (main)
            main->showNormal();
        showNormal();
    }
}

void TFormPrintPreview::Refresh()
{
    layout_->Refresh();
}

// ---------------------------------------------------------------------------------------------
// Templates

QString TFormPrintPreview::TemplatesDir()
{
    return common::TemplatesFolder();
}

// To be called before files in the template folder are changed; the commands that write, delete or
// rename templates go through here. If the folder for changes differs from the one read until now,
// the history is told of the move, since its steps are kept by template path.
QString TFormPrintPreview::TemplatesDirToChange()
{
    const QString before = TemplatesDir();
    const QString dir = common::TemplatesFolderToChange();
    if (dir != before)
        history_->MoveTemplateFolder(before, dir);
    return dir;
}

// Empty when no row is current. The history is given this path as its key, so steps made with
// nothing highlighted go under the empty path.
QString TFormPrintPreview::TemplatePath() const
{
    const QListWidgetItem* item = listBoxTempl_->currentItem();
    if (!item || listBoxTempl_->currentRow() < 0)
        return QString();
    return QDir(TemplatesDir()).filePath(item->text());
}

void TFormPrintPreview::ListTemplates()
{
    // Clearing and filling can move the current row, which would otherwise call ListBoxTemplClick
    // in the middle of the listing.
    listingByCode_ = true;
    listBoxTempl_->clear();
    const QStringList files = common::ListFiles(TemplatesDir(), QStringLiteral("*.lyt"), false);
    const QString mark = QString::fromUtf8(kArchiveMark);
    for (const QString& f : files)
        if (!f.contains(mark))
            listBoxTempl_->addItem(f);
    if (checkBoxShowArc_->isChecked())
        for (const QString& f : files)
            if (f.contains(mark))
                listBoxTempl_->addItem(f);
    // No row stays current after a listing, so the layout on the page is left as it is until a
    // template is picked.
    listBoxTempl_->setCurrentRow(-1);
    listingByCode_ = false;
}

void TFormPrintPreview::CheckBoxShowArcClick()
{
    ListTemplates();
}

void TFormPrintPreview::TemplateSelectionCommands(bool enabled)
{
    for (ActionName n : kSelectionCommands)
        Action(n)->setEnabled(enabled);
}

// Highlights a template whose layout is already on the page, without loading it. A name already in
// the list, as after an overwrite, gets no second row.
void TFormPrintPreview::AddTemplateItem(const QString& fileName)
{
    listingByCode_ = true;
    const QList<QListWidgetItem*> found = listBoxTempl_->findItems(fileName, Qt::MatchExactly);
    if (found.isEmpty())
        listBoxTempl_->addItem(fileName);
    // Looked up again, since found is empty for a new name; after the insertion front() has an
    // item.
    const QList<QListWidgetItem*> now = listBoxTempl_->findItems(fileName, Qt::MatchExactly);
    listBoxTempl_->setCurrentItem(now.front());
    listingByCode_ = false;
    openedTemplate_ = fileName;
}

// The order matters: loading, centring the maps, the refresh that writes the parameter texts, and
// last the history, so that its first step holds the finished page. Saving is disabled after the
// refresh, because the texts it puts in are no edit of the user.
void TFormPrintPreview::OpenWithTemplate(const QString& fileName, bool refresh)
{
    if (!layout_->LoadLayout(fileName))
        common::ShowError(QString(), QStringLiteral("Шаблон \"%1\" не прочитан: %2")
                                         .arg(QDir::toNativeSeparators(fileName),
                                              engine::EngineError().Description()));
    layout_->Refresh();
    layout_->ViewEntire();
    CenterMapElements();
    // Mind the direction: refresh set to true means a refresh that is not full, which leaves the
    // placeholder words readable for editing. With false, ACT_REFRESH runs, which does the full
    // refresh and replaces them.
    if (refresh)
        ACT_REFRESHExecute(false);
    else
        actions_->Execute(ACT_REFRESH);
    actions_->Execute(ACT_SELECT);
    history_->InvalidateTemplateHistory(TemplatePath());
    Action(ACT_TEMPL_SAVE)->setEnabled(false);
    history_->TakeBaseline();
    history_->PushHistory(TemplatePath());
}

void TFormPrintPreview::CenterMapElements()
{
    engine::LytElements& elements = layout_->Elements();
    for (int i = 1; i <= elements.Count(); ++i) {
        auto* map = dynamic_cast<engine::LytMap*>(elements.Item(i));
        if (!map)
            continue;
        // The scale is read first and set again after ZoomTo, so the template keeps its own scale
        // and just the centre moves to the plan's.
        const double scale = map->Scale();
        map->ZoomTo(params_.PlanCenterX, params_.PlanCenterY);
        map->SetScale(scale);
        layout_->Refresh();
    }
}

// Loads the highlighted template, or stays with the open one if the user does not give up unsaved
// edits. Both a row change and a repeated click on the same row lead here.
void TFormPrintPreview::ListBoxTemplClick()
{
    // Opening a template replaces the layout on the page: edits not saved are asked about.
    if (Action(ACT_TEMPL_SAVE)->isEnabled() &&
        common::AskConfirm(QStringLiteral("Изменения шаблона не сохранены и будут потеряны.\r"
                                          "Продолжить?"),
                           common::mbYes | common::mbNo) != common::mrYes) {
        // The list goes back to the template on the page.
        const QList<QListWidgetItem*> shown =
            listBoxTempl_->findItems(openedTemplate_, Qt::MatchExactly);
        // The row must move back without the signal, or the question would come up again.
        listingByCode_ = true;
        if (shown.isEmpty())
            listBoxTempl_->setCurrentRow(-1);
        else
            listBoxTempl_->setCurrentItem(shown.front());
        listingByCode_ = false;
        return;
    }
    // Switched off first, so that with no current row the commands that need a template stay
    // unavailable.
    TemplateSelectionCommands(false);
    if (listBoxTempl_->currentRow() < 0)
        return;
    // Remembered by name, because the refusal branch above uses it to return the list to the open
    // template.
    openedTemplate_ = listBoxTempl_->currentItem()->text();
    OpenWithTemplate(TemplatePath(), false);
    Action(ACT_TEMPL_COPYAS)->setEnabled(true);
    Action(ACT_TEMPL_SAVE)->setEnabled(false);
    for (ActionName n : {ACT_TEMPL_DEL, ACT_TEMPL_ARC, ACT_TEMPL_PARAMS})
        Action(n)->setEnabled(true);
}

// Loads the file again so that the placeholder words come back in place of their values. As this
// refresh is not full, placeholdersReplaced_ becomes false and saving over the template is
// allowed.
void TFormPrintPreview::ACT_TEMPL_PARAMSExecute()
{
    if (listBoxTempl_->currentRow() >= 0)
        OpenWithTemplate(TemplatePath(), true);
}

// Returns a file name with its extension, or an empty string for a cancelled or blank entry. For a
// copy the field starts with the current template's title.
QString TFormPrintPreview::AskTemplateName(bool copy)
{
    QString text = copy && listBoxTempl_->currentItem()
                       ? common::FileTitle(listBoxTempl_->currentItem()->text(), true)
                       : QString();
    // The loop repeats after No, with the typed text still in the field. Yes accepts the existing
    // name, and any other answer gives up.
    for (;;) {
        bool ok = false;
        text = QInputDialog::getText(
            this, copy ? QStringLiteral("Копия шаблона") : QStringLiteral("Новый шаблон"),
            QStringLiteral("Введите название шаблона"), QLineEdit::Normal, text, &ok);
        if (!ok || text.trimmed().isEmpty())
            return QString();
        // Cleaned before the existence test, so the file looked for is the one that would be
        // written; two different entries can end up as the same name.
        const QString fileName = common::ReplaceBadFileNameChars(text) + QStringLiteral(".lyt");
        if (!QFile::exists(QDir(TemplatesDir()).filePath(fileName)))
            return fileName;
        const int answer = common::AskConfirm(QStringLiteral("Шаблон \"") + fileName +
                                                  QStringLiteral("\" существует. Заменить его?"),
                                              common::mbYes | common::mbNo | common::mbCancel);
        if (answer == common::mrYes)
            return fileName;
        if (answer != common::mrNo)
            return QString();
    }
}

void TFormPrintPreview::ACT_TEMPL_NEWExecute()
{
    const QString fileName = AskTemplateName(false);
    if (fileName.isEmpty())
        return;
    // Asked for after the name is settled, so a cancelled name question does not touch the
    // template folder.
    const QString path = QDir(TemplatesDirToChange()).filePath(fileName);
    // The page is emptied first and then saved, which makes the new file a blank A4 portrait
    // template.
    layout_->Elements().Clear();
    layout_->Page().SetOption8(engine::kPortrait);
    layout_->Page().SetOption1(engine::kPaperA4);
    if (!layout_->SaveLayout(path))
        common::ShowError(QString(), engine::EngineError().Description());
    layout_->Refresh();
    AddTemplateItem(fileName);
    history_->InvalidateTemplateHistory(TemplatePath());
    Action(ACT_TEMPL_SAVE)->setEnabled(false);
    history_->TakeBaseline();
    history_->PushHistory(TemplatePath());
}

void TFormPrintPreview::ACT_TEMPL_COPYASExecute()
{
    if (listBoxTempl_->currentRow() < 0)
        return;
    const QString fileName = AskTemplateName(true);
    if (fileName.isEmpty())
        return;
    // The copy is written from the page and not from the old file, so unsaved edits and replaced
    // placeholder words go into it. On failure the list and the open template stay as they were.
    if (!layout_->SaveLayout(QDir(TemplatesDirToChange()).filePath(fileName))) {
        common::ShowError(QString(), engine::EngineError().Description());
        return;
    }
    // From here on the copy is the open template, so later saves go to it.
    AddTemplateItem(fileName);
    history_->InvalidateTemplateHistory(TemplatePath());
    Action(ACT_TEMPL_SAVE)->setEnabled(false);
}

void TFormPrintPreview::ACT_TEMPL_SAVEExecute()
{
    if (listBoxTempl_->currentRow() < 0)
        return;
    // The page then holds values where the file has placeholder words; saving would fix this
    // floor's data in the template for good.
    if (placeholdersReplaced_) {
        common::ShowMessage(
            QStringLiteral("Нельзя перезаписывать параметризированный шаблон.\rИли выберите "
                           "\"Сохранить как\", или откройте его в режиме редактирования "
                           "параметров."));
        return;
    }
    // Called for its effect; the path is built afterwards, so that it comes from the folder then
    // in force.
    TemplatesDirToChange();
    if (!layout_->SaveLayout(TemplatePath())) {
        common::ShowError(QString(), engine::EngineError().Description());
        return;
    }
    Action(ACT_TEMPL_SAVE)->setEnabled(false);
}

void TFormPrintPreview::ACT_TEMPL_DELExecute()
{
    QListWidgetItem* item = listBoxTempl_->currentItem();
    if (!item || listBoxTempl_->currentRow() < 0)
        return;
    const QString title = common::FileTitle(item->text(), true);
    if (common::AskConfirm(QStringLiteral("Удалить шаблон \"") + title + QStringLiteral("\"?"),
                           common::mbYes | common::mbCancel) == common::mrCancel)
        return;
    // The name gets the same cleaning as when the template was created, so both lead to the same
    // file.
    QFile::remove(QDir(TemplatesDirToChange())
                      .filePath(common::ReplaceBadFileNameChars(title + QStringLiteral(".lyt"))));
    // Removing the current row makes the list choose a neighbour; without the flag that would load
    // it.
    listingByCode_ = true;
    // takeItem hands the item over to the caller, who must delete it, so item must not be used
    // after this.
    delete listBoxTempl_->takeItem(listBoxTempl_->row(item));
    listBoxTempl_->setCurrentRow(-1);
    listBoxTempl_->clearSelection();
    listingByCode_ = false;
}

void TFormPrintPreview::ACT_TEMPL_ARCExecute()
{
    QListWidgetItem* item = listBoxTempl_->currentItem();
    if (!item || listBoxTempl_->currentRow() < 0)
        return;
    QString title = common::FileTitle(item->text(), true);
    const QDir dir(TemplatesDirToChange());
    const QString oldPath =
        dir.filePath(common::ReplaceBadFileNameChars(title + QStringLiteral(".lyt")));
    const QString mark = QString::fromUtf8(kArchiveMark);
    // A toggle: "План.lyt" becomes "План(архив).lyt", and the next call turns it back.
    if (title.contains(mark))
        title.remove(mark);
    else
        title += mark;
    const QString newName = common::ReplaceBadFileNameChars(title + QStringLiteral(".lyt"));
    const QString newPath = dir.filePath(newName);
    // A rename onto an existing template would replace it.
    if (QFile::exists(newPath)) {
        common::ShowMessage(QStringLiteral("Шаблон \"") + newName +
                            QStringLiteral("\" уже существует. Архивность не изменена."));
        return;
    }
    if (!QFile::rename(oldPath, newPath)) {
        common::ShowMessage(QStringLiteral("Шаблон \"") + item->text() +
                            QStringLiteral("\" не переименован. Архивность не изменена."));
        return;
    }
    // Compared before setText, while the row still has the old name. Without this step, a refused
    // template change could not find the open template in the list.
    if (openedTemplate_ == item->text())
        openedTemplate_ = newName;
    // The row keeps its place until the list is filled again, even if archived templates are not
    // shown.
    item->setText(newName);
}

// ---------------------------------------------------------------------------------------------
// Page, printer, refresh

void TFormPrintPreview::ACT_REFRESHExecute(bool full)
{
    placeholdersReplaced_ = RefreshParameters(layout_->Document(), params_, full);
    layout_->Refresh();
}

void TFormPrintPreview::ACT_PRINTExecute()
{
    // Printing starts from the selection tool, so no creation or map tool stays active behind the
    // dialogs.
    actions_->Execute(ACT_SELECT);
    if (layout_->Page().Option8() == engine::kLandscape)
        common::ShowMessage(QStringLiteral("Ориентация листа - \"альбомная\". Проверьте этот "
                                           "параметр в настройках принтера."));
    // A cancelled print dialog is no failure.
    if (!layout_->Print(true) && !engine::EngineError().Description().isEmpty())
        common::ShowError(QString(), engine::EngineError().Description());
}

void TFormPrintPreview::ACT_PASE_SETTExecute()
{
    layout_->PrintSetupDialog();
    layout_->Refresh();
}

void TFormPrintPreview::ACT_TEMPL_SETTExecute()
{
    layout_->PageSetupDialog();
    layout_->Refresh();
}

// ---------------------------------------------------------------------------------------------
// History and clipboard

void TFormPrintPreview::EditCommitted()
{
    // Enabling the save action marks the page as changed, which ListBoxTemplClick checks before it
    // replaces the page. The baseline is renewed and the step stored after that.
    Action(ACT_TEMPL_SAVE)->setEnabled(true);
    history_->TakeBaseline();
    history_->PushHistory(TemplatePath());
}

void TFormPrintPreview::ACT_UNDOExecute()
{
    if (!history_->FindUndoStep(TemplatePath()))
        return;
    history_->RestoreHistory(history_->HistoryIndex());
    layout_->Refresh();
    // An undone page can differ from the file, so it counts as unsaved, even when the undo leads
    // back to the saved state.
    Action(ACT_TEMPL_SAVE)->setEnabled(true);
    // The baseline is renewed but no step is pushed: a push would add to the history while the
    // user is walking through it.
    history_->TakeBaseline();
}

void TFormPrintPreview::ACT_REDOExecute()
{
    if (!history_->FindRedoStep(TemplatePath()))
        return;
    // As with undo, the step was looked for with the current template's path, and restoring it
    // pushes nothing new.
    history_->RestoreHistory(history_->HistoryIndex());
    layout_->Refresh();
    Action(ACT_TEMPL_SAVE)->setEnabled(true);
    history_->TakeBaseline();
}

void TFormPrintPreview::ACT_COPYExecute()
{
    if (!history_->CopySelection())
        common::ShowMessage(QString::fromUtf8(kSelectObjectsText));
}

void TFormPrintPreview::ACT_PASTEExecute()
{
    // Nothing pasted means no step and no unsaved mark; a successful paste goes through
    // EditCommitted like other edits.
    if (!history_->PasteClipboard())
        return;
    layout_->Refresh();
    EditCommitted();
}

} // namespace output
