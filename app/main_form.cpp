#include "app/main_form.h"

#include "annotation/geometry_operations.h"
#include "annotation/label_tools.h"
#include "app/fonts.h"
#include "app/map_binding.h"
#include "app/single_instance.h"
#include "common/error_panel.h"
#include "common/file_routines.h"
#include "common/form_dialog.h"
#include "common/form_font.h"
#include "common/form_wait.h"
#include "common/global_var.h"
#include "common/ini_file.h"
#include "common/messages.h"
#include "common/program_paths.h"
#include "common/shell_routines.h"
#include "common/text_routines.h"
#include "drawing/construction_tools.h"
#include "drawing/drawing_tools.h"
#include "engine/resource_library.h"
#include "engine/workspace.h"
#include "output/output_manager.h"
#include "project/action_names.h"
#include "project/action_pictures.h"
#include "project/action_registry.h"
#include "project/history_project.h"
#include "project/map_view_controller.h"
#include "project/null_services.h"
#include "project/project_controller.h"
#include "project/project_files.h"
#include "project/tool_controller.h"
#include "reports/reports.h"
#include "rooms/room_tools.h"
#include "styles/color_names.h"
#include "styles/object_library.h"
#include "styles/style_manager.h"
#include "styles/style_settings.h"
#include "walls/column_tools.h"
#include "walls/opening_tools.h"
#include "walls/stairs_tools.h"
#include "walls/wall_edit_tools.h"
#include "walls/wall_palette.h"
#include "walls/wall_tools.h"

#include <QAction>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <typeinfo>

// Resources of a static library are registered by hand.
static void InitAppResources()
{
    Q_INIT_RESOURCE(app);
}

namespace app {
namespace {

const QString kInterface = QString::fromLatin1(kInterfaceSection);

void ShowStatus(const SplashStatus& splash, const char* text)
{
    if (splash)
        splash(QString::fromUtf8(text));
}

QString SettingsFile()
{
    const QString& file = common::GlobalVar().Settings.SettingsFile;
    return file.isEmpty() ? QString::fromUtf8(common::kSettingsFileName) : file;
}

QString ReadInterface(const char* key)
{
    return common::IniReadString(SettingsFile(), kInterface, QString::fromLatin1(key));
}

std::optional<int> ReadInterfaceInt(const char* key)
{
    const QString text = ReadInterface(key);
    if (!common::IsIntegerText(text))
        return std::nullopt;
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

void WriteInterface(const char* key, const QString& value)
{
    // A settings file that cannot be written leaves the option in effect for this run.
    common::IniWriteString(SettingsFile(), kInterface, QString::fromLatin1(key), value);
}

struct MenuEntry {
    const char* name;
    const char* title;
};

// The menus of the main window in menu-bar order; subsystems fill them by name.
constexpr MenuEntry kMenus[] = {
    {"MENU_FILE", "&Файл"},
    {"MENU_EDIT", "&Правка"},
    {"MENU_VIEW", "&Вид"},
    {"MENU_LAYERS", "&Слои"},
    {"MENU_WALL", "Построение с&тен"},
    {"MENU_ROOM", "Поме&щения"},
    {"MENU_CREATE", "Произвольные п&остроения"},
    {"MENU_OPPTS", "Опорные &точки"},
    {"MENU_GEOBUILD", "&Управление объектами"},
    {"MENU_GEODESY", "&Геодезия"},
    {"MENU_SETKA", "&Конструкторская сетка"},
    {"MENU_REP", "Отчеты и &печать"},
    {"MENU_SETT", "&Настройки"},
    {"MENU_HELP", "Спр&авка"},
};

// The tool bars by area, in the order they stand in the tool-bar area.
constexpr MenuEntry kToolBars[] = {
    {"TOOLBAR_FILE", "Файл"},
    {"TOOLBAR_EDIT", "Правка"},
    {"TOOLBAR_VIEW", "Вид"},
    {"TOOLBAR_FLOOR", "Слои"},
    {"TOOLBAR_WALL", "Построение стен"},
    {"TOOLBAR_CREATE", "Произвольные построения"},
    {"TOOLBAR_GEOBUILD", "Управление объектами"},
    {"TOOLBAR_OPPT", "Опорные точки"},
    {"TOOLBAR_STYLE", "Оформление"},
};

struct PageEntry {
    const char* name;
    const char* caption;
};

// The template pages of the side panel and the object pages.
constexpr PageEntry kTemplatePages[] = {
    {"TabSheetWall", "Стены"},   {"TabSheetDoor", "Двери"},      {"TabSheetWindow", "Окна"},
    {"TabSheetEmpty", "Проемы"}, {"TabSheetStairs", "Лестницы"}, {"TabSheetObject", "Интерьер"},
    {"TabSheetRoom", "Комнаты"}, {"TabSheetAbris", "Абрис"},
};
constexpr PageEntry kObjectPages[] = {
    {"TabSheetInfo", "Инфо"},
    {"TabSheetMaterial", "Благоус."},
    {"TabSheetProp", "Стиль объекта"},
    {"TabSheetStyle", "Стили"},
};

// Buttons of the tool bar in the status bar, in order.
constexpr ActionName kStatusToolButtons[] = {
    ACT_FILE_SAVE,           ACT_TOOL_SELECT, ACT_TOOL_PAN,         ACT_TOOL_ZOOM_IN,
    TOOL_TOOL_ZOOM_STANDART, ACT_BUILD_RULER, ACT_OPPTS_PT_BY_DIST,
};

QWidget* MakePage(const QString& name)
{
    auto* page = new QWidget;
    page->setObjectName(name);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    return page;
}

} // namespace

std::optional<bool> InterfaceToggle(const QString& stored)
{
    if (!common::IsIntegerText(stored))
        return std::nullopt;
    return stored == QLatin1String("1");
}

int CircleRoundFromText(const QString& stored)
{
    if (!common::IsIntegerText(stored))
        return 100;
    bool ok = false;
    const int value = stored.toInt(&ok);
    return ok && value >= 3 && value <= 360 ? value : 100;
}

const std::vector<ToggleOption>& ToggleOptions()
{
    // Some keys are the command's name.
    static const std::vector<ToggleOption> options = {
        {ACT_OO_PRIMARY, "OOPrimary", "Приоритет создания отчетов в OpenOffice", "", false},
        {ACT_ROOM_PRINT, "RoomPrint", "Выводить границы помещений на печать", "", false},
        {ACT_CAPITAL_NOBOLD, "CapitalNoBold", "Капитальные стены без обводки",
         "Капитальные стены без жирной обводки", true},
        {ACT_SINC_TEXT_FORMULA, "SincTextFormula",
         "При изменении промеров исправить формулу и площ.", "", true},
        {ACT_TRACKING_INFO_SHOW, ACT_TRACKING_INFO_SHOW.Latin1(),
         "Отображать промеры при построениях", "", true},
        {ACT_SETT_SNAP, ACT_SETT_SNAP.Latin1(), "Отображать привязки к объектам", "", true},
        {ACT_SETT_MARGIN_PAN, ACT_SETT_MARGIN_PAN.Latin1(), "Использовать авто прокрутку окна", "",
         false},
        {ACT_CASHE_NO_DELETE_ONEXIT, ACT_CASHE_NO_DELETE_ONEXIT.Latin1(),
         "Не удалять кэш после закрытия проекта", "", true},
        {ACT_CASHE_NO_COPIES, ACT_CASHE_NO_COPIES.Latin1(), "Не создавать кэш копий проектов", "",
         false},
        {ACT_BIGFONT, "BIGFONT", "Увеличенный шрифт форм", "", false},
        {ACT_TRACKING_ANGLE_SHOW, ACT_TRACKING_ANGLE_SHOW.Latin1(),
         "Отображать внутр.угол при построениях", "", false},
    };
    return options;
}

MainForm::MainForm(QWidget* parent)
    : QMainWindow(parent), actions_(new project::ActionRegistry(this))
{
    InitAppResources();
    // Before any command is made: the commands take their pictures from the theme.
    project::UseProgramIconTheme();
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(common::MainCaption());
    setWindowIcon(QIcon(QStringLiteral(":/icons/quonkvzru.svg")));
    resize(1280, 800);
    setDockNestingEnabled(true);
    common::SetMessageOwner(this);
    // Failures of documents and pages opened through the desktop show in the program's box.
    common::SetShellErrorReporter([](QWidget*, const QString& caption, const QString& text) {
        common::ShowError(caption, text);
    });
    // The action manager's execute event: every action first hides the refusal panel.
    connect(actions_, &project::ActionRegistry::BeforeExecute, this, [this] { HideRefusal(); });

    BuildFrame();
    CreateShellActions();

    timerStart_ = new QTimer(this);
    timerStart_->setSingleShot(true);
    timerStart_->setInterval(100);
    connect(timerStart_, &QTimer::timeout, this, &MainForm::TimerStartTimer);
    timerShellOpen_ = new QTimer(this);
    timerShellOpen_->setSingleShot(true);
    timerShellOpen_->setInterval(100);
    connect(timerShellOpen_, &QTimer::timeout, this, &MainForm::TimerShellOpenTimer);
}

MainForm::~MainForm()
{
    if (common::MessageOwner() == this)
        common::SetMessageOwner(nullptr);
}

// ---------------------------------------------------------------------------------------------
// The frame

void MainForm::BuildFrame()
{
    BuildMenus();
    BuildToolBars();
    BuildMapArea();
    BuildSidePanels();
    BuildStatusBar();
}

void MainForm::BuildMenus()
{
    for (const MenuEntry& m : kMenus) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(m.title));
        actions_->AddMenu(QString::fromLatin1(m.name), menu);
    }
    menuFileLast_ = new QMenu(QString::fromUtf8("Последние файлы"), this);
    actions_->AddMenu(QStringLiteral("MENU_FILE_LAST"), menuFileLast_);
    menuCashe_ = new QMenu(QString::fromUtf8("Управление кэшем"), this);
    actions_->AddMenu(QStringLiteral("MENU_CASHE"), menuCashe_);
}

void MainForm::BuildToolBars()
{
    for (const MenuEntry& t : kToolBars) {
        // Three rows, so that the tools stay in sight instead of behind the overflow arrows:
        // files and view; walls and drawing; objects, reference points and styles.
        const QLatin1String name(t.name);
        if (name == QLatin1String("TOOLBAR_WALL") || name == QLatin1String("TOOLBAR_GEOBUILD"))
            addToolBarBreak();
        QToolBar* bar = addToolBar(QString::fromUtf8(t.title));
        bar->setIconSize(QSize(24, 24));
        bar->setMovable(true);
        actions_->AddToolBar(QString::fromLatin1(t.name), bar);
    }
    // The floor chooser.
    QToolBar* floors = actions_->ToolBar(QStringLiteral("TOOLBAR_FLOOR"));
    auto* caption = new QLabel(QString::fromUtf8(" Слой: "));
    comboFloor_ = new QComboBox;
    comboFloor_->setObjectName(QStringLiteral("ComboFloor"));
    comboFloor_->setMinimumContentsLength(28);
    comboFloor_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    comboFloor_->setEnabled(false);
    floors->addWidget(caption);
    floors->addWidget(comboFloor_);

    // The tool bar inside the status bar.
    auto* statusTools = new QToolBar(QString::fromUtf8("Инструменты"));
    statusTools->setIconSize(QSize(16, 16));
    statusTools->setMovable(false);
    statusTools->setFloatable(false);
    actions_->AddToolBar(QStringLiteral("TOOLBAR_TOOL"), statusTools);
}

void MainForm::BuildMapArea()
{
    panelMap_ = new QWidget;
    panelMap_->setObjectName(QStringLiteral("PanelMap"));
    auto* layout = new QVBoxLayout(panelMap_);
    layout->setContentsMargins(0, 0, 0, 0);
    splitterMaps_ = new QSplitter(Qt::Horizontal);
    splitterMaps_->setObjectName(QStringLiteral("SplitterMaps"));
    layout->addWidget(splitterMaps_);

    panelQuonMap_ = new QWidget;
    panelQuonMap_->setObjectName(QStringLiteral("PanelQuonMap"));
    splitterMaps_->addWidget(panelQuonMap_);

    // The history map with its own floor chooser; shown while a history project is open.
    auto* history = new QWidget;
    history->setObjectName(QStringLiteral("PanelHistory"));
    auto* historyLayout = new QVBoxLayout(history);
    historyLayout->setContentsMargins(0, 0, 0, 0);
    historyLayout->setSpacing(2);
    comboFloorHist_ = new QComboBox;
    comboFloorHist_->setObjectName(QStringLiteral("ComboFloorHist"));
    historyLayout->addWidget(comboFloorHist_);
    panelQuonMapHist_ = new QWidget;
    panelQuonMapHist_->setObjectName(QStringLiteral("PanelQuonMapHist"));
    historyLayout->addWidget(panelQuonMapHist_, 1);
    // The history map's own status bar: panel 1 the cursor, panel 3 the scale.
    statusBarHist_ = new QStatusBar;
    statusBarHist_->setObjectName(QStringLiteral("StatusBarHist"));
    statusBarHist_->setSizeGripEnabled(false);
    for (const char* name : {"StatusBarHistPanel1", "StatusBarHistPanel3"}) {
        auto* panel = new QLabel;
        panel->setObjectName(QString::fromLatin1(name));
        statusBarHist_->addWidget(panel);
    }
    historyLayout->addWidget(statusBarHist_);
    splitterMaps_->addWidget(history);
    history->hide();

    errorPanel_ = new common::ErrorPanel(panelQuonMap_);
    setCentralWidget(panelMap_);
}

void MainForm::BuildSidePanels()
{
    panelTemplate_ =
        Dock(QStringLiteral("PanelTemplate"), QString::fromUtf8("Шаблоны"), Qt::LeftDockWidgetArea);
    pageControlManager_ = new QTabWidget;
    pageControlManager_->setObjectName(QStringLiteral("PageControlManager"));
    // Tabs down the side, as tool palettes have them, so that all pages stay in reach.
    pageControlManager_->setTabPosition(QTabWidget::West);
    pageControlManager_->setDocumentMode(true);
    for (const PageEntry& p : kTemplatePages) {
        QWidget* page = MakePage(QString::fromLatin1(p.name));
        sidePages_.insert(page->objectName(), page);
        pageControlManager_->addTab(page, QString::fromUtf8(p.caption));
    }
    panelTemplate_->setWidget(pageControlManager_);

    QDockWidget* objectPanel =
        Dock(QStringLiteral("PanelObject"), QString::fromUtf8("Объект"), Qt::RightDockWidgetArea);
    pageControlInfo_ = new QTabWidget;
    pageControlInfo_->setObjectName(QStringLiteral("PageControlInfo"));
    pageControlInfo_->setDocumentMode(true);
    for (const PageEntry& p : kObjectPages) {
        QWidget* page = MakePage(QString::fromLatin1(p.name));
        sidePages_.insert(page->objectName(), page);
        pageControlInfo_->addTab(page, QString::fromUtf8(p.caption));
    }
    objectPanel->setWidget(pageControlInfo_);
}

void MainForm::BuildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(true);
    // Widths of panels 0 … 5; panel 4 (the current tool) takes the rest.
    constexpr int widths[project::kStatusPanelCount] = {200, 190, 110, 150, 0, 240};
    for (int i = 0; i < project::kStatusPanelCount; ++i) {
        auto* panel = new QLabel;
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setContentsMargins(4, 0, 4, 0);
        if (widths[i] > 0)
            panel->setFixedWidth(widths[i]);
        statusPanels_.push_back(panel);
        bar->addWidget(panel, widths[i] > 0 ? 0 : 1);
    }
    auto* holder = new QHBoxLayout(statusPanels_[project::kStatusToolBar]);
    holder->setContentsMargins(3, 0, 0, 0);
    holder->addWidget(actions_->ToolBar(QStringLiteral("TOOLBAR_TOOL")));
    holder->addStretch();
}

QDockWidget* MainForm::Dock(const QString& name, const QString& title, Qt::DockWidgetArea area)
{
    if (QDockWidget* existing = docks_.value(name, nullptr))
        return existing;
    auto* dock = new QDockWidget(title, this);
    dock->setObjectName(name);
    dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable |
                      QDockWidget::DockWidgetClosable);
    addDockWidget(area, dock);
    docks_.insert(name, dock);
    return dock;
}

QWidget* MainForm::SidePage(const QString& name)
{
    return sidePages_.value(name, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Shell actions

void MainForm::CreateShellActions()
{
    actions_->Add({.name = ACT_EXIT,
                   .caption = QString::fromUtf8("Выход"),
                   .shortcut = QKeySequence(QStringLiteral("Alt+F4")),
                   .icon = style()->standardIcon(QStyle::SP_DialogCloseButton)},
                  [this] { close(); });
    CreateOptionActions();
    CreateHelpActions();
}

void MainForm::CreateOptionActions()
{
    for (const ToggleOption& option : ToggleOptions()) {
        const project::ActionEntry entry{.name = option.action,
                                         .caption = QString::fromUtf8(option.caption),
                                         .hint = QString::fromUtf8(option.hint),
                                         .checkable = true,
                                         .checked = option.design};
        const ActionName name = option.action;
        const char* key = option.key;
        actions_->Add(entry, [this, name, key] {
            const bool checked = actions_->Action(name)->isChecked();
            if (name == ACT_OO_PRIMARY)
                state_.ReportsPreferOpenOffice = checked;
            else if (name == ACT_TRACKING_INFO_SHOW)
                state_.TrackingInfoShow = checked;
            else if (name == ACT_SETT_SNAP)
                ApplySnapping(checked);
            else if (name == ACT_SETT_MARGIN_PAN)
                ApplyMarginPan(checked);
            WriteToggle(key, checked);
            if (name == ACT_CAPITAL_NOBOLD)
                services_.Walls().ApplyWallThematic(false, QStringLiteral("-1"));
            else if (name == ACT_BIGFONT)
                common::ShowMessage(QString::fromUtf8(
                    "Изменения вступят в силу при следующей загрузке программы."));
        });
    }
    actions_->Add(
        {.name = ACT_CIRCLE_ROUND, .caption = QString::fromUtf8("Точность загрубления окружности")},
        [this] { ACT_CIRCLE_ROUNDExecute(); });
    actions_->Add({.name = ACT_BACK_COLOR, .caption = QString::fromUtf8("Цвет фона карты")},
                  [this] { ACT_BACK_COLORExecute(); });
    actions_->Add({.name = ACT_SNAPSETT, .caption = QString::fromUtf8("Настройки привязок")},
                  [this] { ACT_SNAPSETTExecute(); });
}

void MainForm::WriteToggle(const char* key, bool checked)
{
    WriteInterface(key, checked ? QStringLiteral("1") : QStringLiteral("0"));
}

void MainForm::UpdateCircleRoundCaption()
{
    if (QAction* a = actions_->Action(ACT_CIRCLE_ROUND))
        a->setText(QString::fromUtf8("Точность загрубления окружности (") +
                   QString::number(state_.CircleRoundPrecision) + QLatin1Char(')'));
}

void MainForm::ACT_CIRCLE_ROUNDExecute()
{
    common::TFormDialog& dialog = FormDialog();
    dialog.ClearDialog();
    dialog.SetDialogCaption(QString::fromUtf8("Точность загрубления окружности"));
    dialog.AddField(common::fkEdit, QString::fromUtf8("Число (3..360, по умолч. 100)"),
                    QStringLiteral("B0"), QString::number(state_.CircleRoundPrecision), true, true,
                    100);
    dialog.SetInputFilter(QStringLiteral("B0"), 0);
    for (;;) {
        if (dialog.ShowModal() != common::mrOk)
            return;
        bool ok = false;
        const int value = dialog.GetFieldText(QStringLiteral("B0")).toInt(&ok);
        // Out of range (or too long to be a number): the dialog again, with the typed text.
        if (ok && value >= 3 && value <= 360) {
            state_.CircleRoundPrecision = value;
            break;
        }
    }
    WriteInterface("QuonCircleRound", QString::number(state_.CircleRoundPrecision));
    UpdateCircleRoundCaption();
}

void MainForm::ApplyInterfaceSettings()
{
    auto toggle = [this](ActionName action, const char* key) {
        QAction* a = actions_->Action(action);
        if (const std::optional<bool> value = InterfaceToggle(ReadInterface(key)); a && value)
            a->setChecked(*value);
        return a && a->isChecked();
    };
    if (const auto color = styles::StringToColor(ReadInterface("BackColor")))
        SetMapBackColor(*color);
    state_.ReportsPreferOpenOffice = toggle(ACT_OO_PRIMARY, "OOPrimary");
    toggle(ACT_ROOM_PRINT, "RoomPrint");
    state_.CircleRoundPrecision = CircleRoundFromText(ReadInterface("QuonCircleRound"));
    UpdateCircleRoundCaption();
    toggle(ACT_CAPITAL_NOBOLD, "CapitalNoBold");
    toggle(ACT_SINC_TEXT_FORMULA, "SincTextFormula");
    state_.TrackingInfoShow = toggle(ACT_TRACKING_INFO_SHOW, ACT_TRACKING_INFO_SHOW.Latin1());
    ApplySnapping(toggle(ACT_SETT_SNAP, ACT_SETT_SNAP.Latin1()));
    ApplyMarginPan(toggle(ACT_SETT_MARGIN_PAN, ACT_SETT_MARGIN_PAN.Latin1()));
    toggle(ACT_CASHE_NO_DELETE_ONEXIT, ACT_CASHE_NO_DELETE_ONEXIT.Latin1());
    toggle(ACT_CASHE_NO_COPIES, ACT_CASHE_NO_COPIES.Latin1());
    toggle(ACT_BIGFONT, "BIGFONT");
    toggle(ACT_TRACKING_ANGLE_SHOW, ACT_TRACKING_ANGLE_SHOW.Latin1());
}

void MainForm::ACT_BACK_COLORExecute()
{
    const engine::ColorRef current = MapBackColor();
    const QColor chosen = QColorDialog::getColor(QColor(static_cast<int>(current & 0xFF),
                                                        static_cast<int>((current >> 8) & 0xFF),
                                                        static_cast<int>((current >> 16) & 0xFF)),
                                                 this, QString::fromUtf8("Цвет фона карты"));
    if (!chosen.isValid())
        return;
    const engine::ColorRef color = static_cast<engine::ColorRef>(chosen.red()) |
                                   (static_cast<engine::ColorRef>(chosen.green()) << 8) |
                                   (static_cast<engine::ColorRef>(chosen.blue()) << 16);
    SetMapBackColor(color);
    WriteInterface("BackColor", styles::ColorToString(color));
}

void MainForm::PlaceShellActions()
{
    // After the controllers, so that the shell's commands close their menus.
    const auto place = [this](const char* menu, std::initializer_list<ActionName> names) {
        for (ActionName name : names)
            actions_->PlaceInMenu(QString::fromLatin1(menu), name);
    };
    QMenu* file = actions_->Menu(QStringLiteral("MENU_FILE"));
    file->addSeparator();
    file->addMenu(menuFileLast_);
    place("MENU_FILE", {kMenuSeparator, ACT_EXIT});

    QMenu* settings = actions_->Menu(QStringLiteral("MENU_SETT"));
    settings->addSeparator();
    place("MENU_SETT",
          {ACT_TRACKING_INFO_SHOW, ACT_TRACKING_ANGLE_SHOW, ACT_SETT_SNAP, ACT_SNAPSETT,
           ACT_SETT_MARGIN_PAN, ACT_CAPITAL_NOBOLD, ACT_SINC_TEXT_FORMULA, kMenuSeparator,
           ACT_ROOM_PRINT, ACT_OO_PRIMARY, kMenuSeparator, ACT_BACK_COLOR, ACT_CIRCLE_ROUND,
           ACT_BIGFONT, kMenuSeparator});
    settings->addMenu(menuCashe_);
    place("MENU_CASHE", {ACT_CASHE_NO_DELETE_ONEXIT, ACT_CASHE_NO_COPIES, kMenuSeparator,
                         ACT_CASHE_SIZE, ACT_CASHE_CLEAR_ALL, ACT_CASHE_OPEN});
    place("MENU_SETT", {kMenuSeparator, ACT_SETT_TEMPL_PATH, ACT_FILE_SINC_STYLE_QUONMAP_MAPINFO});

    place("MENU_HELP", {ACT_MANUAL, ACT_HOTKEY, kMenuSeparator, ACT_UPDATE, ACT_INSTALL_UA,
                        kMenuSeparator, ACT_ABOUT});
}

// ---------------------------------------------------------------------------------------------
// Start-up

void MainForm::CreateControllers()
{
    // Each subsystem's controller is made here with this window as its Editor; it registers
    // its actions and installs its services (services_.Install). Services a test installed
    // before stay in place.
    const bool ownProjectServices = !services_.ProjectInstalled();
    const bool ownWallServices = typeid(services_.Walls()) == typeid(project::NoWallServices);
    auto project = std::make_shared<project::ProjectController>(*this);
    project->CreateActions();
    if (ownProjectServices)
        services_.Install(project.get());
    projectController_ = project.get();
    controllers_.push_back(project);

    // Rooms, areas and object information; a room service a test installed stays.
    auto rooms = std::make_shared<rooms::RoomTools>(*this);
    rooms->CreateActions();
    if (typeid(services_.Rooms()) == typeid(project::NoRoomServices))
        services_.Install(rooms.get());
    controllers_.push_back(rooms);

    // Printing, export and the underlay.
    auto output = std::make_shared<output::OutputManager>(*this);
    output->CreateActions();
    output->InstallServices();
    controllers_.push_back(output);

    // The map view serves its part of the project services over those installed before it,
    // so it comes after the controllers that install project services of their own.
    auto mapView = std::make_shared<project::MapViewController>(*this);
    mapView->CreateActions();
    mapView->InstallServices();
    mapView_ = mapView.get();
    controllers_.push_back(mapView);

    // The tool state, the map's events and undo: its part of the project services, and the
    // fallback routes of the tool codes whose routines other subsystems serve.
    auto tools = std::make_shared<project::ToolController>(*this);
    tools->CreateActions();
    if (ownProjectServices)
        tools->InstallServices();
    tools->RegisterServiceTools();
    toolController_ = tools.get();
    controllers_.push_back(tools);

    // Walls: their services and the six wall tools.
    auto walls = std::make_shared<walls::WallTools>(*this);
    if (ownWallServices)
        services_.Install(static_cast<project::WallServices*>(walls.get()));
    walls->CreateActions();
    walls->RegisterTools();
    wallTools_ = walls.get();
    controllers_.push_back(walls);

    // Columns, stairs and the wall palette with the wall-side commands.
    auto columns = std::make_shared<walls::ColumnTools>(*this);
    columns->RegisterTools();
    controllers_.push_back(columns);
    auto stairs = std::make_shared<walls::StairsTools>(*this);
    stairs->CreateActions();
    stairs->RegisterTools();
    controllers_.push_back(stairs);
    auto wallPalette = std::make_shared<walls::WallPalette>(*this, *walls, *columns);
    wallPalette->CreateActions();
    controllers_.push_back(wallPalette);

    // The history project on the second map.
    auto history = std::make_shared<project::HistoryProject>(*this);
    history->Panel = findChild<QWidget*>(QStringLiteral("PanelHistory"));
    history->Splitter = splitterMaps_;
    history->StatusBar = statusBarHist_;
    history->CreateActions();
    history_ = history.get();
    controllers_.push_back(history);

    // Editing of existing walls: joins, side edit, sizes, move, cut, kind and conversions.
    auto wallEdit = std::make_shared<walls::WallEditTools>(*this);
    wallEdit->Walls = walls.get();
    wallEdit->CreateActions();
    wallEdit->RegisterTools();
    controllers_.push_back(wallEdit);

    // Doors, windows and openings: their kind commands, palettes and tools 201, 301, 401.
    auto openings = std::make_shared<walls::OpeningTools>(*this);
    openings->CreateActions();
    openings->CreatePalettes();
    openings->RegisterTools();
    controllers_.push_back(openings);

    // Drawing: the free drawing tools, their previews and typed shapes.
    auto drawing = std::make_shared<drawing::DrawingTools>(*this);
    drawing->CreateActions();
    drawing->RegisterTools();
    if (typeid(services_.Drawing()) == typeid(project::NoDrawingServices))
        services_.Install(static_cast<project::DrawingServices*>(drawing.get()));
    controllers_.push_back(drawing);

    // Reference points, distances, precise moves, rotations, the geometry window, the build
    // by coordinates and the picket files; a construction service a test installed stays.
    auto constructions = std::make_shared<drawing::ConstructionTools>(*this);
    constructions->CreateActions();
    if (typeid(services_.Constructions()) == typeid(project::NoConstructionServices))
        services_.Install(static_cast<project::ConstructionServices*>(constructions.get()));
    constructions->RegisterTools();
    controllers_.push_back(constructions);

    // Styles: the style panels, the libraries and the style commands.
    auto styleManager = std::make_shared<styles::StyleManager>(*this);
    styleManager->CreateActions();
    styleManager->CreatePanels();
    if (!services_.StylesInstalled())
        services_.Install(styleManager.get());
    controllers_.push_back(styleManager);

    // Labels, dimensions, annotations and control measurements; tools 906 and 913.
    auto labels = std::make_shared<annotation::LabelTools>(*this);
    labels->CreateActions();
    if (typeid(services_.Labels()) == typeid(project::NoLabelServices))
        services_.Install(static_cast<project::LabelServices*>(labels.get()));
    labels->RegisterTools();
    controllers_.push_back(labels);

    // Reports: the passports, explications and their launcher.
    auto reports = std::make_shared<reports::Reports>(*this);
    reports->CreateActions();
    if (!services_.ReportsInstalled())
        reports->InstallServices();
    controllers_.push_back(reports);

    // Geometry operations and the object clipboard; the ruler tool.
    auto operations = std::make_shared<annotation::GeometryOperations>(*this);
    operations->CreateActions();
    operations->RegisterTools();
    controllers_.push_back(operations);
}

bool MainForm::FormCreate(const SplashStatus& splash)
{
    if (created_)
        return true;
    // 1–2. Floor lists, caption, dropped files; the subsystems that own the rest.
    ShowStatus(splash, "Запуск программы... инициализация");
    CreateControllers();
    state_.FloorList.clear();
    state_.FloorListHist.clear();
    setWindowTitle(common::MainCaption());
    setAcceptDrops(true);

    // 3. Enlarged fonts.
    common::EnlargeFontIfBig(this);

    // 4. The editing state starts as MainState says; the library folder of this program.
    state_.LibraryRoot =
        common::ResolveProgramFolder(QString::fromLatin1(styles::kObjectLibraryFolder), false);
    state_.LastLibraryCategory = QString::fromUtf8("Прочее");
    state_.LastLibraryName.clear();
    state_.LibraryObjectAngle = 0;

    // 5–6. The workspace and the engine controls. A binding that fails stops the start-up.
    ShowStatus(splash, "Запуск программы... подключение к QuonMap");
    workspace_ = std::make_unique<engine::Workspace>();
    if (const std::optional<QString> error = BindEngineControls()) {
        common::ShowError(QString(), *error);
        return false;
    }
    if (mapView_)
        mapView_->BindMapControls();
    if (toolController_)
        toolController_->BindMap();
    if (history_)
        history_->BindMap();

    // 7. Default libraries.
    ShowStatus(splash, "Запуск программы... библиотеки");
    LoadDefaultLibraries();

    // 8–9. Styles, the abris and object libraries, the property panel's lists.
    styles::InitDefaultStyles(state_.StyleSet);
    styles::LoadStyleSettings(state_.StyleSet, SettingsFile());
    services_.Styles().LoadAbrisLibrary();
    services_.Styles().LoadObjectLibrary(state_.LibraryRoot);
    services_.Styles().FillPropertyLists();

    // 10–12. Classifier lists and room templates (month names are a fixed table).
    FillClassifierLists();

    // 13–14. The status-bar tool bar, recent files.
    BuildStatusToolBar();
    services_.Project().LoadRecentFiles();

    // 15–17. Window bounds, screen resolution, selection style and snapping.
    ShowStatus(splash, "Запуск программы... загрузка интерфейса");
    ApplyWindowBounds();
    ApplyDpiTweaks();
    ApplySelectionStyle();

    // 19. Options of section INTERFACE.
    ApplyInterfaceSettings();

    // 20. The .sdb association is installed with the program (a .desktop file and a MIME
    // type), not written at every start.
    PlaceShellActions();
    created_ = true;
    return true;
}

std::unique_ptr<MainForm> CreateMainForm(const SplashStatus& splash)
{
    ShowStatus(splash, "Загрузка программы...");
    if (common::BigFontEnabled())
        ApplyBigMenuFont();
    auto form = std::make_unique<MainForm>();
    if (!form->FormCreate(splash))
        return nullptr;
    ShowStatus(splash, "Загрузка форм...");
    common::CreateFormDialog(form.get());
    // Not a child of the main window, which it disables while it stands in front of it.
    common::CreateFormWait(nullptr);
    ShowStatus(splash, "Запуск программы...");
    return form;
}

void MainForm::FillClassifierLists()
{
    classifiers_ = project::MakeClassifierList();
    const QStringList defaultNames = project::RoomDefaultNames(classifiers_.RoomNameList);
    const std::vector<project::RoomTemplate> templates =
        project::BuildRoomTemplates(classifiers_.RoomNameList);
    services_.Rooms().FillRoomTemplates(templates, defaultNames, classifiers_.RoomTypeList);
}

void MainForm::LoadDefaultLibraries()
{
    // Each library on its own: a missing file is skipped, one that fails to load stays empty.
    // The user's copy, once a library manager made one, as the style tool reads it.
    const auto load = [](const char* name, auto& library) {
        const QString path = common::ResolveProgramFile(QString::fromLatin1(name), false);
        if (QFileInfo::exists(path))
            library.LoadFromFile(path, true);
    };
    // Into the workspace, whose libraries every map draws with.
    engine::Resources& resources = workspace_->Resources();
    load(engine::kDefaultSymbolLibraryFile, resources.SymbolLibrary());
    load(engine::kDefaultLineLibraryFile, resources.LineLibrary());
    load(engine::kDefaultFillLibraryFile, resources.FillLibrary());
}

engine::Resources* MainForm::Resources()
{
    return workspace_ ? &workspace_->Resources() : nullptr;
}

engine::Workspace* MainForm::Workspace()
{
    return workspace_.get();
}

void MainForm::BuildStatusToolBar()
{
    for (ActionName name : kStatusToolButtons)
        actions_->PlaceOnToolBar(QStringLiteral("TOOLBAR_TOOL"), name);
    // The panel takes the bar's size: a status bar only as high as its text squeezes the
    // pictures to half their size and pushes the last button behind the overflow arrow.
    QToolBar* bar = actions_->ToolBar(QStringLiteral("TOOLBAR_TOOL"));
    QWidget* panel = statusPanels_[project::kStatusToolBar];
    const QSize frame = panel->size() - panel->contentsRect().size();
    const QSize need = bar->sizeHint().grownBy(panel->layout()->contentsMargins()) + frame;
    panel->setFixedWidth(std::max(panel->width(), need.width()));
    panel->setMinimumHeight(need.height());
}

void MainForm::ApplyWindowBounds()
{
    QRect bounds = geometry();
    if (const auto v = ReadInterfaceInt("WindowLeft"))
        bounds.moveLeft(*v);
    if (const auto v = ReadInterfaceInt("WindowTop"))
        bounds.moveTop(*v);
    if (const auto v = ReadInterfaceInt("WindowWidth"); v && *v > 0)
        bounds.setWidth(*v);
    if (const auto v = ReadInterfaceInt("WindowHeight"); v && *v > 0)
        bounds.setHeight(*v);
    setGeometry(bounds);
    // The stored bounds are the restored ones: the window always starts maximised.
    setWindowState(windowState() | Qt::WindowMaximized);
    int templateWidth = 250;
    if (const auto v = ReadInterfaceInt("PanelTemplateWidth"); v && *v > 0)
        templateWidth = *v;
    resizeDocks({panelTemplate_, docks_.value(QStringLiteral("PanelObject"))}, {templateWidth, 330},
                Qt::Horizontal);
    services_.Rooms().Splitter1Moved();
}

void MainForm::ApplyDpiTweaks()
{
    // Pixels per inch of the screen: the toolkit scales a dense screen by a pixel ratio and
    // keeps its logical resolution at 96.
    if (logicalDpiX() * devicePixelRatioF() <= 96.0)
        return;
    const auto pixelFont = [](QWidget* w, int pixels) {
        if (!w)
            return;
        QFont f = w->font();
        f.setPixelSize(pixels);
        w->setFont(f);
    };
    for (QComboBox* combo : {comboFloor_, comboFloorHist_})
        pixelFont(combo, 11);
    for (const char* grid : {"GridInfo", "GridMaterial"})
        if (auto* view = findChild<QTableView*>(QLatin1String(grid)))
            view->verticalHeader()->setDefaultSectionSize(22);
    for (const char* list : {"ListViewWall", "ListViewDoor", "ListViewWindow", "ListViewEmpty",
                             "ListViewStairs", "ListViewStyle"})
        pixelFont(findChild<QWidget*>(QLatin1String(list)), 14);
    for (const char* group :
         {"GroupBoxPropFont", "GroupBoxPropSymbol", "GroupBoxPropLine", "GroupBoxPropBrush"})
        pixelFont(findChild<QWidget*>(QLatin1String(group)), 11);
}

void MainForm::StartTimers(const QStringList& arguments)
{
    if (arguments.isEmpty()) {
        timerStart_->start();
    } else {
        shellOpenArgument_ = arguments.first();
        timerShellOpen_->start();
    }
}

void MainForm::TimerStartTimer()
{
    timerStart_->stop();
    if (!services_.Project().TimerStartTimer())
        Q_EMIT EndProgramRequested();
}

void MainForm::TimerShellOpenTimer()
{
    timerShellOpen_->stop();
    services_.Project().OpenProjectFromShell(TrimShellArgument(shellOpenArgument_), true);
}

void MainForm::SystemExecuteMacro(const QStringList& lines)
{
    if (const std::optional<QString> path = ParseOpenMacro(lines))
        services_.Project().OpenProjectFromShell(*path, false);
}

void MainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void MainForm::FormShow()
{
    // The template pages are filled once, each shown in turn.
    const auto fill = [this](const char* page, std::initializer_list<int> kinds) {
        if (QWidget* w = SidePage(QString::fromLatin1(page)))
            pageControlManager_->setCurrentWidget(w);
        for (int kind : kinds)
            services_.Project().ShowCreationParams(kind);
    };
    fill("TabSheetWall", {0, 1, 2, 8, 9});
    fill("TabSheetDoor", {3});
    fill("TabSheetWindow", {4});
    fill("TabSheetEmpty", {5});
    fill("TabSheetStairs", {6});
    pageControlManager_->setCurrentWidget(SidePage(QStringLiteral("TabSheetRoom")));
    pageControlManager_->setCurrentWidget(SidePage(QStringLiteral("TabSheetWall")));
}

// ---------------------------------------------------------------------------------------------
// Close

void MainForm::closeEvent(QCloseEvent* event)
{
    if (!closing_ && !FormCloseQuery()) {
        event->ignore();
        return;
    }
    closing_ = true;
    FormClose();
    event->accept();
}

bool MainForm::FormCloseQuery()
{
    // Ends any running tool.
    actions_->Execute(ACT_TOOL_SELECT);
    if (!services_.Project().FormCloseQuery())
        return false;
    const QString session = common::GlobalVar().Settings.SessionDir;
    const QAction* keep = actions_->Action(ACT_CASHE_NO_DELETE_ONEXIT);
    if (!session.isEmpty() && keep && !keep->isChecked()) {
        const QString kept = project::KeepWorkingReports(
            session, state_.ProjectFileName,
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        if (!kept.isEmpty())
            common::ShowInfo(QString::fromUtf8("Отчеты из рабочей папки перенесены в папку:") +
                             QLatin1Char('\r') + kept);
        common::DeleteFolderTree(session);
    }
    WriteInterface("PanelTemplateWidth", QString::number(panelTemplate_->width()));
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))) {
        WriteInterface("WindowLeft", QString::number(x()));
        WriteInterface("WindowTop", QString::number(y()));
        WriteInterface("WindowWidth", QString::number(width()));
        WriteInterface("WindowHeight", QString::number(height()));
    }
    return true;
}

void MainForm::FormClose()
{
    WriteToggle("BIGFONT", actions_->Action(ACT_BIGFONT)->isChecked());
    setAcceptDrops(false);
    DisconnectEngineControls();
}

// ---------------------------------------------------------------------------------------------
// Dropped files

void MainForm::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MainForm::dropEvent(QDropEvent* event)
{
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    event->acceptProposedAction();
    WMDropFiles(paths);
}

void MainForm::WMDropFiles(const QStringList& paths)
{
    if (const std::optional<QString> path = DroppedProjectFile(paths))
        services_.Project().OpenProjectFromShell(*path, false);
}

// ---------------------------------------------------------------------------------------------
// Status bar, refusal panel, progress, dialogs

void MainForm::SetStatusText(int panel, const QString& text)
{
    if (panel > project::kStatusToolBar && panel < project::kStatusPanelCount)
        statusPanels_[static_cast<std::size_t>(panel)]->setText(text);
}

QString MainForm::StatusText(int panel) const
{
    if (panel > project::kStatusToolBar && panel < project::kStatusPanelCount)
        return statusPanels_[static_cast<std::size_t>(panel)]->text();
    return {};
}

void MainForm::RefusalMessage(const QString& reason)
{
    errorPanel_->ShowRefusal(reason);
}

void MainForm::RefusalMessagePlain(const QString& text)
{
    errorPanel_->ShowText(text);
}

void MainForm::HideRefusal()
{
    errorPanel_->HidePanel(true);
}

void MainForm::ShowProgress(int maximum, const QString& caption)
{
    FormWait().ShowProgress(this, maximum, caption);
}

bool MainForm::StepProgress()
{
    return FormWait().StepProgress();
}

void MainForm::HideProgress()
{
    FormWait().HideProgress();
}

common::TFormDialog& MainForm::FormDialog()
{
    return common::FormDialog();
}

common::TFormWait& MainForm::FormWait()
{
    common::TFormWait& wait = common::FormWait();
    wait.SetJobRunner([this](int kind, common::TMessages& messages) {
        if (kind == 1)
            services_.Reports().OpenWordAndRunReport(messages);
        else if (kind == 2)
            services_.Reports().OpenExcelAndRunReport(messages);
    });
    return wait;
}

} // namespace app
