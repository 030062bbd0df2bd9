// The grid frame: its checks and geometry, its records in the project, the editor's rows and
// GridFile, and the menu commands.

#include "tests/output/print_fixture.h"

#include "output/grid_frame.h"
#include "output/grid_frame_commands.h"
#include "output/grid_frame_form.h"
#include "project/action_names.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>

using namespace project::action_names;

namespace kvz::test {
namespace {

using namespace output;

// Decodes the literals as UTF-8 so Cyrillic cells compare correctly. L({""}) is a list holding one
// empty string, not an empty list; the tests use it for a side with one blank row.
QStringList L(std::initializer_list<const char*> items)
{
    QStringList out;
    for (const char* i : items)
        out << QString::fromUtf8(i);
    return out;
}

TEST(GridFrameGeometry, ChecksNormaliseAndMeasure)
{
    // The lists stand in the order top, bottom, left, right, in whole centimetres. Width is the
    // sum (300 + 300 + 450) / 100 = 10.5 m. On the left both the fraction 12.5 and the word turn
    // into 0, so the height comes from 400 alone, and the blank right side becomes a single 0.
    GridCells cells{L({"300", "300", "450"}), L({"1050"}), L({"12.5", "слово", "400"}), L({""})};
    GridCheck c = CheckSegmentsTab(cells);
    EXPECT_TRUE(c.Ok);
    EXPECT_DOUBLE_EQ(c.FrameWidth, 10.5);
    EXPECT_DOUBLE_EQ(c.FrameHeight, 4);
    EXPECT_EQ(cells[kGridLeft], L({"0", "0", "400"}));
    EXPECT_EQ(cells[kGridRight], L({"0"}));

    // With nothing to measure in either direction, the message is about the horizontal one, so
    // width is reported ahead of height. The cells are normalised in place even though the check
    // fails.
    GridCells empty{L({""}), L({""}), L({""}), L({""})};
    c = CheckSegmentsTab(empty);
    EXPECT_FALSE(c.Ok);
    EXPECT_EQ(c.Message, QStringLiteral("Общая длина по горизонтали не определена. Создайте хотя "
                                        "бы одну горизонталь."));
    EXPECT_EQ(empty[kGridTop], L({"0"}));
    // A top of 100 settles the width, which lets the check get as far as the missing height and
    // its own message.
    GridCells noHeight{L({"100"}), L({""}), L({""}), L({""})};
    c = CheckPositionsTab(noHeight);
    EXPECT_FALSE(c.Ok);
    EXPECT_TRUE(c.Message.contains(QStringLiteral("по вертикали")));

    // Positions are distances from the frame's corner, so the size is the largest value rather
    // than a sum. The left side lists 350 before 100 and still gives 3.5 m, which rules out taking
    // the last entry. The negative value on the right does not fail the check.
    GridCells positions{L({"0", "500"}), L({"200"}), L({"350", "100"}), L({"-20"})};
    c = CheckPositionsTab(positions);
    EXPECT_TRUE(c.Ok);
    EXPECT_DOUBLE_EQ(c.FrameWidth, 5);
    EXPECT_DOUBLE_EQ(c.FrameHeight, 3.5);
}

TEST(GridFrameGeometry, CornersAndSegments)
{
    // The top left corner is fixed at (0, 200) and Y grows upwards, so a 4 m high frame has its
    // bottom edge at 200 - 4 = 196. The geometry below is in metres, while the cells stay in
    // centimetres.
    const auto c = GridFrameCorners(10.5, 4);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->TL, (engine::Point{0, 200}));
    EXPECT_NEAR(c->TR.X, 10.5, 1e-12);
    EXPECT_NEAR(c->BL.Y, 196, 1e-12);
    EXPECT_NEAR(c->BR.X, 10.5, 1e-12);
    // Frames wider than the 200 m construction line still reach their width.
    EXPECT_NEAR(GridFrameCorners(250, 4)->TR.X, 250, 1e-9);

    // Three segments need four lines: one at the start and one after each running sum, at 0, 3, 6
    // and 10.5 m.
    const GridSidePlan top = PlanSideBySegments(kGridTop, *c, L({"300", "300", "450"}));
    ASSERT_EQ(top.Lines.size(), 4u);
    const double xs[] = {0, 3, 6, 10.5};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(top.Lines[i].A.X, xs[i], 1e-12);
        EXPECT_NEAR(top.Lines[i].A.Y, 200, 1e-12);
        EXPECT_NEAR(top.Lines[i].B.Y, 196, 1e-12); // across the whole frame
    }
    ASSERT_EQ(top.Texts.size(), 3u);
    // Each label sits halfway along its segment, the last at (6 + 10.5) / 2 = 8.25, and 0.2 m
    // outside the frame. It shows the segment's own length in metres without trailing zeros, so
    // 450 reads 4.5.
    const double mids[] = {1.5, 4.5, 8.25};
    const char* texts[] = {"3", "3", "4.5"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(top.Texts[i].At.X, mids[i], 1e-12);
        EXPECT_NEAR(top.Texts[i].At.Y, 200.2, 1e-12);
        EXPECT_EQ(top.Texts[i].Text, QString::fromLatin1(texts[i]));
    }
    const GridSidePlan bottom = PlanSideBySegments(kGridBottom, *c, L({"1050"}));
    ASSERT_EQ(bottom.Lines.size(), 2u);
    EXPECT_NEAR(bottom.Lines[1].A.X, 10.5, 1e-12);
    ASSERT_EQ(bottom.Texts.size(), 1u);
    EXPECT_EQ(bottom.Texts[0].Text, QStringLiteral("10.5"));
    // On the bottom side the 0.2 m gap goes the other way: 196 - 0.2 = 195.8.
    EXPECT_NEAR(bottom.Texts[0].At.Y, 195.8, 1e-12);

    // A shorter top ends short of the frame's right edge.
    const GridSidePlan shortTop = PlanSideBySegments(kGridTop, *c, L({"450", "450"}));
    EXPECT_NEAR(shortTop.Lines.back().A.X, 9, 1e-12);

    // Left side: horizontal lines measured down from the top edge, texts left of it.
    const GridSidePlan left = PlanSideBySegments(kGridLeft, *c, L({"250", "150"}));
    // Two segments give lines at Y 200, 197.5 and 196. The middle one is 200 - 2.5 and runs the
    // full width to X = 10.5.
    ASSERT_EQ(left.Lines.size(), 3u);
    EXPECT_NEAR(left.Lines[1].A.Y, 197.5, 1e-12);
    EXPECT_NEAR(left.Lines[1].B.X, 10.5, 1e-12);
    EXPECT_NEAR(left.Texts[0].At.X, -0.2, 1e-12);
    EXPECT_EQ(left.Texts[0].Text, QStringLiteral("2.5"));
}

TEST(GridFrameGeometry, Positions)
{
    const auto c = GridFrameCorners(5, 3);
    // A line on the frame's edge comes first, then one for each position. The entry 0 therefore
    // repeats the edge line, which makes three lines for two cells, but the edge line gets no text
    // of its own.
    const GridSidePlan p = PlanSideByPositions(kGridTop, *c, L({"0", "500"}));
    ASSERT_EQ(p.Lines.size(), 3u);
    EXPECT_NEAR(p.Lines[0].A.X, 0, 1e-12);
    EXPECT_NEAR(p.Lines[1].A.X, 0, 1e-12);
    EXPECT_NEAR(p.Lines[2].A.X, 5, 1e-12);
    ASSERT_EQ(p.Texts.size(), 2u);
    EXPECT_EQ(p.Texts[0].Text, QStringLiteral("0"));
    EXPECT_EQ(p.Texts[1].Text, QStringLiteral("5"));
    // A position's text stands at its line and shows the distance from the corner, unlike a
    // segment's text, which is centred between two lines.
    EXPECT_NEAR(p.Texts[1].At.X, 5, 1e-12);
    // The right side also measures down from the top, so 120 lands at 200 - 1.2 = 198.8, with the
    // text 0.2 m beyond the frame's right edge at 5.
    const GridSidePlan right = PlanSideByPositions(kGridRight, *c, L({"120"}));
    EXPECT_NEAR(right.Texts[0].At.X, 5.2, 1e-12);
    EXPECT_NEAR(right.Texts[0].At.Y, 198.8, 1e-12);
}

TEST(GridFile, WrittenAsFourLinesAndReadBack)
{
    // The file lists its sides as TOP, LEFT, RIGHT, BOTTOM, which is not the order of the cells in
    // memory. A mix-up of the two orders would show here, because the four sides hold different
    // values.
    GridCells cells{L({"300", "300", "450"}), L({"1050"}), L({"20"}), L({""})};
    EXPECT_EQ(GridFileText(cells),
              QStringLiteral("TOP=300,300,450\r\nLEFT=20\r\nRIGHT=\r\nBOTTOM=1050\r\n"));
    const auto back = ParseGridFile(GridFileText(cells));
    EXPECT_EQ(*back[kGridTop], cells[kGridTop]);
    EXPECT_EQ(*back[kGridBottom], cells[kGridBottom]);
    // A key with nothing after the equals sign reads back as one blank cell. That differs from a
    // side with no line at all, which yields no value.
    EXPECT_EQ(*back[kGridRight], L({""}));

    // Keys match in any letter case and with spaces around them. The line's trailing space is
    // dropped, but the one after the comma stays in the cell. The gap between two commas is kept
    // as a blank cell, so later cells do not shift, and the unknown key is ignored.
    const auto some = ParseGridFile(QStringLiteral("  top = 100, 200 \r\nLeft=5,,6\r\nОТ=1\r\n"));
    ASSERT_TRUE(some[kGridTop]);
    EXPECT_EQ(*some[kGridTop], L({"100", " 200"}));
    EXPECT_EQ(*some[kGridLeft], L({"5", "", "6"}));
    EXPECT_FALSE(some[kGridRight]);
    EXPECT_FALSE(some[kGridBottom]);
}

// Gives each test a new project with the grid commands attached. The form is a borrowed pointer
// obtained from the commands, so it must not be used after they are gone. The commands are
// declared after the editor they are built on and are therefore destroyed before it.
class GridFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        editor.MakeProject();
        commands = std::make_unique<GridFrameCommands>(editor);
        commands->CreateActions();
        form = &commands->FormSetka();
    }
    int Records(const QString& dataset) { return editor.Dataset(dataset)->RecordCount(); }
    std::vector<engine::GeometryPtr> Geometries(const QString& dataset)
    {
        std::vector<engine::GeometryPtr> out;
        // An empty filter selects all records. Records are numbered from 1, hence the loop's
        // bounds.
        auto rs = editor.Dataset(dataset)->Query(QString());
        for (int i = 1; i <= rs->RecordCount(); ++i) {
            rs->MoveTo(i);
            out.push_back(rs->GetGeometry());
        }
        return out;
    }

    PrintEditor editor;
    std::unique_ptr<GridFrameCommands> commands;
    TFormSetka* form = nullptr;
};

TEST_F(GridFrameTest, BuildBySegmentsThenReopen)
{
    editor.state.StyleSet.StyleSetkaText.FontName = QStringLiteral("DejaVu Sans");
    // Alignment 4 is set so that the checks below can tell it was replaced: the texts come out
    // with 7 or 1 depending on their side, while the font name passes through unchanged.
    editor.state.StyleSet.StyleSetkaText.Align = 4;
    form->SetCells(TFormSetka::kSegmentsTab, kGridTop, L({"300", "300", "450"}));
    form->SetCells(TFormSetka::kSegmentsTab, kGridBottom, L({"1050"}));
    form->SetCells(TFormSetka::kSegmentsTab, kGridLeft, L({"400"}));
    form->SetCells(TFormSetka::kSegmentsTab, kGridRight, L({"400"}));
    // The right side keeps its cells but is unticked, so a correct build must skip it because of
    // the check box and not for lack of data.
    form->SideCheck(TFormSetka::kSegmentsTab, kGridRight)->setChecked(false);
    form->Tabs()->setCurrentIndex(TFormSetka::kSegmentsTab);
    form->BCreateClick();
    EXPECT_EQ(form->result(), common::mrYes);
    // Creating the frame also sets the map to 1:100.
    EXPECT_EQ(editor.project.scales, std::vector<double>{100});

    EXPECT_EQ(Records(QStringLiteral("grid_top")), 4);
    EXPECT_EQ(Records(QStringLiteral("dist_top")), 3);
    EXPECT_EQ(Records(QStringLiteral("grid_bottom")), 2);
    EXPECT_EQ(Records(QStringLiteral("grid_left")), 2);
    EXPECT_EQ(Records(QStringLiteral("grid_right")), 0); // unchecked
    // Lines are bare two-point lines; texts carry the grid text style and the side's anchor.
    for (const auto& g : Geometries(QStringLiteral("grid_top"))) {
        auto* line = dynamic_cast<engine::GeoLine*>(g.get());
        ASSERT_TRUE(line);
        EXPECT_EQ(line->GetPart(1).Count(), 2);
        EXPECT_EQ(line->GetStyle(), nullptr);
    }
    const auto texts = Geometries(QStringLiteral("dist_top"));
    auto* first = dynamic_cast<engine::GeoText*>(texts.front().get());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetPart(1)->Text, QStringLiteral("3"));
    EXPECT_NEAR(first->GetPart(1)->X, 1.5, 1e-9);
    EXPECT_EQ(first->GetTextStyle().Align, 7);
    EXPECT_EQ(first->GetTextStyle().FontName, QStringLiteral("DejaVu Sans"));
    const auto lefts = Geometries(QStringLiteral("dist_left"));
    auto* left = dynamic_cast<engine::GeoText*>(lefts.front().get());
    // The rotation may be held by the text part, by its style or be split between them, so the sum
    // is what has to make 90 degrees.
    EXPECT_NEAR(left->GetPart(1)->Angle + left->GetTextStyle().Angle, 90, 1e-9);
    EXPECT_EQ(left->GetTextStyle().Align, 7);
    const auto bottoms = Geometries(QStringLiteral("dist_bottom"));
    auto* bottom = dynamic_cast<engine::GeoText*>(bottoms.front().get());
    EXPECT_EQ(bottom->GetTextStyle().Align, 1);

    // Reopened, both tabs show the segment lengths in centimetres.
    form->SetCells(TFormSetka::kPositionsTab, kGridTop, L({"1"}));
    // The handler has to be in place before the command runs, because the command opens the form
    // modally and the checks happen while it is up. Rejecting the form ends the wait. The right
    // side shows a blank row since it was never built.
    WhenModal<TFormSetka>([](TFormSetka* f) {
        for (int tab : {TFormSetka::kSegmentsTab, TFormSetka::kPositionsTab}) {
            EXPECT_EQ(f->Cells(tab, kGridTop), L({"300", "300", "450"}));
            EXPECT_EQ(f->Cells(tab, kGridBottom), L({"1050"}));
            EXPECT_EQ(f->Cells(tab, kGridRight), L({""}));
        }
        f->reject();
    });
    commands->ACT_CELL_CREATEExecute();
}

TEST_F(GridFrameTest, ReopeningShowsTheStoredLengths)
{
    // Top positions 0 and 500 give the edge line plus two more, so three lines but two texts. The
    // frame is 5 m wide and 2.5 m high.
    form->SetCells(TFormSetka::kPositionsTab, kGridTop, L({"0", "500"}));
    form->SetCells(TFormSetka::kPositionsTab, kGridLeft, L({"250"}));
    form->Tabs()->setCurrentIndex(TFormSetka::kPositionsTab);
    for (int side : {kGridBottom, kGridRight})
        form->SetCells(TFormSetka::kPositionsTab, side, L({""}));
    form->BCreateClick();
    EXPECT_EQ(Records(QStringLiteral("grid_top")), 3);
    EXPECT_EQ(Records(QStringLiteral("dist_top")), 2);

    // A text edited by hand into a word is no number: an empty row, and loading goes on.
    auto rs = editor.Dataset(QStringLiteral("dist_left"))->Query(QString());
    rs->MoveTo(1);
    // The text pointer refers into the geometry held by g, so g must stay alive while it is used.
    // The part is copied, changed and put back, and the record is then written by Edit,
    // SetGeometry and Update in that order.
    auto g = rs->GetGeometry();
    auto* t = static_cast<engine::GeoText*>(g.get());
    engine::TextPart part = *t->GetPart(1);
    part.Text = QStringLiteral("тут");
    t->SetPart(1, part);
    ASSERT_TRUE(rs->Edit());
    ASSERT_TRUE(rs->SetGeometry(*t));
    ASSERT_TRUE(rs->Update());

    // Both tabs load from the same stored texts, with no conversion between lengths and positions.
    // The segments tab therefore shows 0 and 500 although the grid was built from positions.
    form->LoadSegmentsTab();
    form->LoadPositionsTab();
    for (int tab : {TFormSetka::kSegmentsTab, TFormSetka::kPositionsTab}) {
        EXPECT_EQ(form->Cells(tab, kGridTop), L({"0", "500"}));
        EXPECT_EQ(form->Cells(tab, kGridLeft), L({""}));
        // The empty cell was built as 0.
        EXPECT_EQ(form->Cells(tab, kGridBottom), L({"0"}));
    }
}

TEST_F(GridFrameTest, AFailedCheckKeepsTheFormOpen)
{
    PrintMessageRecorder messages;
    for (int side = 0; side < kGridSideCount; ++side)
        form->SetCells(TFormSetka::kSegmentsTab, side, L({""}));
    form->Tabs()->setCurrentIndex(TFormSetka::kSegmentsTab);
    // The result is cleared first, so a 0 after the click proves that the failed check did not
    // close the form with mrYes.
    form->setResult(0);
    form->BCreateClick();
    EXPECT_EQ(form->result(), 0);
    ASSERT_EQ(messages.texts.size(), 1);
    // The blank cell has become 0: the form shows the normalised cells even when the check fails.
    EXPECT_EQ(form->Cells(TFormSetka::kSegmentsTab, kGridTop), L({"0"}));
    EXPECT_EQ(Records(QStringLiteral("grid_top")), 0);
    // The map was set to 1:100 first anyway.
    EXPECT_EQ(editor.project.scales.size(), 1u);
}

TEST_F(GridFrameTest, RowButtonsKeepOneRowAtLeast)
{
    QTableWidget* grid = form->Grid(TFormSetka::kSegmentsTab, kGridTop);
    form->SetCells(TFormSetka::kSegmentsTab, kGridTop, L({"1", "2", "3"}));
    grid->setCurrentCell(0, 0);
    // BAdd2Click inserts below the current row and leaves the selection where it was, while
    // BAddClick appends at the end and selects the new row. Tab index 0 in the checks is the
    // segments tab.
    form->BAdd2Click(grid); // a new 20 right below the current row
    EXPECT_EQ(form->Cells(0, kGridTop), L({"1", "20", "2", "3"}));
    EXPECT_EQ(grid->currentRow(), 0);
    form->BAddClick(grid);
    EXPECT_EQ(form->Cells(0, kGridTop), L({"1", "20", "2", "3", "20"}));
    EXPECT_EQ(grid->currentRow(), 4);
    form->BMoveUpClick(grid);
    EXPECT_EQ(form->Cells(0, kGridTop), L({"1", "20", "2", "20", "3"}));
    EXPECT_EQ(grid->currentRow(), 3);
    // The first click undoes the move up. The second finds the row already at the end and must
    // change neither the order nor the selection.
    form->BMoveDownClick(grid);
    form->BMoveDownClick(grid); // already last
    EXPECT_EQ(form->Cells(0, kGridTop), L({"1", "20", "2", "3", "20"}));
    form->BDelClick(grid); // the last row: the one before becomes current
    EXPECT_EQ(form->Cells(0, kGridTop), L({"1", "20", "2", "3"}));
    EXPECT_EQ(grid->currentRow(), 3);
    // Five deletions on four rows: the last remaining row is blanked instead of removed, so the
    // grid keeps a row to type in.
    for (int i = 0; i < 5; ++i)
        form->BDelClick(grid);
    EXPECT_EQ(form->Cells(0, kGridTop), L({""}));
    TFormSetka::MoveGridRow(grid, 0, 5); // out of range: nothing
    EXPECT_EQ(grid->rowCount(), 1);
}

TEST_F(GridFrameTest, GridFileThroughTheForm)
{
    const QString path = QDir(editor.dir.path()).filePath(QStringLiteral("setka.txt"));
    form->Tabs()->setCurrentIndex(TFormSetka::kSegmentsTab);
    // Saving writes the cells as typed, without the normalising that a build applies, so the
    // fraction and the letter both reach the file.
    form->SetCells(TFormSetka::kSegmentsTab, kGridTop, L({"300", "12.5", "x"}));
    QString error;
    ASSERT_TRUE(form->SaveGridFile(path, &error));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("TOP=300,12.5,x\r\nLEFT="));
    f.close();

    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // This file has no RIGHT or BOTTOM line. Sides without a line must keep their cells, which the
    // 55 put into the bottom side below makes visible.
    f.write("top=100,200\r\nLEFT=7\r\n");
    f.close();
    form->SetCells(TFormSetka::kPositionsTab, kGridBottom, L({"55"}));
    form->OpenGridFile(path);
    for (int tab : {TFormSetka::kSegmentsTab, TFormSetka::kPositionsTab}) {
        EXPECT_EQ(form->Cells(tab, kGridTop), L({"100", "200"}));
        EXPECT_EQ(form->Cells(tab, kGridLeft), L({"7"}));
    }
    EXPECT_EQ(form->Cells(TFormSetka::kPositionsTab, kGridBottom), L({"55"}));
    // A file that cannot be read changes nothing.
    form->OpenGridFile(QDir(editor.dir.path()).filePath(QStringLiteral("нет.txt")));
    EXPECT_EQ(form->Cells(TFormSetka::kSegmentsTab, kGridTop), L({"100", "200"}));
}

TEST_F(GridFrameTest, ShowCommandsSwitchBothLayersAndDeleteEmpties)
{
    QAction* up = editor.Actions().Action(ACT_CELL_SHOW_UP);
    ASSERT_TRUE(up && up->isChecked());
    EXPECT_EQ(editor.Actions().Action(ACT_CELL_SHOW_DOWN)->text(),
              QStringLiteral("Сетка  снизу"));
    // The text layer is switched on beforehand so that hiding it is a real change. One command
    // then hides the lines and the texts together, and a second run brings them back.
    editor.Layer(QStringLiteral("dist_top@kvz"))->SetVisible(true);
    editor.Actions().Execute(ACT_CELL_SHOW_UP);
    EXPECT_FALSE(up->isChecked());
    EXPECT_FALSE(editor.Layer(QStringLiteral("grid_top@kvz"))->Visible());
    EXPECT_FALSE(editor.Layer(QStringLiteral("dist_top@kvz"))->Visible());
    editor.Actions().Execute(ACT_CELL_SHOW_UP);
    EXPECT_TRUE(editor.Layer(QStringLiteral("dist_top@kvz"))->Visible());

    // A top and a left side are both needed, because without a width and a height the check would
    // stop the build and leave nothing to delete.
    form->SetCells(TFormSetka::kSegmentsTab, kGridTop, L({"100"}));
    form->SetCells(TFormSetka::kSegmentsTab, kGridLeft, L({"100"}));
    form->Tabs()->setCurrentIndex(TFormSetka::kSegmentsTab);
    form->BCreateClick();
    ASSERT_GT(Records(QStringLiteral("grid_top")), 0);
    {
        // This recorder answers the question with cancel. Its own block ends it before the
        // recorder that answers yes is created.
        PrintMessageRecorder cancel(common::mrCancel);
        commands->ACT_CELL_DELExecute();
        EXPECT_EQ(cancel.texts, QStringList{QStringLiteral("Удалить сетку?")});
    }
    EXPECT_GT(Records(QStringLiteral("grid_top")), 0);
    PrintMessageRecorder yes(common::mrYes);
    commands->ACT_CELL_DELExecute();
    for (int side = 0; side < kGridSideCount; ++side) {
        EXPECT_EQ(Records(GridLineDataset(side)), 0);
        EXPECT_EQ(Records(GridTextDataset(side)), 0);
    }
    // Deleting the grid removes the records but keeps the datasets themselves.
    EXPECT_TRUE(editor.Dataset(QStringLiteral("grid_top")));
}

TEST_F(GridFrameTest, TheKeypadDecimalTypesAPoint)
{
    // The edit has no parent, so the replacement has to work for a line edit outside the grid
    // form. The two events differ in the keypad modifier alone: the first comma becomes a point
    // and the second stays a comma.
    QLineEdit edit;
    edit.show();
    edit.setFocus();
    QKeyEvent comma(QEvent::KeyPress, Qt::Key_Comma, Qt::KeypadModifier, QStringLiteral(","));
    QApplication::sendEvent(&edit, &comma);
    QKeyEvent plain(QEvent::KeyPress, Qt::Key_Comma, Qt::NoModifier, QStringLiteral(","));
    QApplication::sendEvent(&edit, &plain);
    EXPECT_EQ(edit.text(), QStringLiteral(".,"));
}

} // namespace
} // namespace kvz::test
