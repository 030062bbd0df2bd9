/*
 * Builds a panel with a kind box, a grid of key, caption and value, and buttons, and turns keys
 * and clicks in the grid into requests. SetRows fills the grid and Rows reads it back with the
 * user's edits, so the grid items hold the current values. The panel saves nothing itself: Enter
 * emits SaveRequested, and moving between cells emits EditorsRequested so that the receiver can
 * place the floating editors. The free functions for column widths, Enter and grid events take any
 * table with the same column order and are used here through the panel's own grid.
 */
#include "rooms/info_panel.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace rooms {

namespace {

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

constexpr int kInfoCaptionWidth = 90;

// The caption column and the measurement rows are drawn on the hint colour, as a form's
// read-only info cells are.
QColor InfoBackground()
{
    // Read from the palette on each call, so rows filled after a palette change get the new
    // colour.
    return QApplication::palette().color(QPalette::ToolTipBase);
}

} // namespace

// Every widget gets a Qt parent and is deleted with the panel. The panel starts with its body
// hidden and the "no information" label showing.
InfoPanel::InfoPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PanelInfo"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    LabelEmpty = new QLabel(U("Информация отсутствует"), this);
    LabelEmpty->setAlignment(Qt::AlignCenter);
    outer->addWidget(LabelEmpty);

    PanelInfoBody = new QWidget(this);
    PanelInfoBody->setObjectName(QStringLiteral("PanelInfoBody"));
    outer->addWidget(PanelInfoBody, 1);
    auto* layout = new QVBoxLayout(PanelInfoBody);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* kind = new QHBoxLayout;
    kind->addWidget(new QLabel(U("Тип объекта:"), PanelInfoBody));
    EInfoLevel = new QComboBox(PanelInfoBody);
    EInfoLevel->setObjectName(QStringLiteral("EInfoLevel"));
    EInfoLevel->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    EInfoLevel->setMinimumContentsLength(8);
    kind->addWidget(EInfoLevel, 1);
    layout->addLayout(kind);

    GridInfo = new QTableWidget(0, 3, PanelInfoBody);
    GridInfo->setObjectName(QStringLiteral("GridInfo"));
    GridInfo->setHorizontalHeaderLabels({QString(), U("Параметр"), U("Значение")});
    // The hidden first column carries the field name; Key and RowOf read it, so it must be filled
    // for every row.
    GridInfo->setColumnHidden(0, true);
    GridInfo->setColumnWidth(1, 90);
    GridInfo->setColumnWidth(2, 127);
    GridInfo->verticalHeader()->setVisible(false);
    GridInfo->verticalHeader()->setDefaultSectionSize(19);
    GridInfo->setSelectionMode(QAbstractItemView::SingleSelection);
    // Typing on a selected cell starts editing at once. Cells that must not change are protected
    // by their item flags in SetRows, not here.
    GridInfo->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed);
    // Tab is handled in HandleGridEvent, which goes down a row in the same column and not on to
    // the next cell.
    GridInfo->setTabKeyNavigation(false);
    // Two filters are needed: key presses arrive at the grid itself, mouse presses at its
    // viewport.
    GridInfo->installEventFilter(this);
    GridInfo->viewport()->installEventFilter(this);
    SaveOnEditorEnter(*GridInfo, [this] { Q_EMIT SaveRequested(); });
    FollowGridSize(*GridInfo, kInfoCaptionWidth);
    layout->addWidget(GridInfo, 1);

    LabelSqWarn = new QLabel(U("Площадь по формуле ="), PanelInfoBody);
    LabelSqWarn->setObjectName(QStringLiteral("LabelSqWarn"));
    LabelSqWarn->setStyleSheet(QStringLiteral("color: #c00000;"));
    LabelSqWarn->hide();
    layout->addWidget(LabelSqWarn);

    auto* buttons = new QHBoxLayout;
    BInfoSave = new QPushButton(U("Сохранить"), PanelInfoBody);
    BInfoSave->setObjectName(QStringLiteral("BInfoSave"));
    BInfoLabel = new QPushButton(U("Метки"), PanelInfoBody);
    BInfoLabel->setObjectName(QStringLiteral("BInfoLabel"));
    BCalcByFormula = new QPushButton(U("Расчет"), PanelInfoBody);
    BCalcByFormula->setObjectName(QStringLiteral("BCalcByFormula"));
    BCalcByFormula->setToolTip(U("Авто расчет по формуле площ.+высота"));
    buttons->addWidget(BInfoSave);
    buttons->addWidget(BInfoLabel);
    buttons->addWidget(BCalcByFormula);
    layout->addLayout(buttons);

    auto* symbols = new QHBoxLayout;
    const char* texts[4] = {"'", "I", "V", "X"};
    const char* names[4] = {"BInfoSymb1", "BInfoSymb6", "BInfoSymb7", "BInfoSymb8"};
    for (int i = 0; i < 4; ++i) {
        BInfoSymb[i] = new QPushButton(QString::fromLatin1(texts[i]), PanelInfoBody);
        BInfoSymb[i]->setObjectName(QString::fromLatin1(names[i]));
        BInfoSymb[i]->setToolTip(U("Вставить спец.символ"));
        // Without focus of their own, these buttons leave the cell editor active when clicked;
        // taking the focus would close the editor before a symbol could be inserted.
        BInfoSymb[i]->setFocusPolicy(Qt::NoFocus);
        BInfoSymb[i]->setMaximumWidth(28);
        symbols->addWidget(BInfoSymb[i]);
    }
    symbols->addStretch();
    layout->addLayout(symbols);

    // The cell editors live over the grid's cells and are hidden between uses.
    QWidget* cells = GridInfo->viewport();
    // As children of the viewport the editors share its coordinates, so a cell's visual rectangle
    // can be used for them directly.
    ComboBoxInfoType = new QComboBox(cells);
    ComboBoxInfoType->setObjectName(QStringLiteral("ComboBoxInfoType"));
    ComboBoxInfoType->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ComboBoxInfoType->setMinimumContentsLength(8);
    ComboBoxInfoType->setEditable(true);
    // Text typed by the user does not become a list item; CommitCombo takes it from the edit
    // field.
    ComboBoxInfoType->setInsertPolicy(QComboBox::NoInsert);
    ComboBoxInfoType->setMaxVisibleItems(20);
    ComboBoxInfoType->installEventFilter(this);
    ButtonInfoCalc = new QToolButton(cells);
    ButtonInfoCalc->setObjectName(QStringLiteral("ButtonInfoCalc"));
    ButtonInfoCalc->setText(QStringLiteral("..."));
    ButtonInfoCalc->setToolTip(U("Редактор формулы"));
    ButtonInfoLabelOnMap = new QToolButton(cells);
    ButtonInfoLabelOnMap->setObjectName(QStringLiteral("ButtonInfoLabelOnMap"));
    ButtonInfoLabelOnMap->setText(U("М"));
    ButtonInfoLabelOnMap->setToolTip(U("Перенести поле на план"));
    ButtonInfoNextLetter = new QToolButton(cells);
    ButtonInfoNextLetter->setObjectName(QStringLiteral("ButtonInfoNextLetter"));
    ButtonInfoNextLetter->setText(U("лит?"));
    ButtonInfoNextLetter->setToolTip(U("Следующая литера"));
    HideEditors();
    ShowBody(false);
}

// The body and the "no information" label are always switched together, so exactly one of them is
// set to show.
void InfoPanel::ShowBody(bool visible)
{
    PanelInfoBody->setVisible(visible);
    LabelEmpty->setVisible(!visible);
}

void InfoPanel::HideEditors()
{
    ComboBoxInfoType->hide();
    ButtonInfoCalc->hide();
    ButtonInfoLabelOnMap->hide();
    ButtonInfoNextLetter->hide();
}

// Replaces the whole content. The old items are deleted, so no item pointer may be kept across
// this call; the new ones belong to the table.
void InfoPanel::SetRows(const std::vector<InfoRow>& rows)
{
    GridInfo->clearContents();
    GridInfo->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const InfoRow& row = rows[static_cast<std::size_t>(r)];
        const bool measure = row.Key == QLatin1String(kGeometryKey);
        auto* key = new QTableWidgetItem(row.Key);
        auto* caption = new QTableWidgetItem(row.Caption);
        // A new item is editable by default, so a value cell stays editable unless its flags are
        // replaced below.
        auto* value = new QTableWidgetItem(row.Value);
        key->setFlags(Qt::ItemIsEnabled);
        caption->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        caption->setBackground(InfoBackground());
        // Read-only: the caption column, blank rows and measurements.
        if (row.Key.isEmpty() || measure)
            value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        if (measure)
            value->setBackground(InfoBackground());
        GridInfo->setItem(r, 0, key);
        GridInfo->setItem(r, 1, caption);
        GridInfo->setItem(r, 2, value);
    }
    // Starts on the caption of the first row; with no rows there is no cell to select.
    if (!rows.empty())
        GridInfo->setCurrentCell(0, 1);
    // Has to come last, since the caption width is measured from the items just set.
    FitColumns();
}

// Gives the rows in the form SetRows takes. Text still being typed in an open cell editor is not
// included until it is committed to the item.
std::vector<InfoRow> InfoPanel::Rows() const
{
    std::vector<InfoRow> rows;
    for (int r = 0; r < RowCount(); ++r)
        rows.push_back({Key(r), Caption(r), Value(r)});
    return rows;
}

int InfoPanel::RowCount() const
{
    return GridInfo->rowCount();
}

// A row outside the grid has no item and gives an empty text, so a -1 from RowOf does no harm
// here. Caption and Value behave the same way.
QString InfoPanel::Key(int row) const
{
    const QTableWidgetItem* item = GridInfo->item(row, 0);
    return item ? item->text() : QString();
}

QString InfoPanel::Caption(int row) const
{
    const QTableWidgetItem* item = GridInfo->item(row, 1);
    return item ? item->text() : QString();
}

QString InfoPanel::Value(int row) const
{
    const QTableWidgetItem* item = GridInfo->item(row, 2);
    return item ? item->text() : QString();
}

// Does nothing for a row outside the grid. It also changes rows that are read-only to the user,
// because item flags restrict only editing by hand.
void InfoPanel::SetValue(int row, const QString& value)
{
    if (QTableWidgetItem* item = GridInfo->item(row, 2))
        item->setText(value);
}

// Gives -1 when no row has the key. Keys can repeat, as all measurement rows share one; last picks
// the final match in place of the first.
int InfoPanel::RowOf(const QString& key, bool last) const
{
    int found = -1;
    for (int r = 0; r < RowCount(); ++r) {
        if (Key(r) == key) {
            found = r;
            if (!last)
                break;
        }
    }
    return found;
}

// The caption column fits its longest text but takes at most 11/20 of the grid, unless the minimum
// is larger. With minimum 90, width 240 and a caption needing 162, the limit is 132, leaving 240 -
// 132 - 25 = 83 for the value. At width 100 the caption keeps 90 and the value column gets its
// floor of 40.
void FitGridColumns(QTableWidget& grid, int minCaptionWidth)
{
    const QFontMetrics metrics(grid.font());
    int caption = minCaptionWidth;
    for (int r = 0; r < grid.rowCount(); ++r) {
        if (const QTableWidgetItem* item = grid.item(r, 1))
            caption = std::max(caption, metrics.horizontalAdvance(item->text()) + 12);
    }
    caption = std::min(caption, std::max(minCaptionWidth, grid.width() * 11 / 20));
    grid.setColumnWidth(1, caption);
    grid.setColumnWidth(2, std::max(40, grid.width() - caption - 25));
}

namespace {

// Refits the columns whenever the grid is resized. It is a child of the grid, so the reference it
// holds cannot outlive the table.
class GridSizeFollower : public QObject {
public:
    GridSizeFollower(QTableWidget& grid, int minCaptionWidth)
        : QObject(&grid), grid_(grid), minCaptionWidth_(minCaptionWidth)
    {
        grid.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &grid_ && event->type() == QEvent::Resize)
            FitGridColumns(grid_, minCaptionWidth_);
        // The resize is only observed; returning false lets the grid do its own layout as well.
        return false;
    }

private:
    QTableWidget& grid_;
    int minCaptionWidth_;
};

} // namespace

void FollowGridSize(QTableWidget& grid, int minCaptionWidth)
{
    // Not a leak: the constructor makes the grid the parent, which deletes the follower.
    new GridSizeFollower(grid, minCaptionWidth);
}

// Connects to the delegate the grid has at this moment, so a different delegate must be set before
// the call. The callback is copied into the connection, which ends with the grid.
void SaveOnEditorEnter(QTableWidget& grid, const std::function<void()>& save)
{
    // The editor is closed with this hint only by Enter: Tab, Esc and a click elsewhere give
    // others. The grid has the edited value by then.
    QObject::connect(grid.itemDelegate(), &QAbstractItemDelegate::closeEditor, &grid,
                     [save](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
                         if (hint == QAbstractItemDelegate::SubmitModelCache)
                             save();
                     });
}

// Returns true only when the event is used up and the grid must not see it. A caller passes on
// everything its event filter receives; events of other objects come back as false.
bool HandleGridEvent(QTableWidget& grid, QObject* watched, QEvent* event, int rowCount,
                     const std::function<void(int row, int column, bool click)>& editors,
                     const std::function<void()>& save)
{
    if (watched == grid.viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            const QModelIndex index = grid.indexAt(mouse->position().toPoint());
            if (index.isValid()) {
                // The filter runs before the grid handles the press, so the current cell is set
                // here for the callback to find it right. The false below still lets the grid
                // process the click.
                grid.setCurrentCell(index.row(), index.column());
                editors(index.row(), index.column(), true);
            }
        }
        return false;
    }
    if (watched != &grid || event->type() != QEvent::KeyPress)
        return false;
    // While a cell is edited its editor has the keys, not the grid.
    const int row = grid.currentRow();
    const int column = grid.currentColumn();
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        save();
        return true;
    // The grid has not moved yet, so the callback is given the row it is about to reach. At the
    // ends this is -1 or the row count, and the callback has to cope with both.
    case Qt::Key_Up:
        editors(row - 1, column, false);
        return false;
    case Qt::Key_Down:
        editors(row + 1, column, false);
        return false;
    // Used up even on the last row, where nothing moves; otherwise Tab would carry the focus out
    // of the grid.
    case Qt::Key_Tab:
        if (row + 1 < rowCount) {
            grid.setCurrentCell(row + 1, column);
            editors(row + 1, column, false);
        }
        return true;
    default:
        return false;
    }
}

void InfoPanel::FitColumns()
{
    FitGridColumns(*GridInfo, kInfoCaptionWidth);
}

// Writes to the current row, so it must run before the selection moves. isHidden() asks whether
// the box itself was hidden, and so does not depend on the parents being visible.
void InfoPanel::CommitCombo()
{
    const int row = GridInfo->currentRow();
    if (!ComboBoxInfoType->isHidden() && row >= 0)
        SetValue(row, ComboBoxInfoType->currentText());
}

bool InfoPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (HandleGridEvent(
            *GridInfo, watched, event, RowCount(),
            [this](int row, int column, bool click) {
                Q_EMIT EditorsRequested(row, column, click);
            },
            [this] { Q_EMIT SaveRequested(); }))
        return true;
    if (watched == ComboBoxInfoType && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // The text must be in the grid before the signal goes out, because a receiver reading
            // Rows() would otherwise get the old value.
            CommitCombo();
            Q_EMIT SaveRequested();
            return true;
        }
        // Keeps the chosen text without asking for a save, then gives the keyboard back to the
        // grid so that the next Tab moves down a row.
        if (key->key() == Qt::Key_Tab) {
            CommitCombo();
            ComboBoxInfoType->hide();
            GridInfo->setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace rooms
