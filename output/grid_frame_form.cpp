/*
 * Shows the editor of the construction grid: two tabs, by segments and by distance from zero, each
 * with four one-column tables and a check box per side. The tables themselves hold the data; cells
 * are read from them whenever they are checked, built or saved. BCreateClick runs the check of the
 * current tab, which writes the corrected cells back and sets the frame size, then derives the
 * corners and builds the ticked sides. Loading from the map or from a file fills the tables
 * through SetCells. The form also filters key presses for the whole application.
 */
#include "output/grid_frame_form.h"

#include "common/form_font.h"
#include "common/messages.h"
#include "common/text_file.h"
#include "engine/datasource.h"
#include "engine/map_control.h"
#include "engine/workspace.h"
#include "output/export_file_dialog.h"
#include "project/action_registry.h"
#include "project/editor.h"
#include "project/export_guard.h"
#include "project/main_state.h"
#include "project/services.h"
#include "project/action_names.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace output {

using namespace project::action_names;

namespace {

// Indexed by side, so the order must be that of GridSide: top, bottom, left, right.
constexpr const char* kGroupTitles[] = {"Сетка сверху", "Сетка снизу", "Сетка слева",
                                        "Сетка справа"};
constexpr int kRowHeight = 17;

QTableWidget* MakeGrid()
{
    auto* grid = new QTableWidget(0, 1);
    grid->setHorizontalHeaderLabels({QStringLiteral("Расстояние")});
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->verticalHeader()->setVisible(false);
    grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    return grid;
}

// A cell that was never set has no item at all; it reads as an empty text.
QString CellText(const QTableWidget* grid, int row)
{
    const QTableWidgetItem* item = grid->item(row, 0);
    return item ? item->text() : QString();
}

// An existing item is reused; a new one passes into the table's ownership through setItem.
void SetCellText(QTableWidget* grid, int row, const QString& text)
{
    if (QTableWidgetItem* item = grid->item(row, 0))
        item->setText(text);
    else
        grid->setItem(row, 0, new QTableWidgetItem(text));
}

// Null without a workspace or without a "kvz" source, so callers have to test it. The pointer
// carries no ownership and must not be kept.
engine::DataSource* Kvz(project::Editor& editor)
{
    engine::Workspace* ws = editor.Workspace();
    return ws ? ws->Datasources().Item(QStringLiteral("kvz")).get() : nullptr;
}

} // namespace

TFormSetka::TFormSetka(project::Editor& editor, QWidget* parent) : QDialog(parent), editor_(editor)
{
    setObjectName(QStringLiteral("FormSetka"));
    setWindowTitle(QStringLiteral("Конструкторская сетка"));
    auto* root = new QVBoxLayout(this);
    auto* header = new QLabel(QStringLiteral(
        "Сетку нужно создавать до начала построений, т.к. она размещается в начале координат и "
        "потом нет возможности переместить ее в другое место"));
    header->setWordWrap(true);
    root->addWidget(header);

    auto* panel = new QLabel(QStringLiteral("Размеры в см"));
    panel->setStyleSheet(QStringLiteral("color: red"));
    root->addWidget(panel);

    tabs_ = new QTabWidget;
    // The loop number is both the first index of grids_ and checks_ and the page's index in tabs_.
    // BCreateClick relies on this when it uses currentIndex() to pick the tables.
    for (int tab = 0; tab < 2; ++tab) {
        auto* page = new QWidget;
        auto* grid = new QGridLayout(page);
        for (int side = 0; side < kGridSideCount; ++side) {
            auto* box = new QGroupBox(QString::fromUtf8(kGroupTitles[side]));
            auto* boxLayout = new QVBoxLayout(box);
            QTableWidget* table = MakeGrid();
            // The second tab's tables carry a "1" at the end, so all eight names differ:
            // "StringGridTop" and "StringGridTop1".
            table->setObjectName(QStringLiteral("StringGrid") +
                                 QStringList{QStringLiteral("Top"), QStringLiteral("Bottom"),
                                             QStringLiteral("Left"),
                                             QStringLiteral("Right")}[side] +
                                 (tab == kPositionsTab ? QStringLiteral("1") : QString()));
            grids_[tab][side] = table;
            boxLayout->addWidget(table);
            auto* buttons = new QHBoxLayout;
            auto button = [&](const QString& glyph, const QString& hint, auto handler) {
                auto* b = new QToolButton;
                b->setText(glyph);
                b->setToolTip(hint);
                // The table and the handler are captured by value, since both locals are gone when
                // the button is clicked.
                connect(b, &QToolButton::clicked, this,
                        [this, table, handler] { (this->*handler)(table); });
                buttons->addWidget(b);
            };
            button(QStringLiteral("+"), QStringLiteral("Добавить узел"), &TFormSetka::BAddClick);
            button(QStringLiteral("−"), QStringLiteral("Удалить узел"), &TFormSetka::BDelClick);
            button(QStringLiteral("↑"), QStringLiteral("Переместить вверх"),
                   &TFormSetka::BMoveUpClick);
            button(QStringLiteral("↓"), QStringLiteral("Переместить вниз"),
                   &TFormSetka::BMoveDownClick);
            button(QStringLiteral("↳"), QStringLiteral("Добавить узел"), &TFormSetka::BAdd2Click);
            buttons->addStretch(1);
            auto* check = new QCheckBox(QStringLiteral("Строить"));
            check->setChecked(true);
            checks_[tab][side] = check;
            buttons->addWidget(check);
            boxLayout->addLayout(buttons);
            // Two boxes to a row: top at (0, 0), bottom at (0, 1), left at (1, 0), right at (1,
            // 1).
            grid->addWidget(box, side / 2, side % 2);
        }
        tabs_->addTab(page, tab == kSegmentsTab ? QStringLiteral("По отрезкам")
                                                : QStringLiteral("От нулевой точки"));
    }
    root->addWidget(tabs_, 1);

    auto* bottom = new QHBoxLayout;
    auto* open = new QPushButton(QStringLiteral("Открыть..."));
    open->setToolTip(QStringLiteral("Открыть сетку"));
    connect(open, &QPushButton::clicked, this, &TFormSetka::BOpenClick);
    auto* save = new QPushButton(QStringLiteral("Сохранить..."));
    save->setToolTip(QStringLiteral("Сохранить сетку"));
    connect(save, &QPushButton::clicked, this, &TFormSetka::BSaveClick);
    auto* create = new QPushButton(QStringLiteral("Создать"));
    create->setObjectName(QStringLiteral("BCreate"));
    connect(create, &QPushButton::clicked, this, &TFormSetka::BCreateClick);
    bottom->addWidget(open);
    bottom->addWidget(save);
    bottom->addStretch(1);
    bottom->addWidget(create);
    root->addLayout(bottom);

    // FormCreate.
    for (int side = 0; side < kGridSideCount; ++side)
        SetCells(kSegmentsTab, side, {QStringLiteral("20"), QStringLiteral("200")});
    common::EnlargeFontIfBig(this);
    resize(560, 600);
    // The keypad's decimal key types "." in every window of the program.
    qApp->installEventFilter(this);
}

TFormSetka::~TFormSetka()
{
    qApp->removeEventFilter(this);
}

// Sees the events of every object in the application, so anything but the keypad's decimal key has
// to pass through unchanged.
bool TFormSetka::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        keypadDecimalPressed_ = (key->modifiers() & Qt::KeypadModifier) &&
                                (key->key() == Qt::Key_Comma || key->key() == Qt::Key_Period ||
                                 key->key() == Qt::Key_Delete);
        // A key that already types "." needs no change, and one without text types nothing to
        // replace. A layout whose keypad gives "," gets here.
        if (keypadDecimalPressed_ && key->text() != QLatin1String(".") && !key->text().isEmpty()) {
            keypadDecimalPressed_ = false;
            QKeyEvent dot(QEvent::KeyPress, Qt::Key_Period, key->modifiers(), QStringLiteral("."),
                          key->isAutoRepeat(), static_cast<quint16>(key->count()));
            // The new event comes through this filter again. Its text is ".", so the test above
            // fails and it goes on to its receiver; without that exclusion the replacement would
            // never end. Returning true then swallows the original key.
            QCoreApplication::sendEvent(watched, &dot);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Cells

QStringList TFormSetka::Cells(int tab, int side) const
{
    const QTableWidget* grid = grids_[tab][side];
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << CellText(grid, r);
    return out;
}

void TFormSetka::SetCells(int tab, int side, const QStringList& cells)
{
    QTableWidget* grid = grids_[tab][side];
    // The row count follows the list, so rows left from a longer list disappear before the cells
    // are filled.
    grid->setRowCount(static_cast<int>(cells.size()));
    for (int r = 0; r < cells.size(); ++r)
        SetCellText(grid, r, cells[r]);
}

GridCells TFormSetka::TabCells(int tab) const
{
    GridCells cells;
    for (int side = 0; side < kGridSideCount; ++side)
        cells[static_cast<size_t>(side)] = Cells(tab, side);
    return cells;
}

void TFormSetka::LoadTab(int tab)
{
    engine::DataSource* kvz = Kvz(editor_);
    for (int side = 0; side < kGridSideCount; ++side) {
        SetCells(tab, side, {QStringLiteral("20"), QStringLiteral("200")});
        const QStringList stored = kvz ? LoadGridSide(*kvz, side) : QStringList();
        // A side with nothing stored, or no "kvz" source at all, shows one empty row, so there is
        // always a cell to type in.
        SetCells(tab, side, stored.isEmpty() ? QStringList{QString()} : stored);
    }
}

void TFormSetka::LoadSegmentsTab()
{
    LoadTab(kSegmentsTab);
}

void TFormSetka::LoadPositionsTab()
{
    LoadTab(kPositionsTab);
}

bool TFormSetka::CheckSegmentsTab()
{
    GridCells cells = TabCells(kSegmentsTab);
    const GridCheck check = output::CheckSegmentsTab(cells);
    // The corrected cells go back into the tables, so the user sees "0" where a text was no
    // number, and the builders, which read the tables again, work on the same values that were
    // checked.
    for (int side = 0; side < kGridSideCount; ++side)
        SetCells(kSegmentsTab, side, cells[static_cast<size_t>(side)]);
    // BCreateClick takes the frame size from these two members, so a check has to run just before
    // the corners are computed.
    frameWidth_ = check.FrameWidth;
    frameHeight_ = check.FrameHeight;
    if (!check.Ok)
        common::ShowMessage(check.Message);
    return check.Ok;
}

bool TFormSetka::CheckPositionsTab()
{
    GridCells cells = TabCells(kPositionsTab);
    const GridCheck check = output::CheckPositionsTab(cells);
    for (int side = 0; side < kGridSideCount; ++side)
        SetCells(kPositionsTab, side, cells[static_cast<size_t>(side)]);
    // The same two members serve both tabs; the last check to run decides what they hold.
    frameWidth_ = check.FrameWidth;
    frameHeight_ = check.FrameHeight;
    if (!check.Ok)
        common::ShowMessage(check.Message);
    return check.Ok;
}

void TFormSetka::BuildSideBySegments(int side, const GridCorners& corners)
{
    // The cells are read from the table here, after the check has made them numeric. All sides
    // share the same corners, which is why a short side still has lines reaching across the full
    // frame.
    if (engine::DataSource* kvz = Kvz(editor_))
        BuildGridSide(*kvz, editor_.QuonMap(), side,
                      PlanSideBySegments(side, corners, Cells(kSegmentsTab, side)),
                      editor_.State().StyleSet.StyleSetkaText);
}

void TFormSetka::BuildSideByPositions(int side, const GridCorners& corners)
{
    // Differs from the segment variant only in the tab read and in the plan: each cell is a
    // distance from the starting edge.
    if (engine::DataSource* kvz = Kvz(editor_))
        BuildGridSide(*kvz, editor_.QuonMap(), side,
                      PlanSideByPositions(side, corners, Cells(kPositionsTab, side)),
                      editor_.State().StyleSet.StyleSetkaText);
}

void TFormSetka::BCreateClick()
{
    // The scale is set ahead of the check, so it stays changed even when the check refuses the
    // cells.
    editor_.services().Project().SetMapScale(100);
    if (engine::MapControl* map = editor_.QuonMap())
        map->Refresh();
    const int tab = tabs_->currentIndex();
    // A refusal returns without done(), which leaves the dialog open for the user to correct the
    // cells.
    if (!(tab == kSegmentsTab ? CheckSegmentsTab() : CheckPositionsTab()))
        return;
    const std::optional<GridCorners> corners = GridFrameCorners(frameWidth_, frameHeight_);
    if (!corners)
        return;
    for (int side : {kGridTop, kGridBottom, kGridLeft, kGridRight}) {
        // The tick decides only whether a side is written. The cells of an unticked side still
        // count towards the frame size, and its records stay as they are.
        if (!checks_[tab][side]->isChecked())
            continue;
        if (tab == kSegmentsTab)
            BuildSideBySegments(side, *corners);
        else
            BuildSideByPositions(side, *corners);
    }
    if (engine::MapControl* map = editor_.QuonMap())
        map->Refresh();
    // All four "show" actions are marked as checked, also those of sides that were not built this
    // time.
    for (ActionName name :
         {ACT_CELL_SHOW_UP, ACT_CELL_SHOW_DOWN, ACT_CELL_SHOW_LEFT, ACT_CELL_SHOW_RIGHT})
        editor_.Actions().SetChecked(name, true);
    done(common::mrYes);
}

// ---------------------------------------------------------------------------------------------
// GridFile

QString TFormSetka::SegmentsTabToLines() const
{
    return GridFileText(TabCells(kSegmentsTab));
}

QString TFormSetka::PositionsTabToLines() const
{
    return GridFileText(TabCells(kPositionsTab));
}

// A file that cannot be opened leaves the tables untouched and shows no message.
void TFormSetka::OpenGridFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const auto sides = ParseGridFile(QString::fromUtf8(file.readAll()));
    for (int side = 0; side < kGridSideCount; ++side) {
        // Sides without a line in the file keep their present cells. The file does not tell which
        // tab it was saved from, so those it has go into both tabs.
        if (!sides[static_cast<size_t>(side)])
            continue;
        SetCells(kSegmentsTab, side, *sides[static_cast<size_t>(side)]);
        SetCells(kPositionsTab, side, *sides[static_cast<size_t>(side)]);
    }
}

bool TFormSetka::SaveGridFile(const QString& path, QString* error)
{
    const QString text =
        tabs_->currentIndex() == kSegmentsTab ? SegmentsTabToLines() : PositionsTabToLines();
    // QSaveFile replaces the target only in commit(), so a failed or short write leaves an older
    // file of that name as it was.
    QSaveFile file(path);
    const QByteArray bytes = text.toUtf8();
    // The order matters: the write runs only on an opened file, and the commit only after every
    // byte was taken.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

void TFormSetka::BOpenClick()
{
    // This dialog is called directly and not through AskExportFile, so neither the interceptor nor
    // the remembered folder applies to it.
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Открыть сетку"),
                                                      QString(), QStringLiteral("txt (*.txt)"));
    if (!path.isEmpty())
        OpenGridFile(path);
}

void TFormSetka::BSaveClick()
{
    ExportFileRequest request;
    request.title = QStringLiteral("Сохранить сетку");
    request.filters = {QStringLiteral("txt (*.txt)")};
    request.defaultSuffix = QStringLiteral("txt");
    request.confirmOverwrite = true;
    const QString path = AskExportFile(this, request).path;
    // An empty path means the dialog was cancelled. The guard is asked before anything is written.
    if (path.isEmpty() || !project::MayExportOver(editor_, path, {path}))
        return;
    QString error;
    if (!SaveGridFile(path, &error))
        common::ShowError(QString(), error);
}

// ---------------------------------------------------------------------------------------------
// Row buttons

void TFormSetka::MoveGridRow(QTableWidget* grid, int from, int to)
{
    // Places outside the table, and a move onto itself, change nothing.
    const int n = grid->rowCount();
    if (from < 0 || from >= n || to < 0 || to >= n || from == to)
        return;
    // The moved text is kept aside, because the shift overwrites its row first. Only texts move,
    // not the items. With rows A, B, C, D, moving 3 to 1 shifts C and B down and gives A, D, B, C.
    const QString moved = CellText(grid, from);
    if (from < to)
        for (int r = from; r < to; ++r)
            SetCellText(grid, r, CellText(grid, r + 1));
    else
        for (int r = from; r > to; --r)
            SetCellText(grid, r, CellText(grid, r - 1));
    SetCellText(grid, to, moved);
}

// The new row goes to the end and becomes the current one, whichever row was current before.
void TFormSetka::BAddClick(QTableWidget* grid)
{
    const int row = grid->rowCount();
    grid->setRowCount(row + 1);
    SetCellText(grid, row, QStringLiteral("20"));
    grid->setCurrentCell(row, 0);
}

void TFormSetka::BAdd2Click(QTableWidget* grid)
{
    const int current = grid->currentRow();
    const int row = grid->rowCount();
    grid->setRowCount(row + 1);
    SetCellText(grid, row, QStringLiteral("20"));
    // The new row is made at the end and then moved to just below the current one: with 20, 200,
    // 300 and the first row current, the result is 20, 20, 200, 300. When the last row is current,
    // or none is, the end is already the right place.
    if (current >= 0 && current < row - 1)
        MoveGridRow(grid, row, current + 1);
    // The selection stays where it was, so repeated clicks keep inserting below the same row.
    if (current >= 0)
        grid->setCurrentCell(current, 0);
}

void TFormSetka::BDelClick(QTableWidget* grid)
{
    const int n = grid->rowCount();
    // The last remaining row is emptied instead of removed, which keeps a cell to type in.
    if (n <= 1) {
        if (n == 1)
            SetCellText(grid, 0, QString());
        return;
    }
    // currentRow() is -1 when nothing is selected; the first row is deleted then.
    const int current = std::max(0, grid->currentRow());
    grid->closePersistentEditor(grid->item(current, 0));
    grid->removeRow(current);
    // The row that moved up into the gap becomes current, or the new last row when the end was
    // deleted: removing row 2 of rows 0 to 2 selects row 1.
    grid->setCurrentCell(std::min(current, grid->rowCount() - 1), 0);
}

void TFormSetka::BMoveUpClick(QTableWidget* grid)
{
    const int current = grid->currentRow();
    if (grid->rowCount() <= 1 || current <= 0)
        return;
    const QString above = CellText(grid, current - 1);
    SetCellText(grid, current - 1, CellText(grid, current));
    SetCellText(grid, current, above);
    // The selection follows the moved value, so repeated clicks carry it on to the top.
    grid->setCurrentCell(current - 1, 0);
}

void TFormSetka::BMoveDownClick(QTableWidget* grid)
{
    const int current = grid->currentRow();
    // The last row has nothing below it to change places with, and -1 means that no row is
    // selected.
    if (grid->rowCount() <= 1 || current < 0 || current >= grid->rowCount() - 1)
        return;
    const QString below = CellText(grid, current + 1);
    SetCellText(grid, current + 1, CellText(grid, current));
    SetCellText(grid, current, below);
    grid->setCurrentCell(current + 1, 0);
}

} // namespace output
