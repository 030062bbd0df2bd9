/*
 * Builds the splash and the start window and turns the user's choice into a path. The splash is
 * passive: its owner pushes status texts into it while start-up work runs. The start window fills
 * its list from the settings file and keeps each file's key and path as data on its row, and the
 * row commands work from that data, not from the visible text. A choice is stored in chosenPath_
 * just before accept(), so callers read it after the dialog has returned. Commands that remove
 * entries change the settings file first, then the list, and call reload_ last.
 */
#include "common/start_window.h"

#include "common/contacts.h"
#include "common/file_dialogs.h"
#include "common/file_routines.h"
#include "common/form_font.h"
#include "common/global_var.h"
#include "common/messages.h"
#include "common/program_paths.h"
#include "common/recent_files.h"
#include "common/shell_routines.h"
#include "common/yu_label.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTreeWidget>

namespace common {
namespace {

// The Cyrillic literals are UTF-8 bytes; QLatin1String would turn each byte into a character of
// its own, so non-ASCII text has to go through here.
QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// Both roles sit on column 0 of a row: the entry's key in the settings file and its full path.
constexpr int kKeyRole = Qt::UserRole;
constexpr int kPathRole = Qt::UserRole + 1;

// Needs the final size, so the constructors call it after setFixedSize. The available area leaves
// out desktop panels. For the splash, 515 / 2 = 257, so its left edge lands 257 pixels left of the
// centre. Without a screen the window stays where it is.
void CentreOnScreen(QWidget* w)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
    }
}

} // namespace

// A carriage return, not a line feed, parts the two sentences; code that splits or compares this
// text must look for that.
QString FileGoneText(const QString& path)
{
    return U("Файл \"") + path + U("\" уже не существует.") + QLatin1Char('\r') +
           U("Возможно, он удален или перемещен.");
}

// A bare name without a folder; BManualClick passes it through ResolveProgramFile to get something
// that can be opened.
QString ManualFileName()
{
    return U("quonkvzru, руководство.pdf");
}

// -------------------------------------------------------------------------------------------
// Splash

TFormSplash::TFormSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      status_(new TYuLabel(this)), programName_(new TYuLabel(this))
{
    setObjectName(QStringLiteral("FormSplash"));
    // Has to precede the status line's placement, which is measured from the bottom: height() - 22
    // = 188 - 22 = 166.
    setFixedSize(515, 188);
    SetFormFont(this, QStringLiteral("Tahoma"), 8);

    QFont statusFont(QStringLiteral("Tahoma"), 8);
    statusFont.setBold(true);
    status_->setObjectName(QStringLiteral("Status"));
    status_->setFont(statusFont);
    status_->setGeometry(9, height() - 22, 497, 16);
    status_->SetTextStyle(tsShadow);
    status_->SetShadowColor(Qt::black);
    status_->SetShadowWidth(1);

    QFont nameFont(QStringLiteral("Tahoma"));
    // Sized in pixels like the label's box, so the proportion between the two does not change with
    // the screen's DPI.
    nameFont.setPixelSize(20);
    nameFont.setBold(true);
    programName_->setObjectName(QStringLiteral("ProgramName"));
    programName_->setFont(nameFont);
    programName_->setGeometry(84, 44, 419, 97);
    programName_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    programName_->setWordWrap(true);
    programName_->SetTextStyle(tsShadow);
    programName_->SetShadowColor(QColor(0x10, 0x20, 0x40));
    programName_->SetShadowWidth(1);
    // paintEvent draws a dark background, on which the default text colour would be hard to read.
    for (TYuLabel* label : {status_, programName_}) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        label->setPalette(pal);
    }
    // Read once, so GlobalVar must hold the name and version before the splash is constructed;
    // later changes do not show.
    programName_->setText(GlobalVar().ProductName + QLatin1Char('\n') + QStringLiteral(" v") +
                          GlobalVar().Version);
    CentreOnScreen(this);
}

void TFormSplash::ShowSplashStatus(const QString& text)
{
    status_->setText(text);
    repaint();
    // Start-up code does not return to the event loop between two statuses, so pending window
    // events are handled here. Other waiting events, timers included, can run inside this call
    // too, so callers must be ready for that.
    QCoreApplication::processEvents();
}

void TFormSplash::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // The picture: a dark band with the outline of a floor plan.
    QLinearGradient band(0, 0, width(), height());
    band.setColorAt(0.0, QColor(0x1F, 0x3A, 0x68));
    band.setColorAt(1.0, QColor(0x3C, 0x6E, 0xA8));
    p.fillRect(rect(), band);
    p.setPen(QPen(QColor(0x8C, 0xA8, 0xCC), 3));
    // The outline spans (18, 44) to (66, 114), and the two lines close off a room in its lower
    // left corner. It ends left of the name label, which starts at x = 84.
    p.drawRect(18, 44, 48, 70);
    p.drawLine(18, 84, 44, 84);
    p.drawLine(44, 84, 44, 114);
}

// -------------------------------------------------------------------------------------------
// Start window

TFormProposeOpen::TFormProposeOpen(const QString& settingsFile, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      settingsFile_(settingsFile), list_(new QTreeWidget(this)),
      bNew_(new QPushButton(U("Начать работу     "), this)),
      bOpen_(new QPushButton(U("Открыть проект..."), this)),
      bLast_(new QPushButton(U("Последние файлы:"), this)),
      bManual_(new QPushButton(U("Открыть руководство"), this)),
      bMail_(new QPushButton(U("Написать нам письмо"), this)), bClear_(new QPushButton(this)),
      popupDel_(new QAction(U("Удалить"), this))
{
    setObjectName(QStringLiteral("FormProposeOpen"));
    setWindowTitle(U("Запуск программы"));
    setFixedSize(792, 566);
    SetFormFont(this, QStringLiteral("Tahoma"), 8);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    auto* greeting = new QLabel(U("Добро пожаловать в QuonКВЗ"), this);
    // Copied from the form's font, hence after SetFormFont; the size and weight are then changed
    // on the copy.
    QFont big = font();
    big.setPixelSize(26);
    big.setBold(true);
    greeting->setFont(big);
    greeting->setGeometry(24, 18, 744, 40);
    auto* edition = new QLabel(U("(российская версия)"), this);
    QFont small = font();
    small.setPixelSize(15);
    edition->setFont(small);
    edition->setGeometry(26, 58, 400, 24);
    for (QLabel* l : {greeting, edition}) {
        QPalette lp = l->palette();
        lp.setColor(QPalette::WindowText, QColor(0x1F, 0x3A, 0x68));
        l->setPalette(lp);
    }

    const auto bigButton = [this](QPushButton* b, const char* name, QStyle::StandardPixmap icon,
                                  int x, int y, int w) {
        b->setObjectName(QLatin1String(name));
        b->setIcon(style()->standardIcon(icon));
        b->setIconSize(QSize(24, 24));
        b->setGeometry(x, y, w, 40);
        QFont f = b->font();
        // Relies on a font sized in points, where 8 becomes 10. For a font sized in pixels
        // pointSizeF() is -1, and the sum would be 1.
        f.setPointSizeF(f.pointSizeF() + 2);
        f.setBold(true);
        b->setFont(f);
    };
    bigButton(bNew_, "BNew", QStyle::SP_FileIcon, 24, 104, 230);
    bigButton(bOpen_, "BOpen", QStyle::SP_DialogOpenButton, 270, 104, 230);

    // Serves as the heading of the list: flat, left-aligned, out of the tab order, and with no
    // slot connected to its click.
    bLast_->setObjectName(QStringLiteral("BLast"));
    bLast_->setFlat(true);
    bLast_->setFocusPolicy(Qt::NoFocus);
    bLast_->setGeometry(20, 164, 200, 26);
    QFont lastFont = bLast_->font();
    lastFont.setBold(true);
    bLast_->setFont(lastFont);
    bLast_->setStyleSheet(QStringLiteral("text-align: left;"));

    bClear_->setObjectName(QStringLiteral("BClearNoExists"));
    bClear_->setToolTip(U("Удалить из списка несуществующие файлы"));
    bClear_->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
    bClear_->setGeometry(744, 164, 26, 26);

    list_->setObjectName(QStringLiteral("ListViewFiles"));
    list_->setGeometry(24, 194, 746, 300);
    list_->setColumnCount(2);
    list_->setHeaderLabels({U("Имя файла"), U("Расположение")});
    list_->setColumnWidth(0, 200);
    list_->setColumnWidth(1, 600);
    list_->setRootIsDecorated(false);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setIconSize(QSize(16, 16));
    // With this policy the list builds its pop-up menu from its own actions, so adding popupDel_
    // below is all the menu needs.
    list_->setContextMenuPolicy(Qt::ActionsContextMenu);
    popupDel_->setObjectName(QStringLiteral("POPUP_FILE_DEL"));
    popupDel_->setShortcut(QKeySequence(Qt::Key_Delete));
    // Limits the Delete key to moments when the list has the focus; elsewhere in the window it
    // removes nothing.
    popupDel_->setShortcutContext(Qt::WidgetShortcut);
    list_->addAction(popupDel_);

    bManual_->setObjectName(QStringLiteral("BManual"));
    bManual_->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    bManual_->setGeometry(24, 510, 200, 32);
    bMail_->setObjectName(QStringLiteral("BMail"));
    bMail_->setGeometry(236, 510, 200, 32);

    connect(bNew_, &QPushButton::clicked, this, &TFormProposeOpen::BNewClick);
    connect(bOpen_, &QPushButton::clicked, this, &TFormProposeOpen::BOpenClick);
    connect(bManual_, &QPushButton::clicked, this, &TFormProposeOpen::BManualClick);
    connect(bMail_, &QPushButton::clicked, this, &TFormProposeOpen::BMailClick);
    connect(bClear_, &QPushButton::clicked, this, &TFormProposeOpen::BClearNoExistsClick);
    connect(popupDel_, &QAction::triggered, this, &TFormProposeOpen::POPUP_FILE_DELClick);
    // The column is dropped: a double click on the name or on the location opens the same file.
    connect(list_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* row, int) { RowDoubleClick(row); });

    EnlargeFontIfBig(list_);
    FillRows();
    bNew_->setDefault(true);
    CentreOnScreen(this);
}

// Rebuilds the list from the settings file, so it also serves as the refresh after entries were
// removed. Files that are gone keep their row and get a warning icon; dropping them is left to the
// user. The icon shows the state at filling time, which is why the commands test the file again.
void TFormProposeOpen::FillRows()
{
    list_->clear();
    for (const RecentFile& f : ReadRecentFiles(settingsFile_)) {
        auto* row = new QTreeWidgetItem(list_);
        row->setText(0, QFileInfo(f.path).fileName());
        row->setText(1, f.path);
        row->setData(0, kKeyRole, f.key);
        row->setData(0, kPathRole, f.path);
        if (!QFileInfo::exists(f.path))
            row->setIcon(0, style()->standardIcon(QStyle::SP_MessageBoxWarning));
    }
    // Gives the delete command a target at once. With an empty list currentItem() stays null,
    // which POPUP_FILE_DELClick checks.
    if (list_->topLevelItemCount() > 0)
        list_->setCurrentItem(list_->topLevelItem(0));
}

void TFormProposeOpen::BNewClick()
{
    // The empty path is the sign for a new project, so a path left from an earlier choice must not
    // survive.
    chosenPath_.clear();
    accept();
}

void TFormProposeOpen::BOpenClick()
{
    // The filter does not bind the user, who may type another name, so the extension is tested
    // again below. An empty result means that nothing was chosen, and the window stays open.
    const QString file =
        AskOpenFileName(this, U("Открыть проект"), U("Файлы проекта (*.sdb)"), QString());
    if (file.isEmpty())
        return;
    // Any other file leaves the window as it is.
    if (FileExtLower(file) != QLatin1String(".sdb"))
        return;
    chosenPath_ = file;
    accept();
}

void TFormProposeOpen::RowDoubleClick(QTreeWidgetItem* row)
{
    if (!row)
        return;
    const QString path = row->data(0, kPathRole).toString();
    // The file may have vanished since FillRows. In that case the row stays, chosenPath_ keeps its
    // value and the window remains open for another choice.
    if (!QFileInfo::exists(path)) {
        ShowMessage(FileGoneText(path));
        return;
    }
    chosenPath_ = path;
    accept();
}

void TFormProposeOpen::BManualClick()
{
    // An empty std::function tests false, and calling it would throw. Both branches leave the
    // start window open.
    if (openManual_)
        openManual_();
    else
        ShellOpen(this, ResolveProgramFile(ManualFileName(), false));
}

void TFormProposeOpen::BMailClick()
{
    // The contacts are read at each click, so a changed address in the settings file takes effect
    // without reopening the window.
    OpenContactAddress(this, MailToAddress(ReadContacts(settingsFile_).SupportMail),
                       SupportMailNotSetText());
}

// Gathers the keys of all missing files, then removes them in one call. Any answer but Yes changes
// nothing.
void TFormProposeOpen::BClearNoExistsClick()
{
    if (AskConfirm(U("Удалить из списка последних файлов несуществующие?"), mbYes | mbCancel) !=
        mrYes)
        return;
    std::vector<int> keys;
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = list_->topLevelItem(i);
        // Tested now, not taken from the icon. A path on a drive that is not mounted counts as
        // missing too, so its entry goes as well.
        if (!QFileInfo::exists(row->data(0, kPathRole).toString()))
            keys.push_back(row->data(0, kKeyRole).toInt());
    }
    // Must come before FillRows and reload_, which would otherwise work from the old entries.
    ClearRecentKeys(settingsFile_, keys);
    FillRows();
    if (reload_)
        reload_();
}

void TFormProposeOpen::POPUP_FILE_DELClick()
{
    QTreeWidgetItem* row = list_->currentItem();
    if (!row)
        return;
    // Copied before the row is deleted. The keys are looked up by this path in a fresh read of the
    // settings file, not taken from the row's stored key.
    const QString path = row->data(0, kPathRole).toString();
    ClearRecentKeys(settingsFile_, RecentKeysOf(ReadRecentFiles(settingsFile_), path));
    // The item's destructor also takes it out of the list, so no refill is needed.
    delete row;
    if (reload_)
        reload_();
}

void TFormProposeOpen::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter p(this);
    // The picture: a thin band under the greeting.
    QLinearGradient band(0, 0, width(), 0);
    band.setColorAt(0.0, QColor(0x1F, 0x3A, 0x68));
    band.setColorAt(1.0, QColor(0xDC, 0xE6, 0xF2));
    // Placed between the edition line, which ends at y = 82, and the big buttons at y = 104. Its
    // width, 792 - 48 = 744, matches the greeting's.
    p.fillRect(QRect(24, 88, width() - 48, 3), band);
}

} // namespace common
