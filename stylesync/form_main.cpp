/*
 * Shows pairs of engine and MapInfo styles in three lists, one for each kind, and lets the user
 * add, delete, edit and save them. A row keeps its kind and both styles as text in its item data;
 * the delegate paints from that text, the dialogs convert it to a style and back, and saving
 * collects it again. CreateEngines must succeed before FillListsFromMapping, since it makes the
 * workspace and the lists and reads the mapping lines. Unsaved changes are found by comparing the
 * lines the rows would give now with those of the last fill or save.
 */
#include "stylesync/form_main.h"

#include "common/messages.h"
#include "common/program_paths.h"
#include "engine/map_control.h"
#include "engine/map_style_dialog.h"
#include "engine/resource_library.h"
#include "engine/workspace.h"
#include "styles/style_codec.h"
#include "stylesync/form_symbol_pick.h"
#include "stylesync/mapinfo_dialogs.h"
#include "stylesync/mapinfo_painter.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace stylesync {

namespace {

// Rows are a little taller than their samples, so that a selected row shows its highlight
// above and below the white sample area.
constexpr int kRowHeight = kSampleAreaHeight + 2;

// Conversion starts from a fresh engine::Style, so whatever the text does not set keeps its
// default. A kind that is neither point nor line is read as a region.
engine::Style ReadQuonStyle(int kind, const QString& text)
{
    engine::Style style;
    switch (kind) {
    case kPointKind:
        styles::StrToPointStyle(text, style);
        break;
    case kLineKind:
        styles::StrToLineStyle(text, style);
        break;
    default:
        styles::StrToRegionStyle(text, style);
        break;
    }
    return style;
}

// Must branch on the kind exactly as ReadQuonStyle does, because the text it returns goes into a
// row and is read back there for painting and editing.
QString WriteQuonStyle(int kind, const engine::Style& style)
{
    switch (kind) {
    case kPointKind:
        return styles::PointStyleToStr(style);
    case kLineKind:
        return styles::LineStyleToStr(style);
    default:
        return styles::RegionStyleToStr(style);
    }
}

} // namespace

QString ToolCaption()
{
    return QString::fromUtf8("Синхронизация стилей QuonMap-Mapinfo");
}

// Names the families Qt falls back on when Tahoma, which the main form uses, or Arial is not
// installed. For Arial they are tried in the order given.
void InstallFontSubstitutions()
{
    QFont::insertSubstitutions(QStringLiteral("Tahoma"), {QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Arial"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
}

// --- StyleListView ---------------------------------------------------------------------------

StyleListView::StyleListView(int kind, QWidget* parent) : QListWidget(parent), kind_(kind)
{
    setViewMode(QListView::ListMode);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Lets the view take one row's size for all of them, which holds because the delegate's
    // sizeHint has a fixed height.
    setUniformItemSizes(true);
    // Not reached by the Tab key.
    setFocusPolicy(Qt::ClickFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The selection stays as visible when the list loses the focus.
    QPalette pal = palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight,
                 pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(pal);
}

// The position is stored before the base class handles the press, so code that runs from the
// selection signals already sees the new value.
void StyleListView::mousePressEvent(QMouseEvent* event)
{
    clickX_ = qRound(event->position().x());
    QListWidget::mousePressEvent(event);
}

// DoubleClicked is sent last, because the connected slot runs at once and reads clickX_. It is
// also sent when no row lies under the mouse; the handlers behind it check for a selected item
// themselves.
void StyleListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    clickX_ = qRound(event->position().x());
    QListWidget::mouseDoubleClickEvent(event);
    Q_EMIT DoubleClicked();
}

// --- StyleRowDelegate ------------------------------------------------------------------------

StyleRowDelegate::StyleRowDelegate(const engine::Resources* resources, QObject* parent)
    : QStyledItemDelegate(parent), resources_(resources)
{
}

QSize StyleRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return QSize(std::max(option.rect.width(), kSampleAreaWidth), kRowHeight);
}

// Draws both halves of a sample one after the other through the same bitmap, sampleBitmap_, which
// is copied out after each. The white fill underneath also covers the gap of 2 pixels between the
// halves.
void StyleRowDelegate::DrawSamples(QPainter& painter, QPoint origin, int kind,
                                   const QString& quonStyle, const QString& mapxStyle) const
{
    const int w = kSampleAreaWidth / 2;
    const int h = kSampleAreaHeight;
    // Vertical middle, rounded up for an odd height: 31 would give 16.
    const int yc = (h + 1) / 2;
    painter.fillRect(QRect(origin, QSize(kSampleAreaWidth, h)), Qt::white);

    // The bitmap is kept between calls and made again only when its size differs, so painting many
    // rows does not allocate one for each.
    if (sampleBitmap_.size() != QSize(w, h))
        sampleBitmap_ = QImage(w, h, QImage::Format_RGB32);
    // Engine half.
    sampleBitmap_.fill(Qt::white);
    // Without resources the engine half stays white. The painter lives only inside this block, so
    // it has finished with the bitmap before drawImage copies it.
    if (resources_) {
        QPainter p(&sampleBitmap_);
        p.setRenderHint(QPainter::Antialiasing);
        const engine::Style style = ReadQuonStyle(kind, quonStyle);
        switch (kind) {
        case kPointKind:
            resources_->SymbolLibrary().DrawSymbol(p, QPointF(qRound(w / 2.0), yc), style);
            break;
        case kLineKind:
            resources_->LineLibrary().DrawLine(p, QPolygonF({QPointF(1, yc), QPointF(w - 1, yc)}),
                                               style);
            break;
        default: {
            QPainterPath ring;
            // The ring is closed by repeating its first point and stays 1 pixel inside the bitmap,
            // which keeps room for the outline.
            ring.addPolygon(QPolygonF({QPointF(1, 1), QPointF(w - 1, 1), QPointF(w - 1, h - 1),
                                       QPointF(1, h - 1), QPointF(1, 1)}));
            resources_->DrawRegion(p, ring, style);
            break;
        }
        }
    }
    painter.drawImage(origin, sampleBitmap_);

    // MapInfo half.
    sampleBitmap_.fill(Qt::white);
    // The row text may be unreadable, and an exception must not leave a paint routine, since Qt
    // does not carry exceptions through its event handling. Unwinding also ends the painter before
    // the bitmap is cleared in the handler.
    try {
        const MapInfoStyle style = StringToMapXStyle(mapxStyle, MapInfoDefaultStyle());
        QPainter p(&sampleBitmap_);
        switch (kind) {
        case kPointKind:
            DrawSymbolSample(p, NewMapXRectangle(1, 1, w - 2, h - 2), style);
            break;
        case kLineKind:
            DrawLineSample(p, NewMapXRectangle(1, 15, w - 2, 15), style);
            break;
        default:
            DrawRegionSample(p, NewMapXRectangle(1, 1, w - 2, h - 2), style);
            break;
        }
    } catch (const MapXStyleError&) {
        // A text that does not read leaves its half white.
        sampleBitmap_.fill(Qt::white);
    }
    painter.drawImage(origin + QPoint(w + 2, 0), sampleBitmap_);
}

// Colours come from the Active group whether or not the list has the focus, so a selected row
// looks the same in both cases. The painter is saved and restored because the view goes on to use
// it for other rows.
void StyleRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    if (!index.isValid())
        return;
    painter->save();
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& pal = option.palette;
    painter->fillRect(option.rect, selected ? pal.color(QPalette::Active, QPalette::Highlight)
                                            : pal.color(QPalette::Active, QPalette::Base));
    // Rows are 2 pixels taller than the samples, so the sample area starts 1 pixel below the row's
    // top and leaves 1 pixel under it.
    const QPoint origin(option.rect.left(),
                        option.rect.top() + (kRowHeight - kSampleAreaHeight) / 2);
    // The caption (empty in this tool) right of the sample area.
    const QString caption = index.data(Qt::DisplayRole).toString();
    if (!caption.isEmpty()) {
        painter->setPen(selected ? pal.color(QPalette::Active, QPalette::HighlightedText)
                                 : pal.color(QPalette::Active, QPalette::Text));
        painter->setFont(option.font);
        // drawText with a point takes the baseline, not the top of the text, hence the added
        // ascent.
        painter->drawText(
            QPoint(origin.x() + kSampleAreaWidth + 5, origin.y() + 5 + option.fontMetrics.ascent()),
            caption);
    }
    // The roles hold text, the kind included, so the number is read back through a string, as
    // AppendRow stored it.
    DrawSamples(*painter, origin, index.data(kRowKindRole).toString().toInt(),
                index.data(kRowQuonRole).toString(), index.data(kRowMapXRole).toString());
    painter->restore();
}

// --- FormMain --------------------------------------------------------------------------------

FormMain::FormMain(QWidget* parent) : QMainWindow(parent)
{
    // FormCreate: every file of the tool is taken from its folder.
    programDir_ = common::ProgramDir();
    // No child widgets are made here; CreateEngines builds them once the engine is connected.
    setWindowTitle(ToolCaption());
    setFont(QFont(QStringLiteral("Tahoma"), 8));
}

// Ends the connection while the control and the workspace both still exist, whichever of them is
// destroyed first afterwards. The pointer is null when CreateEngines failed or was not called.
FormMain::~FormMain()
{
    if (quonMap_)
        quonMap_->Disconnect();
}

// Connects the engine before anything is built, so after a false result there are no lists and no
// workspace, and the form must not be used further. On success the window comes after the
// workspace, whose resources the delegate needs. The mapping lines are only read here;
// FillListsFromMapping turns them into rows.
bool FormMain::CreateEngines()
{
    workspace_ = std::make_unique<engine::Workspace>();
    quonMap_ = std::make_unique<engine::MapControl>();
    if (!quonMap_->Connect(workspace_.get())) {
        common::ShowError(
            QString::fromUtf8("Инициализация Quonmap"),
            QString::fromUtf8(
                "Ядро Quonmap не установлено.\rДальнейшее выполнение программы невозможно."));
        // The control goes first, as it was given a pointer to the workspace.
        quonMap_.reset();
        workspace_.reset();
        return false;
    }
    BuildWindow();
    styleMapLines_ = ReadStyleMapFile(StyleMapFile());
    LoadDefaultLibraries();
    return true;
}

// Passing false asks for the path to read from; BSaveClick passes true for the path it writes to.
QString FormMain::StyleMapFile() const
{
    return StyleMapFilePath(false);
}

// Fills the workspace's own resources, the ones the delegate and the style dialog draw with. Load
// results are dropped on purpose, so a library that is absent or does not load does not stop the
// tool from starting.
void FormMain::LoadDefaultLibraries()
{
    engine::Resources& res = workspace_->Resources();
    // Each on its own: a missing file is skipped, one that does not load changes nothing. The
    // files the editor reads, its library managers' changes included.
    const auto file = [](const char* name) {
        return common::ResolveProgramFile(QString::fromLatin1(name), false);
    };
    const QString symbols = file(engine::kDefaultSymbolLibraryFile);
    if (QFileInfo::exists(symbols))
        (void)res.SymbolLibrary().LoadFromFile(symbols, true);
    const QString lines = file(engine::kDefaultLineLibraryFile);
    if (QFileInfo::exists(lines))
        (void)res.LineLibrary().LoadFromFile(lines, true);
    const QString fills = file(engine::kDefaultFillLibraryFile);
    if (QFileInfo::exists(fills))
        (void)res.FillLibrary().LoadFromFile(fills, true);
}

// Valid only after CreateEngines has returned true, because the workspace is dereferenced without
// a test.
const engine::Resources& FormMain::Resources() const
{
    return workspace_->Resources();
}

// Needs the workspace, since the delegate takes the address of its resources. Pages are added in
// the order of the kinds, so a tab's index is also the index into lists_ and heads_, which
// ActiveList relies on. Widgets are created without a parent and get one from the layout, tab
// widget or window they are put into.
void FormMain::BuildWindow()
{
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pageControl_ = new QTabWidget;
    pageControl_->setObjectName(QStringLiteral("PageControl1"));
    // One delegate serves all three lists. The form is its parent because setItemDelegate does not
    // take ownership.
    delegate_ = new StyleRowDelegate(&workspace_->Resources(), this);
    static const char* const kPageCaptions[kStyleKindCount] = {"Символ", "Линия", "Заливка"};
    // The heads stand over the two halves of the samples.
    const QString head = QString(11, QLatin1Char(' ')) + QStringLiteral("Quonmap") +
                         QString(22, QLatin1Char(' ')) + QStringLiteral("Mapinfo");
    for (int kind = 0; kind < kStyleKindCount; ++kind) {
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("TabSheet%1").arg(kind + 1));
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        pageLayout->setSpacing(0);
        heads_[kind] = new QLabel(head);
        heads_[kind]->setObjectName(QStringLiteral("Label%1").arg(kind + 1));
        heads_[kind]->setTextFormat(Qt::PlainText);
        heads_[kind]->setContentsMargins(0, 2, 0, 2);
        pageLayout->addWidget(heads_[kind]);
        lists_[kind] = new StyleListView(kind);
        lists_[kind]->setObjectName(QStringLiteral("ListView%1").arg(kind + 1));
        lists_[kind]->setItemDelegate(delegate_);
        // The list is copied into the lambda because the loop's kind no longer exists when a
        // double click arrives.
        connect(lists_[kind], &StyleListView::DoubleClicked, this,
                [this, list = lists_[kind]] { ListView1DblClick(list); });
        pageLayout->addWidget(lists_[kind], 1);
        pageControl_->addTab(page, QString::fromUtf8(kPageCaptions[kind]));
    }
    bSave_ = new QPushButton(QString::fromUtf8("Сохранить"));
    bSave_->setObjectName(QStringLiteral("BSave"));
    bSave_->setFixedSize(75, 25);
    connect(bSave_, &QPushButton::clicked, this, &FormMain::BSaveClick);
    pageControl_->setCornerWidget(bSave_, Qt::TopRightCorner);
    layout->addWidget(pageControl_, 1);

    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("PanelBtn"));
    panel->setFixedHeight(41);
    panel->setFrameShape(QFrame::StyledPanel);
    auto* buttons = new QHBoxLayout(panel);
    buttons->setContentsMargins(6, 6, 6, 6);
    // Makes one button of the lower panel and adds it to the row, so the order of the calls below
    // is the order on screen.
    const auto speedButton = [&](const char* name, const char* text, void (FormMain::*handler)()) {
        auto* b = new QToolButton;
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromUtf8(text));
        // A click on a button leaves the keyboard focus where it was, normally on the list it acts
        // on.
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumSize(75, 27);
        connect(b, &QToolButton::clicked, this, handler);
        buttons->addWidget(b);
        return b;
    };
    bNew_ = speedButton("BNew", "Нов.", &FormMain::BNewClick);
    bDel_ = speedButton("BDel", "Уд.", &FormMain::BDelClick);
    bStyleQuon_ = speedButton("BStyleQuon", "стиль quon", &FormMain::BStyleQuonClick);
    bStyleMapinfo_ = speedButton("BStyleMapinfo", "стиль tab", &FormMain::BStyleMapinfoClick);
    buttons->addStretch(1);
    layout->addWidget(panel);

    setCentralWidget(central);
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    // The form's 508 × 511 with its frame.
    resize(500, 480);
}

// Show events also come when a hidden window is shown again, so the flag limits centring to the
// first one and a window the user has moved stays in place. The frame's size is used, not the
// client area's, because move() positions the frame.
void FormMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (centred_)
        return;
    centred_ = true;
    if (const QScreen* screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

// The item joins the list through its constructor, which also makes the list its owner. Its
// display text stays empty, so the delegate paints no caption.
void FormMain::AppendRow(StyleListView* list, const StyleRow& row)
{
    auto* item = new QListWidgetItem(QString(), list);
    item->setData(kRowKindRole, QString::number(row.Kind));
    item->setData(kRowQuonRole, row.QuonStyle);
    item->setData(kRowMapXRole, row.MapXStyle);
}

// Replaces all rows by those of the mapping lines. savedLines_ is taken from the rows just made,
// not from the lines read, so a file whose text is merely laid out differently does not count as
// an unsaved change.
void FormMain::FillListsFromMapping()
{
    const StyleLists lists = ListsFromMapping(styleMapLines_);
    for (int kind = 0; kind < kStyleKindCount; ++kind) {
        lists_[kind]->clear();
        for (const StyleRow& row : lists[kind])
            AppendRow(lists_[kind], row);
    }
    savedLines_ = StyleMapFileLines(Rows());
}

// Gives null before the window is built or when no tab is current, and the button handlers return
// early on it.
StyleListView* FormMain::ActiveList() const
{
    const int page = pageControl_ ? pageControl_->currentIndex() : -1;
    return page >= 0 && page < kStyleKindCount ? lists_[page] : nullptr;
}

// Collects the rows in list order, so the order on screen is the order handed on for saving. A
// list that does not exist yet gives no rows.
StyleLists FormMain::Rows() const
{
    StyleLists rows;
    for (int kind = 0; kind < kStyleKindCount; ++kind) {
        const StyleListView* list = lists_[kind];
        for (int i = 0; list && i < list->count(); ++i) {
            const QListWidgetItem* item = list->item(i);
            rows[kind].push_back({item->data(kRowKindRole).toString().toInt(),
                                  item->data(kRowQuonRole).toString(),
                                  item->data(kRowMapXRole).toString()});
        }
    }
    return rows;
}

// Compares contents and keeps no edit flag, so adding a row and deleting it again leaves nothing
// to save.
bool FormMain::RowsChanged() const
{
    return StyleMapFileLines(Rows()) != savedLines_;
}

void FormMain::BNewClick()
{
    StyleListView* list = ActiveList();
    if (!list)
        return;
    // AppendRow puts the new row at the end, which is why the item at count() - 1 is then selected
    // and scrolled into view.
    AppendRow(list, NewStyleRow(list->Kind()));
    QListWidgetItem* item = list->item(list->count() - 1);
    list->setCurrentItem(item);
    list->scrollToItem(item);
}

void FormMain::BDelClick()
{
    StyleListView* list = ActiveList();
    if (!list)
        return;
    const QList<QListWidgetItem*> selected = list->selectedItems();
    if (selected.isEmpty())
        return;
    const int position = list->row(selected.first());
    // takeItem removes the item from the list and passes ownership to the caller, so it must be
    // deleted here.
    delete list->takeItem(position);
    if (list->count() == 0) {
        list->setCurrentRow(-1);
        return;
    }
    // Selects the row that moved up into the gap, or the new last one. With three rows, deleting
    // row 0 selects min(0, 1) = 0 and deleting row 2 selects min(2, 1) = 1.
    list->setCurrentRow(std::min(position, list->count() - 1));
}

// The half that was hit decides which style is edited, and clicking the button in code runs the
// same handler as the user's click. A strip around the middle does nothing: with w = 200, x from 6
// to 99 opens the engine style and x from 111 to 199 the MapInfo style.
void FormMain::ListView1DblClick(StyleListView* list)
{
    const int w = kSampleAreaWidth;
    const int x = list->ClickX();
    if (x > 5 && x < w / 2)
        bStyleQuon_->click();
    if (x > w / 2 + 10 && x < w)
        bStyleMapinfo_->click();
}

void FormMain::BStyleQuonClick()
{
    StyleListView* list = ActiveList();
    QListWidgetItem* item = list ? list->currentItem() : nullptr;
    // The current item can be unselected, so both are checked before a row is edited.
    if (!item || !item->isSelected())
        return;
    const int kind = item->data(kRowKindRole).toString().toInt();
    engine::Style style = ReadQuonStyle(kind, item->data(kRowQuonRole).toString());
    // This size is for the dialog only; an accepted symbol gets 150 before it is written to the
    // row, and Cancel leaves the row's text untouched.
    if (kind == kPointKind)
        style.SymbolSize = 300;
    engine::StyleDialogForm dialog(style, kind, &workspace_->Resources(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    style = dialog.Result();
    // Only the symbol and its angle reach the row: the mapping pairs codes, not looks.
    if (kind == kPointKind) {
        style.Color = 0;
        style.SymbolSize = 150;
    }
    item->setData(kRowQuonRole, WriteQuonStyle(kind, style));
    list->viewport()->update();
}

// Edits the MapInfo text of the selected row. The line and region dialogs report Cancel with
// false, which returns before the row is written.
void FormMain::BStyleMapinfoClick()
{
    StyleListView* list = ActiveList();
    QListWidgetItem* item = list ? list->currentItem() : nullptr;
    if (!item || !item->isSelected())
        return;
    const int kind = item->data(kRowKindRole).toString().toInt();
    MapInfoStyle style;
    // Text that does not convert is reported and the row is left alone, whereas the delegate shows
    // the same text silently as a white half.
    try {
        style = StringToMapXStyle(item->data(kRowMapXRole).toString(), MapInfoDefaultStyle());
    } catch (const MapXStyleError& error) {
        common::ShowError(QString(), QString::fromStdString(error.what()));
        return;
    }
    if (kind == kPointKind) {
        // On Cancel the style read is written back.
        PickMapXSymbol(style);
    } else if (kind == kLineKind) {
        if (!EditMapInfoLineStyle(style, this))
            return;
    } else {
        if (!EditMapInfoRegionStyle(style, this))
            return;
    }
    item->setData(kRowMapXRole, MapXStyleToString(style));
    list->viewport()->update();
}

// The style is assigned only on acceptance, so after Cancel the caller still holds the one it
// passed in.
bool FormMain::PickMapXSymbol(MapInfoStyle& style)
{
    FormSymbolPick picker(this);
    picker.SetSymbolStyle(style);
    if (picker.exec() != QDialog::Accepted)
        return false;
    style = picker.GetSymbolStyle();
    return true;
}

// Rows are collected once, so the lines remembered as saved match what was written. After a failed
// write savedLines_ keeps its old value, and closeEvent depends on that to notice the failure.
void FormMain::BSaveClick()
{
    const QString path = StyleMapFilePath(true);
    const StyleLists rows = Rows();
    if (!WriteStyleMapFile(path, rows)) {
        common::ShowError(QString(), QString::fromUtf8("Не удалось записать файл \"%1\".")
                                         .arg(QDir::toNativeSeparators(path)));
        return;
    }
    savedLines_ = StyleMapFileLines(rows);
}

// Asks only when the rows differ from the last saved state. Cancel keeps the window open, No
// closes it without writing, and Yes saves first. BSaveClick returns nothing, so a second
// RowsChanged call tells whether the save succeeded.
void FormMain::closeEvent(QCloseEvent* event)
{
    if (RowsChanged()) {
        const int answer = common::AskQuestion(QString::fromUtf8("Сохранить изменения?"),
                                               common::mbYes | common::mbNo | common::mbCancel);
        if (answer == common::mrCancel) {
            event->ignore();
            return;
        }
        if (answer == common::mrYes) {
            BSaveClick();
            // A file that could not be written keeps the window open with its rows.
            if (RowsChanged()) {
                event->ignore();
                return;
            }
        }
    }
    event->accept();
}

} // namespace stylesync
