/*
 * Lets the user enter a list of coordinate pairs in a two-column grid and hands them on as points.
 * The grid is the only store: the buttons, the import and the validation all read and write its
 * cells through Cell and SetCell, and RowPoints converts them when asked. OK closes the dialog
 * only after ValidatePointGrid succeeds, so RowPoints is meant to be read after that. Deleting and
 * importing keep at least one row, so there is a place to type.
 */
#include "drawing/build_by_coordinates.h"

#include "common/balloon.h"
#include "common/form_font.h"
#include "common/messages.h"
#include "common/number_text.h"
#include "drawing/point_files.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace drawing {
namespace {

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

// The widgets are created without a parent. The dialog's layout adopts them, those in a nested
// layout at the moment that layout is added to it.
TFormGeoBuildManual::TFormGeoBuildManual(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormGeoBuildManual"));
    setWindowTitle(U("Построение по координатам"));
    resize(278, 383);
    common::EnlargeFontIfBig(this);
    auto* layout = new QVBoxLayout(this);
    ComboBoxAction = new QComboBox;
    // The order of these items matters: ValidatePointGrid takes index 1 for the line and index 2
    // for the polygon.
    ComboBoxAction->addItems({U("Точечный объект"), U("Линия"), U("Многоугольник")});
    layout->addWidget(ComboBoxAction);
    layout->addWidget(new QLabel(U("X:                             Y:")));

    auto* middle = new QHBoxLayout;
    ListPolygonXY = new QTableWidget(1, 2);
    ListPolygonXY->setObjectName(QStringLiteral("ListPolygonXY"));
    ListPolygonXY->horizontalHeader()->hide();
    ListPolygonXY->verticalHeader()->hide();
    ListPolygonXY->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    ListPolygonXY->setEditTriggers(QAbstractItemView::AllEditTriggers);
    middle->addWidget(ListPolygonXY, 1);
    auto* side = new QVBoxLayout;
    // Each call appends its button to the side column, so the order of the calls below is the
    // order on screen.
    const auto button = [this, side](const char* name, const char* text, const char* hint) {
        auto* b = new QPushButton(QString::fromUtf8(text));
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(U(hint));
        b->setFlat(true);
        side->addWidget(b);
        return b;
    };
    BAdd = button("BAdd", "+", "Добавить узел");
    BDel = button("BDel", "−", "Удалить узел");
    BDelAll = button("BDelAll", "×", "Удалить все узлы");
    BMoveUp = button("BMoveUp", "↑", "Переместить вверх");
    BMoveDown = button("BMoveDown", "↓", "Переместить вниз");
    BImport = button("BImport", "…", "Импортировать из текстового файла");
    side->addStretch();
    middle->addLayout(side);
    layout->addLayout(middle, 1);

    auto* coords = new QGridLayout;
    coords->addWidget(new QLabel(U("Координаты:")), 0, 0);
    ComboBoxCoordType = new QComboBox;
    // RowPoints takes index 1 as geodetic, so this order must stay too.
    ComboBoxCoordType->addItems({U("Математические"), U("Геодезические")});
    coords->addWidget(ComboBoxCoordType, 0, 1);
    auto* hint = new QLabel(U("При геодез. Х,У меняются"));
    hint->setStyleSheet(QStringLiteral("color: gray"));
    coords->addWidget(hint, 1, 1);
    layout->addLayout(coords);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    BOk = new QPushButton(U("Ок"));
    BOk->setDefault(true);
    BCancel = new QPushButton(U("Отменить"));
    buttons->addWidget(BOk);
    buttons->addWidget(BCancel);
    layout->addLayout(buttons);

    // OK goes through BOkClick and not straight to accept, so bad input keeps the dialog open.
    // Cancel closes it without checking anything.
    connect(BOk, &QPushButton::clicked, this, &TFormGeoBuildManual::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BAdd, &QPushButton::clicked, this, &TFormGeoBuildManual::BAddClick);
    connect(BDel, &QPushButton::clicked, this, &TFormGeoBuildManual::BDelClick);
    connect(BDelAll, &QPushButton::clicked, this, &TFormGeoBuildManual::BDelAllClick);
    connect(BMoveUp, &QPushButton::clicked, this, &TFormGeoBuildManual::BMoveUpClick);
    connect(BMoveDown, &QPushButton::clicked, this, &TFormGeoBuildManual::BMoveDownClick);
    connect(BImport, &QPushButton::clicked, this, &TFormGeoBuildManual::BImportClick);
}

// A row made by insertRow or setRowCount has no items yet, so the first write to a cell creates
// one, which the table then owns. Later writes reuse it.
void TFormGeoBuildManual::SetCell(int row, int column, const QString& text)
{
    if (auto* item = ListPolygonXY->item(row, column))
        item->setText(text);
    else
        ListPolygonXY->setItem(row, column, new QTableWidgetItem(text));
}

// A cell that was never written has no item and reads as an empty text.
QString TFormGeoBuildManual::Cell(int row, int column) const
{
    const QTableWidgetItem* item = ListPolygonXY->item(row, column);
    return item ? item->text() : QString();
}

// The focus goes to the grid before the balloon is shown over it; kind is passed on unchanged.
void TFormGeoBuildManual::Warn(int kind, const QString& text)
{
    ListPolygonXY->setFocus();
    common::ShowBalloonHint(U("Предупреждение"), text, kind, ListPolygonXY);
}

// Goes through the cells row by row and stops at the first bad one, which becomes the current
// cell. The row count is checked last, so a wrong number is reported before a shortage of rows.
bool TFormGeoBuildManual::ValidatePointGrid()
{
    for (int r = 0; r < ListPolygonXY->rowCount(); ++r) {
        for (int c = 0; c < 2; ++c) {
            const QString text = Cell(r, c).replace(QLatin1Char(','), QLatin1Char('.'));
            // The text is written back before the test, so a comma stays replaced in the grid even
            // when the cell is then refused: "1,5" is stored as "1.5".
            SetCell(r, c, text);
            if (!common::TryStrToFloat(text)) {
                ListPolygonXY->setCurrentCell(r, c);
                Warn(2, U("Значение должно быть вещественным числом."));
                return false;
            }
        }
    }
    const int rows = ListPolygonXY->rowCount();
    // Two rows are enough for a line but not for a polygon, which needs three. Index 0 has no
    // minimum of its own.
    if (ComboBoxAction->currentIndex() == 1 && rows < 2) {
        Warn(3, U("Для построения линии необходимо не менее двух точек."));
        return false;
    }
    if (ComboBoxAction->currentIndex() == 2 && rows < 3) {
        Warn(3, U("Для построения многоугольника необходимо не менее трех точек."));
        return false;
    }
    return true;
}

void TFormGeoBuildManual::BOkClick()
{
    if (ValidatePointGrid())
        accept();
}

void TFormGeoBuildManual::BAddClick()
{
    const int row = ListPolygonXY->rowCount();
    ListPolygonXY->insertRow(row);
    // AllEditTriggers includes a change of the current cell, so moving to the new row also opens
    // its first cell for typing.
    ListPolygonXY->setCurrentCell(row, 0);
}

void TFormGeoBuildManual::BDelClick()
{
    // The last row is emptied and not removed, which keeps the grid from running out of rows.
    if (ListPolygonXY->rowCount() <= 1) {
        SetCell(0, 0, QString());
        SetCell(0, 1, QString());
        return;
    }
    // currentRow is -1 when no cell is current; max turns that into the first row.
    const int row = std::max(0, ListPolygonXY->currentRow());
    ListPolygonXY->removeRow(row);
}

void TFormGeoBuildManual::BDelAllClick()
{
    // Shrinking to one row discards the others with their items; the first row survives and has to
    // be emptied by hand.
    ListPolygonXY->setRowCount(1);
    SetCell(0, 0, QString());
    SetCell(0, 1, QString());
}

// Exchanges the texts and leaves the items where they are. The old text of a is saved first
// because SetCell overwrites it.
void TFormGeoBuildManual::SwapRows(int a, int b)
{
    for (int c = 0; c < 2; ++c) {
        const QString t = Cell(a, c);
        SetCell(a, c, Cell(b, c));
        SetCell(b, c, t);
    }
}

void TFormGeoBuildManual::BMoveUpClick()
{
    const int row = ListPolygonXY->currentRow();
    // Covers the first row, which cannot go higher, and -1, when no cell is current.
    if (row <= 0)
        return;
    SwapRows(row, row - 1);
    // The current cell follows the moved row, so repeated clicks carry the same row further.
    ListPolygonXY->setCurrentCell(row - 1, ListPolygonXY->currentColumn());
}

void TFormGeoBuildManual::BMoveDownClick()
{
    const int row = ListPolygonXY->currentRow();
    // Leaves out the last row as well as -1; row + 1 below is then a valid index.
    if (row < 0 || row >= ListPolygonXY->rowCount() - 1)
        return;
    SwapRows(row, row + 1);
    ListPolygonXY->setCurrentCell(row + 1, ListPolygonXY->currentColumn());
}

void TFormGeoBuildManual::BImportClick()
{
    QString path;
    int filter = 1;
    // A chooser that is set replaces the file dialog. Cancelling on either path returns before the
    // grid is touched.
    if (FileChooser) {
        if (!FileChooser(path, filter))
            return;
    } else {
        const QStringList filters = {U("Текстовой файл (Х, У) (*)"),
                                     U("Текстовой файл (Имя, Х, У) (*)"),
                                     QStringLiteral("KOR (*.kor)")};
        QString chosen = filters[0];
        path = QFileDialog::getOpenFileName(this, U("Выбрать файл координат"), QString(),
                                            filters.join(QStringLiteral(";;")), &chosen);
        if (path.isEmpty())
            return;
        // CoordinateRows gets a number that starts at 1: choosing the second filter gives indexOf
        // 1 and so 2. The order of the filter list therefore carries meaning.
        filter = static_cast<int>(filters.indexOf(chosen)) + 1;
    }
    ImportFile(path, filter);
}

bool TFormGeoBuildManual::ImportFile(const QString& path, int filter)
{
    QStringList lines;
    QString error;
    // The file is read before any row changes, so a failed read leaves the typed rows as they
    // were.
    if (!ReadPointFileLines(path, lines, error)) {
        common::ShowMessage(error);
        return false;
    }
    const std::vector<std::pair<QString, QString>> rows = CoordinateRows(lines, filter);
    ListPolygonXY->setRowCount(std::max<int>(1, static_cast<int>(rows.size())));
    BDelAllClick();
    // BDelAllClick has just cut the grid to one row, so the count is set again: for four imported
    // rows it goes to 1 and back to 4. With no imported rows, max leaves one blank row.
    ListPolygonXY->setRowCount(std::max<int>(1, static_cast<int>(rows.size())));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SetCell(static_cast<int>(i), 0, rows[i].first);
        SetCell(static_cast<int>(i), 1, rows[i].second);
    }
    return true;
}

// Builds a new list on each call and leaves the grid unchanged. A row "10", "20" gives the point
// (10, 20), or (20, 10) with geodetic coordinates.
engine::Points TFormGeoBuildManual::RowPoints() const
{
    const bool geodetic = ComboBoxCoordType->currentIndex() == 1;
    engine::Points points;
    for (int r = 0; r < ListPolygonXY->rowCount(); ++r) {
        // A cell that is not a number counts as 0 here without a warning; ValidatePointGrid is
        // what stops such cells.
        const double a = common::TryStrToFloat(Cell(r, 0)).value_or(0);
        const double b = common::TryStrToFloat(Cell(r, 1)).value_or(0);
        points.AddXY(geodetic ? b : a, geodetic ? a : b);
    }
    return points;
}

} // namespace drawing
