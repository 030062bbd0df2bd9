/*
 * Provides three modal windows, an about box, a text window with printing and a folder chooser,
 * each with a function that builds it on the stack, runs it and returns when it closes. In the
 * folder chooser the tree's current item is the one source of truth: the path box and the buttons
 * are derived from it, and typed text counts only once it has moved the tree. The flag internal_
 * marks selection changes made by the code itself. SetStart is to be called before the window is
 * shown, since showEvent sets the buttons from the selection it finds. The last folder is shared
 * by later choosers through LastChosenFolder.
 */
#include "common/small_dialogs.h"

#include "common/form_font.h"
#include "common/global_var.h"
#include "common/messages.h"
#include "common/text_routines.h"
#include "common/yu_label.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTreeView>
#include <QVBoxLayout>

namespace common {
namespace {

// Centres w over the given window, or on w's screen when that window is null or hidden. A 515 x
// 188 window on a 1920 x 1080 screen at the origin lands at 702, 446. With no valid area the
// window stays where it is.
void CentreOn(QWidget* w, const QWidget* over)
{
    QRect area;
    if (over && over->isVisible())
        area = over->frameGeometry();
    else if (const QScreen* screen = w->screen())
        area = screen->geometry();
    if (area.isValid())
        w->move(area.x() + (area.width() - w->width()) / 2,
                area.y() + (area.height() - w->height()) / 2);
}

QString WithoutTrailingSlashes(QString path)
{
    // The size check keeps the root: "/home/" becomes "/home", but "/" stays "/".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

} // namespace

// ---------------------------------------------------------------------------------------------

TFormAbout::TFormAbout(const QString& text, const TContacts& contacts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      contacts_(contacts), info_(new TYuLabel(this)),
      close_(new QLabel(QString::fromUtf8("Закрыть"), this)),
      www_(new QLabel(QString::fromUtf8("Сайт"), this)), author_(new QLabel(this)),
      contactLine_(new QLabel(this)), contactsMenu_(new QMenu(this))
{
    setObjectName(QStringLiteral("FormAbout"));
    setWindowTitle(QString::fromUtf8("Про программу"));
    // The fixed size lets the rest of the constructor and paintEvent work with plain pixel
    // positions; a change here means checking those too.
    setFixedSize(515, 188);
    SetFormFont(this, QStringLiteral("Tahoma"), 8);

    info_->setObjectName(QStringLiteral("LabelProgInfo"));
    info_->setGeometry(84, 44, 419, 97);
    info_->setWordWrap(true);
    info_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont big(QStringLiteral("Tahoma"));
    big.setPixelSize(20);
    big.setBold(true);
    info_->setFont(big);
    QPalette pal = info_->palette();
    pal.setColor(QPalette::WindowText, QColor(0x1F, 0x3A, 0x68));
    info_->setPalette(pal);
    info_->SetShadowColor(QColor(0xC8, 0xD2, 0xE2));
    info_->SetShadowWidth(1);
    info_->SetTextStyle(tsShadow);
    info_->setText(text);

    for (QLabel* link : {close_, www_}) {
        link->setCursor(Qt::PointingHandCursor);
        QPalette lp = link->palette();
        lp.setColor(QPalette::WindowText, QColor(0x1F, 0x3A, 0x68));
        link->setPalette(lp);
        // The labels need their final size now, because the moves below count from the right and
        // bottom edges.
        link->adjustSize();
        // A QLabel has no clicked signal, so eventFilter turns a mouse release on these two into
        // the action.
        link->installEventFilter(this);
    }
    close_->setObjectName(QStringLiteral("LabelClose"));
    close_->move(width() - close_->width() - 10, 8);
    www_->setObjectName(QStringLiteral("LabelWWW"));
    www_->move(10, height() - www_->height() - 8);

    // The author line and the contact line under the program's name.
    author_->setObjectName(QStringLiteral("LabelAuthor"));
    author_->setText(contacts_.Author);
    contactLine_->setObjectName(QStringLiteral("LabelContacts"));
    // Empty contacts leave no stray separators: two phones and a mail give "тел.: A, B; e-mail:
    // C", a mail alone gives "e-mail: C".
    QStringList parts;
    QStringList phones;
    for (const QString& phone : {contacts_.Phone1, contacts_.Phone2})
        if (!phone.isEmpty())
            phones << phone;
    if (!phones.isEmpty())
        parts << QString::fromUtf8("тел.: ") + phones.join(QStringLiteral(", "));
    if (!contacts_.SupportMail.isEmpty())
        parts << QStringLiteral("e-mail: ") + contacts_.SupportMail;
    contactLine_->setText(parts.join(QStringLiteral("; ")));
    // Both above "Сайт", the width of the window: the contact line is a long one.
    for (QLabel* line : {author_, contactLine_}) {
        QPalette lp = line->palette();
        lp.setColor(QPalette::WindowText, QColor(0x1F, 0x3A, 0x68));
        line->setPalette(lp);
        line->resize(width() - 20, line->sizeHint().height());
    }
    // The lines are stacked upwards from "Сайт", so the order matters: www_ is placed first, then
    // the contact line above it, then the author above that.
    contactLine_->move(10, www_->y() - contactLine_->height() - 2);
    author_->move(10, contactLine_->y() - author_->height());
    const auto copyItem = [this](const char* name, const QString& caption, const QString& value) {
        if (value.isEmpty())
            return;
        QAction* item = contactsMenu_->addAction(caption);
        item->setObjectName(QLatin1String(name));
        // The text is captured by value, since the slot runs long after copyItem has returned.
        connect(item, &QAction::triggered, this,
                [value] { QGuiApplication::clipboard()->setText(value); });
    };
    copyItem("POPUP_COPY_MAIL", QString::fromUtf8("Копировать адрес ") + contacts_.SupportMail,
             contacts_.SupportMail);
    copyItem("POPUP_COPY_PHONE1", QString::fromUtf8("Копировать телефон ") + contacts_.Phone1,
             contacts_.Phone1);
    copyItem("POPUP_COPY_PHONE2", QString::fromUtf8("Копировать телефон ") + contacts_.Phone2,
             contacts_.Phone2);
    contactLine_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(contactLine_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // Items exist only for contacts that are filled in, so with none of them a right click
        // shows no menu.
        if (!contactsMenu_->isEmpty())
            contactsMenu_->exec(contactLine_->mapToGlobal(pos));
    });

    // The hidden menu item exit1: Esc closes the window with OK.
    auto* exit1 = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // QDialog by itself answers Esc with reject; the shortcut gets the key first, so ShowAboutBox
    // returns true.
    connect(exit1, &QShortcut::activated, this, &QDialog::accept);
}

void TFormAbout::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // The picture: a light band with the outline of a floor plan behind the text.
    QLinearGradient band(0, 0, width(), height());
    band.setColorAt(0.0, QColor(0xF4, 0xF7, 0xFB));
    band.setColorAt(1.0, QColor(0xDC, 0xE6, 0xF2));
    p.fillRect(rect(), band);
    p.setPen(QPen(QColor(0xB4, 0xC4, 0xDA), 3));
    p.drawRect(18, 44, 48, 70);
    p.drawLine(18, 84, 44, 84);
    p.drawLine(44, 84, 44, 114);
    p.setPen(QPen(QColor(0xB4, 0xC4, 0xDA), 1));
    // Qt counts angles in sixteenths of a degree, counterclockwise from three o'clock. This
    // quarter runs from the top of the circle (54, 94) to its left side (44, 104), where it meets
    // the wall line.
    p.drawArc(44, 94, 20, 20, 90 * 16, 90 * 16);
    // The 2-pixel frame on the left, top and right.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xCA, 0xD9, 0xDB)); // $DBD9CA
    p.drawRect(0, 0, width(), 2);
    p.drawRect(0, 0, 2, height());
    p.drawRect(width() - 2, 0, 2, height());
}

bool TFormAbout::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == close_) {
            accept();
            return true;
        }
        if (watched == www_) {
            OpenContactAddress(this, contacts_.Site, SiteNotSetText());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The contacts are read from the settings file on each call, so a changed file shows the next time
// the box opens. The box is centred on the screen, not over its owner. The result is false only
// when the dialog ends as rejected.
bool ShowAboutBox(const QString& text)
{
    TFormAbout about(text, ReadContacts(GlobalVar().Settings.SettingsFile), MessageOwner());
    CentreOn(&about, nullptr);
    return about.exec() != QDialog::Rejected;
}

// ---------------------------------------------------------------------------------------------

TFormDlgEditFile::TFormDlgEditFile(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      edit_(new QPlainTextEdit(this)),
      bPrint_(new QPushButton(QString::fromUtf8("Распечатать"), this)),
      bSave_(new QPushButton(QString::fromUtf8("Сохранить"), this)),
      bCancel_(new QPushButton(QString::fromUtf8("Закрыть"), this)), popup_(new QMenu(this))
{
    setObjectName(QStringLiteral("FormDlgEditFile"));
    setWindowTitle(QString::fromUtf8("Редактировать файл"));
    resize(500, 550);
    EnlargeFontIfBig(this);

    edit_->setObjectName(QStringLiteral("RichEdit1"));
    edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    edit_->setContextMenuPolicy(Qt::CustomContextMenu);
    bPrint_->setObjectName(QStringLiteral("BPrint"));
    bSave_->setObjectName(QStringLiteral("BSave"));
    bCancel_->setObjectName(QStringLiteral("BCancel"));
    // Push buttons in a dialog are auto-default unless told otherwise; without this, Enter could
    // press the button that closes the window.
    bCancel_->setAutoDefault(false);
    bPrint_->setAutoDefault(false);

    auto* panel = new QWidget(this);
    // The fixed height of the panel leaves all the extra space of an enlarged window to the text.
    panel->setFixedHeight(42);
    auto* buttons = new QHBoxLayout(panel);
    buttons->setContentsMargins(10, 8, 10, 8);
    buttons->setSpacing(10);
    buttons->addStretch();
    buttons->addWidget(bPrint_);
    buttons->addWidget(bSave_);
    buttons->addWidget(bCancel_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(edit_);
    layout->addWidget(panel);

    connect(bCancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(bPrint_, &QPushButton::clicked, this, &TFormDlgEditFile::BPrintClick);

    auto item = [this](const char* name, const char* caption, const QKeySequence& key) {
        QAction* a = popup_->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromUtf8(name));
        a->setShortcut(key);
        return a;
    };
    undo_ = item("POPUP_INFO_UNDO", "Отменить", QKeySequence(QStringLiteral("Ctrl+Z")));
    cut_ = item("POPUP_INFO_CUT", "Вырезать", QKeySequence(QStringLiteral("Ctrl+X")));
    copy_ = item("POPUP_INFO_COPY", "Копировать", QKeySequence(QStringLiteral("Ctrl+C")));
    paste_ = item("POPUP_INFO_PASTE", "Вставить", QKeySequence(QStringLiteral("Ctrl+V")));
    del_ = item("POPUP_INFO_DEL", "Удалить", QKeySequence(Qt::Key_Delete));
    selectAll_ =
        item("POPUP_INFO_SELECTALL", "Выделить все", QKeySequence(QStringLiteral("Ctrl+A")));
    connect(undo_, &QAction::triggered, edit_, &QPlainTextEdit::undo);
    connect(cut_, &QAction::triggered, edit_, &QPlainTextEdit::cut);
    connect(copy_, &QAction::triggered, edit_, &QPlainTextEdit::copy);
    connect(paste_, &QAction::triggered, edit_, &QPlainTextEdit::paste);
    // Removes the selected text only; without a selection nothing is deleted.
    connect(del_, &QAction::triggered, edit_, [this] { edit_->textCursor().removeSelectedText(); });
    connect(selectAll_, &QAction::triggered, edit_, &QPlainTextEdit::selectAll);
    connect(edit_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        UpdatePopupItems();
        popup_->exec(edit_->viewport()->mapToGlobal(pos));
    });
}

// Fills the window and must run before it is shown. Wrapping is only ever switched on here, on top
// of the constructor's NoWrap, so a window loaded once with wrap keeps it for later loads.
void TFormDlgEditFile::LoadText(const QString& caption, const QString& text, bool wrap,
                                bool smallFont)
{
    setWindowTitle(caption);
    edit_->clear();
    QFont font =
        smallFont ? QFont(QStringLiteral("Arial"), 8) : QFont(QStringLiteral("Courier New"), 11);
    // With the big font on, the sizes become 9 instead of 8 and 12 instead of 11.
    if (BigFontEnabled())
        font.setPointSizeF(font.pointSizeF() + 1);
    edit_->setFont(font);
    // The text comes with carriage returns as line ends, as in "a\rb"; QPlainTextEdit is given
    // line feeds instead.
    edit_->setPlainText(SplitByChar(text, QLatin1Char('\r')).join(QLatin1Char('\n')));
    if (wrap) {
        // Wrapped lines fit the width of the window, so there is nothing to scroll sideways.
        edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    }
    bSave_->hide();
    CentreOn(this, parentWidget());
}

// Called just before the menu opens. The actions keep their state from the last time, so all are
// enabled first and then those that do not apply are switched off. The read-only test comes on top
// of the selection test: copying from a read-only text stays possible.
void TFormDlgEditFile::UpdatePopupItems()
{
    for (QAction* a : popup_->actions())
        a->setEnabled(true);
    const bool hasSelection = edit_->textCursor().hasSelection();
    if (edit_->document()->isEmpty())
        selectAll_->setEnabled(false);
    if (!hasSelection) {
        cut_->setEnabled(false);
        copy_->setEnabled(false);
    }
    if (edit_->isReadOnly()) {
        undo_->setEnabled(false);
        cut_->setEnabled(false);
        paste_->setEnabled(false);
        del_->setEnabled(false);
    }
}

// Prints the text as it stands in the window, under the window title as the job name. A4 upright
// with 25 mm margins is only the starting point: the setup dialog writes the user's choice back
// into the printer, and cancelling it prints nothing.
void TFormDlgEditFile::BPrintClick()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(25, 25, 25, 25), QPageLayout::Millimeter));
    QPageSetupDialog setup(&printer, this);
    if (setup.exec() != QDialog::Accepted)
        return;
    printer.setDocName(windowTitle());
    edit_->print(&printer);
}

void ShowTextDialog(const QString& caption, const QString& text, bool wrap, bool smallFont)
{
    TFormDlgEditFile window(MessageOwner());
    window.LoadText(caption, text, wrap, smallFont);
    window.exec();
}

// ---------------------------------------------------------------------------------------------

QString& LastChosenFolder()
{
    // Lives as long as the process and is handed out by reference, so TFormOpenDir::done can
    // assign to it. It is empty until a chooser has closed with a folder selected.
    static QString folder;
    return folder;
}

// The caller's folder wins over the remembered one, and either counts only while it exists. If
// "/a" has been deleted and "/b" was chosen last, the chooser starts in "/b". With neither, the
// result is empty and SetStart takes the first item of the tree.
QString ChooserStartFolder(const QString& lastChosen, const QString& folder)
{
    if (!folder.isEmpty() && DirectoryExistsQuiet(folder))
        return folder;
    if (!lastChosen.isEmpty() && DirectoryExistsQuiet(lastChosen))
        return lastChosen;
    return {};
}

TFormOpenDir::TFormOpenDir(QWidget* parent)
    : QDialog(parent), panelInfo_(new QWidget(this)), labelInfo_(new QLabel(panelInfo_)),
      tree_(new QTreeView(this)), model_(new QFileSystemModel(this)),
      editPath_(new QLineEdit(this)),
      bDir_(new QPushButton(QString::fromUtf8("Новая папка"), this)),
      bOk_(new QPushButton(QStringLiteral("Ok"), this)),
      bCancel_(new QPushButton(QString::fromUtf8("Отменить"), this))
{
    // Raised while the window is being built, so that a selection change in between counts as the
    // code's own.
    internal_ = true;
    setObjectName(QStringLiteral("FormOpenDir"));
    setWindowTitle(QString::fromUtf8("Выбрать директорию"));
    resize(350, 350);
    setMinimumSize(350, 300);
    EnlargeFontIfBig(this);

    panelInfo_->setObjectName(QStringLiteral("PanelInfo"));
    labelInfo_->setObjectName(QStringLiteral("LabelInfo"));
    labelInfo_->setWordWrap(true);
    auto* infoLayout = new QVBoxLayout(panelInfo_);
    infoLayout->setContentsMargins(8, 6, 8, 6);
    infoLayout->addWidget(labelInfo_);

    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    // An empty root path makes the model span the whole file system instead of one folder.
    model_->setRootPath(QString());
    tree_->setObjectName(QStringLiteral("ShellTreeView1"));
    tree_->setModel(model_);
    // Column 0 is the name; the other columns of the file model are of no use in a folder tree.
    for (int column = 1; column < model_->columnCount(); ++column)
        tree_->hideColumn(column);
    tree_->setHeaderHidden(true);
    tree_->setRootIsDecorated(true);
    tree_->installEventFilter(this);
    // Key presses arrive at the tree and mouse presses at its viewport, so eventFilter has to
    // watch both.
    tree_->viewport()->installEventFilter(this);

    editPath_->setObjectName(QStringLiteral("EditPath"));
    bDir_->setObjectName(QStringLiteral("BDir"));
    bDir_->setToolTip(QString::fromUtf8("Создать папку"));
    bOk_->setObjectName(QStringLiteral("BOk"));
    bOk_->setToolTip(QString::fromUtf8("Сохранить"));
    bOk_->setDefault(true);
    bCancel_->setObjectName(QStringLiteral("BCancel"));
    bCancel_->setAutoDefault(false);
    bDir_->setAutoDefault(false);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(bDir_);
    bottom->addStretch();
    bottom->addWidget(bOk_);
    bottom->addWidget(bCancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panelInfo_);
    layout->addWidget(tree_, 1);
    layout->addWidget(editPath_);
    layout->addLayout(bottom);

    // This has to come after setModel, which gives the tree a new selection model; a connection
    // made earlier would stay with the old one.
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { SelectionChanged(); });
    // textEdited fires for typing but not for setText, so writing the path from the code does not
    // come back here.
    connect(editPath_, &QLineEdit::textEdited, this, [this] { EditPathChanged(); });
    connect(bDir_, &QPushButton::clicked, this, &TFormOpenDir::BDirClick);
    connect(bOk_, &QPushButton::clicked, this, &QDialog::accept);
    connect(bCancel_, &QPushButton::clicked, this, &QDialog::reject);
    internal_ = false;
}

// Sets the starting folder and the hint. While internal_ is set, SelectionChanged only copies the
// path into the box; the buttons get their state in showEvent. An empty hint hides its whole
// panel, so the tree takes the space.
void TFormOpenDir::SetStart(const QString& startFolder, const QString& hint)
{
    internal_ = true;
    if (!startFolder.isEmpty())
        SelectFolder(startFolder);
    else
        tree_->setCurrentIndex(model_->index(0, 0));
    labelInfo_->setText(hint);
    panelInfo_->setVisible(!hint.isEmpty());
    internal_ = false;
}

// Reads the tree and not the path box, so a half-typed path is never returned. Empty when nothing
// is selected.
QString TFormOpenDir::SelectedFolder() const
{
    const QModelIndex current = tree_->currentIndex();
    if (!current.isValid())
        return {};
    return WithoutTrailingSlashes(model_->filePath(current));
}

void TFormOpenDir::SelectFolder(const QString& folder)
{
    const QModelIndex index = model_->index(QDir::cleanPath(folder));
    // A folder the model does not know leaves the current selection as it was.
    if (!index.isValid())
        return;
    tree_->setCurrentIndex(index);
    tree_->scrollTo(index);
}

// Derives the buttons and the path box from the selection at showing time, which covers a start
// folder that could not be selected.
void TFormOpenDir::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CentreOn(this, parentWidget());
    const QString selected = SelectedFolder();
    bOk_->setEnabled(!selected.isEmpty() && DirectoryExistsQuiet(selected));
    bDir_->setEnabled(bOk_->isEnabled());
    tree_->setFocus();
    editPath_->setText(selected);
}

// Keeps the box and the buttons in step with the tree. During a change made by the code only the
// box is updated, and whoever set internal_ takes care of the buttons.
void TFormOpenDir::SelectionChanged()
{
    if (internal_) {
        editPath_->setText(SelectedFolder());
        return;
    }
    const QString selected = SelectedFolder();
    bOk_->setEnabled(!selected.isEmpty() && DirectoryExistsQuiet(selected));
    bDir_->setEnabled(bOk_->isEnabled());
    internal_ = true;
    editPath_->setText(selected);
    internal_ = false;
}

// Follows the typing only when the text names an existing folder. On the way to "/home/user" the
// tree moves at "/home", stays there for "/home/u" and moves again when the full name is reached;
// meanwhile Ok stands for the folder selected in the tree.
void TFormOpenDir::EditPathChanged()
{
    if (internal_)
        return;
    const QString typed = editPath_->text();
    if (!DirectoryExistsQuiet(typed))
        return;
    internal_ = true;
    SelectFolder(typed);
    internal_ = false;
    // SelectionChanged skipped the buttons while internal_ was set, so they are refreshed here.
    const QString selected = SelectedFolder();
    bOk_->setEnabled(!selected.isEmpty() && DirectoryExistsQuiet(selected));
    bDir_->setEnabled(bOk_->isEnabled());
}

// Creates one folder inside the selected one and selects it. A missing parent, an unusable name
// and a failed mkdir, which includes a name that already exists, all end in the same message and
// false, with the selection unchanged.
bool TFormOpenDir::CreateFolder(const QString& name)
{
    const QString parentFolder = SelectedFolder();
    // A name is one folder: no separators, not "." or "..".
    const bool validName = !name.isEmpty() && !name.contains(QLatin1Char('/')) &&
                           name != QLatin1String(".") && name != QLatin1String("..");
    if (parentFolder.isEmpty() || !validName || !QDir(parentFolder).mkdir(name)) {
        ShowErrorOwned(QString::fromUtf8("Создание папки"),
                       QString::fromUtf8("Ошибка создания директории: \"") + name +
                           QLatin1Char('"'));
        return false;
    }
    // Under the root this builds "//name", which cleanPath in SelectFolder reduces to "/name".
    SelectFolder(parentFolder + QLatin1Char('/') + name);
    SelectionChanged();
    return true;
}

void TFormOpenDir::BDirClick()
{
    bool ok = false;
    const QString name = QInputDialog::getText(this, QString::fromUtf8("Создание папки"),
                                               QString::fromUtf8("Введите имя папки"),
                                               QLineEdit::Normal, QString(), &ok);
    // Cancelling the prompt does nothing, while confirming an empty name reaches CreateFolder and
    // gets its error message.
    if (ok)
        CreateFolder(name);
}

bool TFormOpenDir::eventFilter(QObject* watched, QEvent* event)
{
    // A right click selects the folder under it.
    if (watched == tree_->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            // The position is relative to the viewport, which is what indexAt expects. The press
            // is not swallowed, so the tree still handles it as usual.
            const QModelIndex index = tree_->indexAt(mouse->position().toPoint());
            if (index.isValid())
                tree_->setCurrentIndex(index);
        }
    }
    if (watched == tree_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F5) {
        // The model watches the folders; F5 re-reads the selected one.
        const QString selected = SelectedFolder();
        model_->setRootPath(QString());
        if (!selected.isEmpty())
            SelectFolder(selected);
        // F5 is used up here and does not reach the tree.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Accepting, cancelling and closing the window all pass through here, so the folder is remembered
// even when the choice is cancelled. With nothing selected the earlier value stays.
void TFormOpenDir::done(int result)
{
    const QString selected = SelectedFolder();
    if (!selected.isEmpty())
        LastChosenFolder() = selected;
    QDialog::done(result);
}

// folder goes in as the preferred start and comes out as the choice. It is written only on
// success, so after false the caller still has its old value.
bool SelectDirectory(QString& folder, const QString& hint)
{
    TFormOpenDir chooser(MessageOwner());
    chooser.SetStart(ChooserStartFolder(LastChosenFolder(), folder), hint);
    if (chooser.exec() != QDialog::Accepted)
        return false;
    const QString selected = chooser.SelectedFolder();
    if (selected.isEmpty())
        return false;
    folder = selected;
    return true;
}

bool DirectoryExistsQuiet(const QString& folder)
{
    // QFileInfo follows symbolic links, so a link to a folder counts as one; a plain file does
    // not.
    return !folder.isEmpty() && QFileInfo(folder).isDir();
}

QString IncludeTrailingBackslash(const QString& path)
{
    // An empty path stays empty: adding the slash would turn "no folder" into the root "/".
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

} // namespace common
