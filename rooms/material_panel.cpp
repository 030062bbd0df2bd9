/*
 * Shows the attributes of one element as a grid of hidden key, caption and value, with a combo box
 * that can lie over a cell. The page stores and saves nothing itself: SetRows fills the grid, the
 * accessors read it back, and signals ask the owner to open editors or to save. Mouse and key
 * events reach the page through its event filter, which passes them to the grid handling shared
 * with the information page before looking at the combo.
 */
#include "rooms/material_panel.h"

#include "rooms/info_panel.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace rooms {

namespace {

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// Serves both the automatic fitting on resize and FitColumns; the two must use the same minimum or
// the columns would jump between them.
constexpr int kMaterialCaptionWidth = 169;

} // namespace

// The widgets are owned by their Qt parents, so the member pointers are never deleted here. The
// page starts with its body hidden.
MaterialPanel::MaterialPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PanelMaterial"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    LabelEmpty = new QLabel(U("Информация отсутствует или неприменимо"), this);
    LabelEmpty->setAlignment(Qt::AlignCenter);
    LabelEmpty->setWordWrap(true);
    outer->addWidget(LabelEmpty);

    PanelMaterialBody = new QWidget(this);
    PanelMaterialBody->setObjectName(QStringLiteral("PanelMaterialBody"));
    outer->addWidget(PanelMaterialBody, 1);
    auto* layout = new QVBoxLayout(PanelMaterialBody);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(U("Тип элемента:"), PanelMaterialBody));
    EMaterialObject = new QLineEdit(PanelMaterialBody);
    EMaterialObject->setObjectName(QStringLiteral("EMaterialObject"));
    EMaterialObject->setReadOnly(true);
    EMaterialObjID = new QLineEdit(PanelMaterialBody);
    EMaterialObjID->setObjectName(QStringLiteral("EMaterialObjID"));
    EMaterialObjID->setReadOnly(true);
    EMaterialObjID->setMaximumWidth(70);
    head->addWidget(EMaterialObject, 1);
    head->addWidget(EMaterialObjID);
    layout->addLayout(head);

    GridMaterial = new QTableWidget(0, 3, PanelMaterialBody);
    GridMaterial->setObjectName(QStringLiteral("GridMaterial"));
    GridMaterial->setHorizontalHeaderLabels({QString(), U("Параметр"), U("Значение")});
    // The key stays in the grid out of sight, because Key and RowOf read it from there.
    GridMaterial->setColumnHidden(0, true);
    GridMaterial->setColumnWidth(1, 169);
    GridMaterial->setColumnWidth(2, 60);
    GridMaterial->verticalHeader()->setVisible(false);
    GridMaterial->verticalHeader()->setDefaultSectionSize(19);
    GridMaterial->setSelectionMode(QAbstractItemView::SingleSelection);
    GridMaterial->setEditTriggers(QAbstractItemView::DoubleClicked |
                                  QAbstractItemView::EditKeyPressed |
                                  QAbstractItemView::AnyKeyPressed);
    // The table's own Tab would step from cell to cell, whereas the shared handler goes to the
    // next row.
    GridMaterial->setTabKeyNavigation(false);
    // Keys arrive at the grid but mouse presses at its viewport, so both need the filter.
    GridMaterial->installEventFilter(this);
    GridMaterial->viewport()->installEventFilter(this);
    SaveOnEditorEnter(*GridMaterial, [this] { Q_EMIT SaveRequested(); });
    FollowGridSize(*GridMaterial, kMaterialCaptionWidth);
    layout->addWidget(GridMaterial, 1);

    BMaterialSave = new QPushButton(U("Сохранить"), PanelMaterialBody);
    BMaterialSave->setObjectName(QStringLiteral("BMaterialSave"));
    layout->addWidget(BMaterialSave);

    // As a child of the viewport, the combo shares the coordinates of the cells and is clipped
    // with them. It is in no layout, so whoever shows it must also place it.
    ComboBoxMaterialType = new QComboBox(GridMaterial->viewport());
    ComboBoxMaterialType->setObjectName(QStringLiteral("ComboBoxMaterialType"));
    // Bases the size hint on eight characters, so a long list entry does not widen the combo
    // beyond its cell.
    ComboBoxMaterialType->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ComboBoxMaterialType->setMinimumContentsLength(8);
    ComboBoxMaterialType->setEditable(true);
    // Typed text is accepted as a value but does not become a new entry of the list.
    ComboBoxMaterialType->setInsertPolicy(QComboBox::NoInsert);
    ComboBoxMaterialType->setMaxVisibleItems(20);
    ComboBoxMaterialType->installEventFilter(this);
    ComboBoxMaterialType->hide();
    ShowBody(false);
}

// Exactly one of the body and the notice is shown, so the two calls must stay opposite.
void MaterialPanel::ShowBody(bool visible)
{
    PanelMaterialBody->setVisible(visible);
    LabelEmpty->setVisible(!visible);
}

// Leaves one blank row, not zero, so RowCount is 1 afterwards. Its cells are enabled only, which
// means the user can neither select nor edit them.
void MaterialPanel::Clear()
{
    GridMaterial->clearContents();
    GridMaterial->setRowCount(1);
    for (int c = 0; c < 3; ++c) {
        auto* item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled);
        GridMaterial->setItem(0, c, item);
    }
}

// Rows and values belong together by index. Missing values show as empty and surplus ones are
// ignored.
void MaterialPanel::SetRows(const std::vector<AttributeRow>& rows,
                            const std::vector<QString>& values)
{
    if (rows.empty()) {
        Clear();
        return;
    }
    GridMaterial->clearContents();
    GridMaterial->setRowCount(static_cast<int>(rows.size()));
    // Read at each fill, so a changed palette shows only after the next SetRows.
    const QColor info = QApplication::palette().color(QPalette::ToolTipBase);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const std::size_t i = static_cast<std::size_t>(r);
        auto* key = new QTableWidgetItem(rows[i].Key);
        key->setFlags(Qt::ItemIsEnabled);
        auto* caption = new QTableWidgetItem(rows[i].Caption);
        caption->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        caption->setBackground(info);
        GridMaterial->setItem(r, 0, key);
        GridMaterial->setItem(r, 1, caption);
        // The value cell keeps the default item flags and is the only editable one in the row.
        GridMaterial->setItem(r, 2,
                              new QTableWidgetItem(i < values.size() ? values[i] : QString()));
    }
    GridMaterial->setCurrentCell(0, 1);
    // Has to follow the filling, since the widths depend on the captions.
    FitColumns();
}

int MaterialPanel::RowCount() const
{
    return GridMaterial->rowCount();
}

// A row out of range or a cell without an item gives an empty text.
QString MaterialPanel::Key(int row) const
{
    const QTableWidgetItem* item = GridMaterial->item(row, 0);
    return item ? item->text() : QString();
}

QString MaterialPanel::Value(int row) const
{
    const QTableWidgetItem* item = GridMaterial->item(row, 2);
    return item ? item->text() : QString();
}

void MaterialPanel::SetValue(int row, const QString& value)
{
    if (QTableWidgetItem* item = GridMaterial->item(row, 2))
        item->setText(value);
}

// Exact, case-sensitive search that returns the first match, or -1.
int MaterialPanel::RowOf(const QString& key) const
{
    for (int r = 0; r < RowCount(); ++r)
        if (Key(r) == key)
            return r;
    return -1;
}

void MaterialPanel::FitColumns()
{
    FitGridColumns(*GridMaterial, kMaterialCaptionWidth);
}

// Writes to the current row, so it must run before the selection moves on.
void MaterialPanel::CommitCombo()
{
    const int row = GridMaterial->currentRow();
    // isHidden asks about the combo alone; isVisible would also be false whenever the page around
    // it is hidden.
    if (!ComboBoxMaterialType->isHidden() && row >= 0)
        SetValue(row, ComboBoxMaterialType->currentText());
}

bool MaterialPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (HandleGridEvent(
            *GridMaterial, watched, event, RowCount(),
            [this](int row, int column, bool click) {
                Q_EMIT EditorsRequested(row, column, click);
            },
            [this] { Q_EMIT SaveRequested(); }))
        return true;
    if (watched == ComboBoxMaterialType && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab) {
            // Commit before hiding, because CommitCombo ignores a hidden combo. Returning true
            // then keeps Tab from moving the focus off the grid.
            CommitCombo();
            ComboBoxMaterialType->hide();
            GridMaterial->setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace rooms
