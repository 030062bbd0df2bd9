/*
 * Turns what the user types about floors into text values, through two modal-style forms that
 * change no floor list themselves. The add form checks its edits in BOkClick and, once accepted,
 * is read through its accessors and Etazh(). The grid form is filled by LoadFloors, which leaves
 * special floors out, edited through FloorDelegate, and read back by Rows(), hidden columns
 * included. BSaveClick runs FindDuplicateFloorRow over those rows before it accepts.
 * RebuildFloorList then joins the edited rows with the special floors of the old list, so it needs
 * that old list as well as the rows.
 */
#include "project/floor_dialogs.h"

#include "common/balloon.h"
#include "common/form_font.h"
#include "common/messages.h"
#include "project/floors.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace project {
namespace {

// The captions are Cyrillic literals, so they have to be decoded as UTF-8; a Latin-1 conversion
// would garble them on screen and break the caption comparison in RebuildFloorList.
QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// The editor of the floor column: the floor numbers and words, free text allowed.
class FloorDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        // Columns other than the floor keep the stock line editor, which is why the two methods
        // below must check what kind of editor they were handed.
        if (index.column() != kColEtazh)
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto* combo = new QComboBox(parent);
        // The list is only a set of suggestions: a range such as "1-10" or a number above 9 has to
        // be typed.
        combo->setEditable(true);
        for (int i = 1; i <= 9; ++i)
            combo->addItem(QString::number(i));
        combo->addItems(FloorKindWords());
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // On an editable combo setCurrentText puts the text in the edit field even when no list
        // entry matches, so a stored "1-10" survives opening and closing the editor.
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            combo->setCurrentText(index.data(Qt::EditRole).toString());
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override
    {
        // Stores the text and not the list index, since typed text need not have an entry in the
        // list.
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            model->setData(index, combo->currentText(), Qt::EditRole);
        else
            QStyledItemDelegate::setModelData(editor, model, index);
    }
};

// A table cell may have no item at all, in which case item() returns null; such a cell reads as
// empty text.
QString Cell(const QTableWidget* grid, int row, int col)
{
    const QTableWidgetItem* item = grid->item(row, col);
    return item ? item->text() : QString();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Add a floor

TFormFloorAdd::TFormFloorAdd(QWidget* parent)
    : QDialog(parent), kinds_(new QButtonGroup(this)), litera_(new QLineEdit(U("А"))),
      etazhei_(new QLineEdit(QStringLiteral("1"))), postroen_(new QLineEdit),
      etazh_(new QLineEdit(QStringLiteral("1"))), kvartira_(new QLineEdit(QStringLiteral("1"))),
      etazhLabel_(new QLabel(U("Этаж:")))
{
    setObjectName(QStringLiteral("FormFloorAdd"));
    setWindowTitle(U("Добавить этаж"));
    common::SetFormFont(this, QStringLiteral("Tahoma"), 8);

    auto* layout = new QHBoxLayout(this);
    auto* kindBox = new QGroupBox(U("Тип"));
    auto* kindLayout = new QVBoxLayout(kindBox);
    const char* const kindCaptions[] = {"Этаж",     "Подвал",  "Полуподвал", "Цоколь",
                                        "Мансарда", "Мезонин", "Технический"};
    // The loop index becomes the button id and thereby Kind(). Id 0 is the ordinary floor, ids 1
    // to 6 stand for entries 0 to 5 of FloorKindWords(), so the captions must keep the order of
    // that list and the loop bound the length of the array.
    for (int i = 0; i < 7; ++i) {
        auto* radio = new QRadioButton(U(kindCaptions[i]));
        kinds_->addButton(radio, i);
        kindLayout->addWidget(radio);
    }
    // One button is checked from the start, so Kind() has a valid id at once. KindChanged need not
    // run here, because the floor edit is created in the state that kind 0 wants.
    kinds_->button(0)->setChecked(true);
    layout->addWidget(kindBox);

    auto* right = new QVBoxLayout;
    auto* form = new QFormLayout;
    const auto named = [](QLineEdit* e, const char* name) {
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(20);
    };
    named(litera_, "ELitera");
    named(etazhei_, "EEtazhei");
    named(postroen_, "EPostroen");
    named(etazh_, "EEtazh");
    named(kvartira_, "EKvartira");
    form->addRow(U("Литер:"), litera_);
    form->addRow(U("Этажей:"), etazhei_);
    form->addRow(U("Год пост.:"), postroen_);
    form->addRow(etazhLabel_, etazh_);
    form->addRow(U("№ кв.:"), kvartira_);
    auto* hint = new QLabel(U("Варианты: 50, 1-10, -"));
    QPalette hp = hint->palette();
    hp.setColor(QPalette::WindowText, Qt::gray);
    hint->setPalette(hp);
    form->addRow(QString(), hint);
    right->addLayout(form);
    right->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(U("ОК"));
    ok->setObjectName(QStringLiteral("BOk"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(U("Отмена"));
    cancel->setObjectName(QStringLiteral("BCancel"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    right->addLayout(buttons);
    // The edits, labels and buttons were made without a parent; joining this branch to the
    // dialog's own layout makes them children of the dialog, which then deletes them.
    layout->addLayout(right);

    // idClicked comes from user clicks and not from setChecked, so SetKind has to call KindChanged
    // on its own.
    connect(kinds_, &QButtonGroup::idClicked, this, [this](int) { KindChanged(); });
    connect(ok, &QPushButton::clicked, this, [this] { BOkClick(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    common::EnlargeFontIfBig(this);
}

// The kind chosen before is kept between showings, and so are the edits; only the focus is put
// back, on whichever button is checked.
void TFormFloorAdd::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (QAbstractButton* b = kinds_->checkedButton())
        b->setFocus();
}

int TFormFloorAdd::Kind() const
{
    return kinds_->checkedId();
}

// An id without a button is ignored and the present kind stays.
void TFormFloorAdd::SetKind(int kind)
{
    if (QAbstractButton* b = kinds_->button(kind)) {
        b->setChecked(true);
        KindChanged();
    }
}

// For a kind other than 0 the floor edit is locked but its text is left alone, so going back to
// kind 0 brings the typed floor back.
void TFormFloorAdd::KindChanged()
{
    const bool floor = Kind() == 0;
    etazhLabel_->setEnabled(floor);
    etazh_->setReadOnly(!floor);
    QPalette pal = etazh_->palette();
    // The colour is taken from the dialog's palette, because the edit's own Base may already have
    // been overwritten by an earlier call.
    pal.setColor(QPalette::Base, palette().color(floor ? QPalette::Base : QPalette::Button));
    etazh_->setPalette(pal);
}

QString TFormFloorAdd::Etazh() const
{
    const int kind = Kind();
    // Also covers -1, the id Qt gives when no button is checked.
    if (kind <= 0)
        return etazh_->text();
    // The words start at kind 1, hence the shift: kind 2 reads entry 1. value() gives an empty
    // string for an index outside the list.
    return FloorKindWords().value(kind - 1);
}

// The checks form one else-if chain, so a single field is reported at a time, in the order of the
// form. The year of construction is not checked and may stay empty.
QString TFormFloorAdd::BOkClick()
{
    const QString required = U("Поле должно иметь значение.");
    QLineEdit* failed = nullptr;
    QString text;
    if (litera_->text().isEmpty()) {
        failed = litera_;
        text = required;
    } else if (etazhei_->text().isEmpty()) {
        failed = etazhei_;
        text = required;
    } else if (bool ok = false; etazhei_->text().toDouble(&ok) == 0 && ok) {
        failed = etazhei_;
        text = U("Поле не может иметь нулевое значение.");
    } else if (Kind() == 0 && etazh_->text().isEmpty()) {
        // Reached for kind 0 alone; the other kinds take their floor from the word list, so the
        // edit's content does not matter to them.
        failed = etazh_;
        text = required;
    } else if (kvartira_->text().isEmpty()) {
        failed = kvartira_;
        text = required;
    }
    if (failed) {
        failed->setFocus();
        common::ShowBalloonHint(U("Предупреждение"), text, 2, failed);
        return text;
    }
    accept();
    return {};
}

// ---------------------------------------------------------------------------------------------
// The floor grid

int FindDuplicateFloorRow(const std::vector<FLOORREC>& rows)
{
    // Starting at 1 lets an empty or one-row list fall through to -1. The comparison is exact
    // text, so "1" and "01" differ. With rows А/1/1, А/2/1, А/1/1 (letter, floor, flat) the result
    // is 2, the first row that repeats an earlier one.
    for (std::size_t j = 1; j < rows.size(); ++j)
        for (std::size_t i = 0; i < j; ++i)
            if (rows[i].Litera == rows[j].Litera && rows[i].Etazh == rows[j].Etazh &&
                rows[i].Kvartira == rows[j].Kvartira)
                return static_cast<int>(j);
    return -1;
}

std::vector<FLOORREC> RebuildFloorList(const std::vector<FLOORREC>& old,
                                       const std::vector<FLOORREC>& rows)
{
    std::vector<FLOORREC> floors;
    // The table of special floors drives the outer loop, so their order in the result comes from
    // it and not from the old list.
    for (const SpecialFloorInfo& s : SpecialFloors())
        for (const FLOORREC& f : old)
            if (f.Etazh == U(s.caption)) {
                // Starts from a fresh record, which drops whatever else the old one held.
                FLOORREC kept;
                kept.Etazh = f.Etazh;
                kept.ScaleFix = f.ScaleFix;
                kept.IndexSloya = f.IndexSloya;
                floors.push_back(kept);
                // Takes the first record per caption; further ones with the same caption are left
                // out.
                break;
            }
    // Ordinary floors of the old list are not copied, so rows must hold the complete set or floors
    // vanish.
    floors.insert(floors.end(), rows.begin(), rows.end());
    return floors;
}

TFormFloorOption::TFormFloorOption(QWidget* parent) : QDialog(parent), grid_(new QTableWidget(this))
{
    setObjectName(QStringLiteral("FormFloorOption"));
    setWindowTitle(U("Управление слоями"));
    common::SetFormFont(this, QStringLiteral("Tahoma"), 8);
    resize(640, 360);

    grid_->setObjectName(QStringLiteral("StringGridFloors"));
    grid_->setColumnCount(kFloorGridColumns);
    grid_->setHorizontalHeaderLabels({U("№"), U("Литер"), U("Этажей"), U("Год постр."), U("Этаж"),
                                      U("Кв."), U("Тип строения"), U("Название строения"),
                                      U("Комментарий"), U("LScale"), U("LColor"), U("LIndex")});
    grid_->verticalHeader()->hide();
    grid_->setColumnWidth(kColNumber, 20);
    grid_->setColumnWidth(kColEtazh, 90);
    grid_->setColumnWidth(kColComment, 150);
    // Hidden, not left out: these cells carry stored values from LoadFloors to Rows and move along
    // in SwapRows.
    for (int c : {int(kColTip), int(kColBuildName), int(kColScale), int(kColColor), int(kColIndex)})
        grid_->setColumnHidden(c, true);
    // The view does not take ownership of a delegate, so the grid is given as its parent.
    grid_->setItemDelegate(new FloorDelegate(grid_));
    grid_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    auto* buttons = new QHBoxLayout;
    auto* up = new QPushButton(U("Переместить вверх"));
    up->setObjectName(QStringLiteral("BUp"));
    auto* down = new QPushButton(U("Переместить вниз"));
    down->setObjectName(QStringLiteral("BDown"));
    auto* save = new QPushButton(U("Сохранить"));
    save->setObjectName(QStringLiteral("BSave"));
    auto* cancel = new QPushButton(U("Отмена"));
    cancel->setObjectName(QStringLiteral("BCancel"));
    buttons->addWidget(up);
    buttons->addWidget(down);
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(up, &QPushButton::clicked, this, &TFormFloorOption::MoveUp);
    connect(down, &QPushButton::clicked, this, &TFormFloorOption::MoveDown);
    connect(save, &QPushButton::clicked, this, [this] { BSaveClick(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    common::EnlargeFontIfBig(this);
}

void TFormFloorOption::LoadFloors(const std::vector<FLOORREC>& floors)
{
    grid_->setRowCount(0);
    for (const FLOORREC& f : floors) {
        // Special floors cannot be edited here; RebuildFloorList puts them back from the old list.
        if (IsSpecialFloorRecord(f))
            continue;
        // The row is counted in the grid, not in the list: with three special floors ahead of it,
        // the first ordinary floor still gets row 0 and number 1.
        const int row = grid_->rowCount();
        grid_->insertRow(row);
        // The position in this array is the column, so the order must match FloorGridColumn.
        const QString cells[kFloorGridColumns] = {QString::number(row + 1),
                                                  f.Litera,
                                                  f.Etazhei,
                                                  f.Postroen,
                                                  f.Etazh,
                                                  f.Kvartira,
                                                  f.Tip,
                                                  f.BuildName,
                                                  f.Comment,
                                                  f.ScaleFix,
                                                  f.SpecColor,
                                                  f.IndexSloya};
        for (int c = 0; c < kFloorGridColumns; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Without the editable flag the number cannot be typed over.
            if (c == kColNumber)
                item->setFlags(Qt::ItemIsEnabled);
            grid_->setItem(row, c, item);
        }
    }
    if (grid_->rowCount() > 0)
        grid_->setCurrentCell(0, kColLitera);
}

// The inverse of LoadFloors. The number column is skipped, since order is given by position; a
// record field not read here comes out with its default.
std::vector<FLOORREC> TFormFloorOption::Rows() const
{
    std::vector<FLOORREC> rows;
    for (int r = 0; r < grid_->rowCount(); ++r) {
        FLOORREC f;
        f.Litera = Cell(grid_, r, kColLitera);
        f.Etazhei = Cell(grid_, r, kColEtazhei);
        f.Postroen = Cell(grid_, r, kColPostroen);
        f.Etazh = Cell(grid_, r, kColEtazh);
        f.Kvartira = Cell(grid_, r, kColKvartira);
        // The building type is carried as it is stored.
        f.Tip = Cell(grid_, r, kColTip);
        f.BuildName = Cell(grid_, r, kColBuildName);
        f.Comment = Cell(grid_, r, kColComment);
        f.ScaleFix = Cell(grid_, r, kColScale);
        f.SpecColor = Cell(grid_, r, kColColor);
        f.IndexSloya = Cell(grid_, r, kColIndex);
        rows.push_back(f);
    }
    return rows;
}

void TFormFloorOption::SwapRows(int a, int b)
{
    // Starts after the number column, so numbers stay with their places: swapping rows 2 and 1
    // leaves 3 and 2 where they were.
    for (int c = kColLitera; c < kFloorGridColumns; ++c) {
        // Both items are taken out before either is set, because setItem deletes the item it
        // replaces and refuses one that a table still owns.
        QTableWidgetItem* first = grid_->takeItem(a, c);
        QTableWidgetItem* second = grid_->takeItem(b, c);
        grid_->setItem(a, c, second);
        grid_->setItem(b, c, first);
    }
}

void TFormFloorOption::MoveUp()
{
    const int row = grid_->currentRow();
    // Covers the top row as well as -1, when no cell is current.
    if (row <= 0)
        return;
    // Keeps the current cell off the number column.
    const int col = std::max(grid_->currentColumn(), int(kColLitera));
    SwapRows(row, row - 1);
    // The current cell follows the moved floor, so repeated clicks carry the same floor further.
    grid_->setCurrentCell(row - 1, col);
}

void TFormFloorOption::MoveDown()
{
    const int row = grid_->currentRow();
    // In an empty grid the current row is -1, so the first test already ends the call.
    if (row < 0 || row >= grid_->rowCount() - 1)
        return;
    const int col = std::max(grid_->currentColumn(), int(kColLitera));
    SwapRows(row, row + 1);
    grid_->setCurrentCell(row + 1, col);
}

bool TFormFloorOption::BSaveClick()
{
    const int duplicate = FindDuplicateFloorRow(Rows());
    if (duplicate >= 0) {
        grid_->clearSelection();
        // Spans the number to the flat, which takes in the three compared columns.
        grid_->setRangeSelected(
            QTableWidgetSelectionRange(duplicate, kColNumber, duplicate, kColKvartira), true);
        // Names the visible number, not the index: duplicate 2 is shown as 3.
        common::ShowMessage(U("Информация дублирует слой № ") + Cell(grid_, duplicate, 0));
        return false;
    }
    accept();
    return true;
}

} // namespace project
