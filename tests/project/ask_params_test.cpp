// The typed-input panel: which rows it shows, its checks in order, what Enter stores and
// which builder it runs.

#include "tests/project/tool_fixture.h"
#include "tests/support/qt_printers.h"

#include "common/balloon.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace project;
using kvz::test::ToolTest;

namespace {

// Runs the panel without a modal loop, which would block the test. The tools call the runner in
// place of the dialog, and the runner fills the edits and presses the buttons by direct calls.
class AskParamsTest : public ToolTest {
protected:
    // The panel as the key "x" opens it: the runner types into it and presses a button.
    void Answer(std::function<void(TFormAskParams&)> fill)
    {
        // Cleared with each new answer, so that it speaks only of the keys pressed afterwards.
        ran = false;
        // The runner is kept and called later, so it holds its own copy of the fill function.
        tools.SetDialogRunner([this, fill](QDialog& dialog) {
            ran = true;
            // The cast isn't checked at run time, so an answer suits only keys that open this
            // panel and no other dialog.
            auto& panel = static_cast<TFormAskParams&>(dialog);
            // Called by hand, as the runner never shows the dialog; it sets the rows for the
            // current tool before they are filled.
            panel.FormShow();
            fill(panel);
            return 0;
        });
    }
    QString Balloon() const
    {
        // No balloon on the screen gives null, and so an empty text.
        const common::TBalloon* b = common::BalloonControl().Balloon();
        return b ? b->TextLabel()->text() : QString();
    }
    void TearDown() override
    {
        // The balloon control is shared by all tests, so a balloon left up would be read by the
        // next one.
        common::BalloonControl().HideBalloon();
        ToolTest::TearDown();
    }
    bool ran = false;
};

} // namespace

TEST_F(AskParamsTest, TheKeyOpensThePanelOnlyOnceTheFirstPointIsIn)
{
    tools.ArmTool(ToolCode{911});
    Answer([](TFormAskParams&) {});
    Key(Qt::Key_X, QStringLiteral("x"));
    EXPECT_FALSE(ran) << "no vertex yet";
    // The track point is the only thing changed between the refused key and the accepted one.
    State().TrackPoints.Add({1, 1});
    // The Russian letter on the same key has to work too, so that the user needn't switch the
    // layout.
    Key(Qt::Key_X, QString::fromUtf8("ч"));
    EXPECT_TRUE(ran);

    // The selection tool takes no typed input.
    tools.ResetTool();
    // Reset by hand, since the answer from above stays in place and isn't set again.
    ran = false;
    Key(Qt::Key_X, QStringLiteral("X"));
    EXPECT_FALSE(ran);
}

TEST_F(AskParamsTest, RowsShownByTheEnabledEdits)
{
    TFormAskParams& p = Panel();
    tools.ArmTool(ToolCode{916});
    p.ToolMode = ToolCode{916};
    p.FormShow();
    EXPECT_FALSE(p.Panel1->isVisibleTo(&p));
    EXPECT_FALSE(p.Panel2->isVisibleTo(&p));
    EXPECT_TRUE(p.Panel5->isVisibleTo(&p));
    EXPECT_FALSE(p.Panel6->isVisibleTo(&p));
    // The height with a single row shown, kept for the comparison with three rows below.
    const int small = p.height();

    // The length row stays for the vertex tools, even with its edits closed.
    tools.ArmTool(ToolCode{911});
    // With both edits closed the row would go by the general rule, so its staying shows the
    // exception for this tool.
    p.EditWallLen->setEnabled(false);
    p.EditWallAngle->setEnabled(false);
    p.ToolMode = ToolCode{911};
    p.FormShow();
    EXPECT_TRUE(p.Panel2->isVisibleTo(&p));
    // Only the panel's own mode changes here, without arming the tool: FormShow goes by that
    // field. The edits are still closed, and now the row does go.
    p.ToolMode = ToolCode{913};
    p.FormShow();
    EXPECT_FALSE(p.Panel2->isVisibleTo(&p));

    tools.ArmTool(ToolCode{920});
    // These two edits are opened by hand to add their rows to the one the tool has itself.
    p.EditWallThick->setEnabled(true);
    p.EditSide1->setEnabled(true);
    p.ToolMode = ToolCode{920};
    p.FormShow();
    EXPECT_GT(p.height(), small) << "three rows";
    EXPECT_EQ(p.Label7->text(), QStringLiteral("  Enter - строить, Esc - отмена"));
    EXPECT_EQ(p.BSave->text(), QStringLiteral("Ок"));
    EXPECT_EQ(p.BCancel->text(), QStringLiteral("Отмена"));
    p.show();
    p.grab().save(kvz::test::outputPath(QStringLiteral("project_ask_params.png")));
    p.hide();
}

TEST_F(AskParamsTest, ChecksInTheirOrderWithTheirTexts)
{
    // One input and its outcome. The edits are named by pointers to members, so the table can be
    // written without a panel.
    struct Case {
        int tool;
        std::vector<std::pair<QLineEdit * TFormAskParams::*, const char*>> texts;
        QLineEdit* TFormAskParams::*failing; // null: passes
        const char* message;
    };
    using P = TFormAskParams;
    // Several cases hold two wrong edits, to pin down which is reported. In the first the
    // thickness is empty and the length is "x": the thickness is named. With "." for the length
    // and an empty angle, the length is named, since it is checked before the angle.
    const Case cases[] = {
        {11,
         {{&P::EditWallThick, ""}, {&P::EditWallLen, "x"}},
         &P::EditWallThick,
         "Не введено значение."},
        {11,
         {{&P::EditWallThick, "-"}, {&P::EditWallLen, "3"}, {&P::EditWallAngle, "0"}},
         &P::EditWallThick,
         "Неправильно введено значение."},
        {11,
         {{&P::EditWallThick, "0"}, {&P::EditWallLen, "3"}, {&P::EditWallAngle, "0"}},
         &P::EditWallThick,
         "Значение должно быть больше нуля."},
        // A wall 0 long passes; the side edit of a wall wants a distance.
        {11,
         {{&P::EditWallThick, "20"}, {&P::EditWallLen, "0"}, {&P::EditWallAngle, "-45"}},
         nullptr,
         ""},
        {55, {{&P::EditWallLen, "0"}}, &P::EditWallLen, "Неправильно введено значение."},
        {11,
         {{&P::EditWallThick, "20"}, {&P::EditWallLen, "3"}, {&P::EditWallAngle, ""}},
         &P::EditWallAngle,
         "Не введено значение."},
        {11,
         {{&P::EditWallThick, "20"}, {&P::EditWallLen, "."}, {&P::EditWallAngle, ""}},
         &P::EditWallLen,
         "Неправильно введено значение."},
        // Sides may be negative but not 0.
        {13, {{&P::EditWallThick, "20"}, {&P::EditSide1, "-4"}, {&P::EditSide2, "3"}}, nullptr, ""},
        {13,
         {{&P::EditWallThick, "20"}, {&P::EditSide1, "4"}, {&P::EditSide2, "0"}},
         &P::EditSide2,
         "Значение не должно быть = нулю."},
        {31,
         {{&P::EditThick1, "20"}, {&P::EditThick2, "0"}, {&P::EditWallLen, ""}},
         &P::EditThick2,
         "Значение должно быть больше нуля."},
        {916,
         {{&P::EditRectHeight, "2"}, {&P::EditRectWidth, "0"}},
         &P::EditRectWidth,
         "Значение не должно быть = нулю."},
        {920,
         {{&P::EditCircleHeight, "-1"}},
         &P::EditCircleHeight,
         "Значение должно быть больше нуля."},
    };
    TFormAskParams& p = Panel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        tools.ArmTool(ToolCode{c.tool});
        if (c.tool == 11 || c.tool == 13 || c.tool == 31 || c.tool == 55)
            tools.CheckToolAction(); // the wall tools open their edits there
        // Filled after arming, because arming writes the tool's stored width into the thickness
        // edit and would overwrite a text set earlier.
        for (const auto& [edit, text] : c.texts)
            (p.*edit)->setText(QString::fromUtf8(text));
        const auto failure = ValidateAskParams(p, ToolCode{c.tool});
        if (!c.failing) {
            // The message is read only when the check fails, so an empty result is never looked
            // into.
            EXPECT_FALSE(failure.has_value()) << failure->message.toStdString();
            continue;
        }
        // Has to stop the test, as the next lines read the result.
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->edit, p.*c.failing);
        EXPECT_EQ(failure->message, QString::fromUtf8(c.message));
    }
}

TEST_F(AskParamsTest, AFailingEnterShowsTheBalloonAtTheEditAndKeepsThePanelOpen)
{
    tools.ArmTool(ToolCode{916});
    // Only one of the two sides is filled; the empty width is what the message is about.
    Panel().EditRectHeight->setText(QStringLiteral("2"));
    // Shown for real, so that still being visible after the click means something.
    Panel().show();
    Panel().BSaveClick();
    EXPECT_EQ(Balloon(), QStringLiteral("Не введено значение."));
    EXPECT_TRUE(Panel().isVisible());
    EXPECT_TRUE(drawing.calls.empty()) << "no builder";
    Panel().hide();
}

TEST_F(AskParamsTest, TypingACommaGivesAPoint)
{
    tools.ArmTool(ToolCode{916});
    Panel().show();
    Panel().EditRectHeight->setFocus();
    // Sends key events one by one, as typing does; setText would put the text in without them.
    QTest::keyClicks(Panel().EditRectHeight, QStringLiteral("1,5"));
    EXPECT_EQ(Panel().EditRectHeight->text(), QStringLiteral("1.5"));
    Panel().hide();
}

TEST_F(AskParamsTest, EnterStoresTheWidthOfTheToolAndRunsItsBuilder)
{
    // A door: only the width, kept for the next click.
    tools.ArmTool(ToolCode{301});
    // Cleared to show that a door, unlike the vertex tool above, doesn't wait for a point before
    // it takes the key.
    State().ToolArmed = false;
    Answer([](TFormAskParams& p) {
        p.EditWallThick->setText(QStringLiteral("90"));
        p.BSaveClick();
    });
    Key(Qt::Key_X, QStringLiteral("x"));
    EXPECT_TRUE(ran) << "doors take typed input at any time";
    EXPECT_EQ(State().DoorWidth, 90);
    EXPECT_EQ(State().ToolMode, ToolCode{301});

    // Stairs: every stairs tool keeps the width it builds with.
    tools.ArmTool(ToolCode{601});
    Panel().EditWallThick->setText(QStringLiteral("120"));
    Panel().EditWallLen->setText(QStringLiteral("3"));
    Panel().EditWallAngle->setText(QStringLiteral("0"));
    EXPECT_TRUE(tools.AskParamsSave());
    EXPECT_EQ(State().StairsWidth, 120);
    // Another stairs tool with another width: 120 gives way to 80, so both tools write the same
    // field.
    tools.ArmTool(ToolCode{602});
    Panel().EditWallThick->setText(QStringLiteral("80"));
    Panel().EditWallLen->setText(QStringLiteral("3"));
    Panel().EditWallAngle->setText(QStringLiteral("0"));
    tools.AskParamsSave();
    EXPECT_EQ(State().StairsWidth, 80);

    // A rectangle: the drawing tool's builder, once the first corner is in.
    tools.ArmTool(ToolCode{916});
    // Stands for the first corner, which the user would have clicked.
    State().ShapeStartPoint = {1, 1};
    Answer([](TFormAskParams& p) {
        p.EditRectHeight->setText(QStringLiteral("2"));
        // A negative side is allowed, only 0 is refused, so this input reaches the builder.
        p.EditRectWidth->setText(QStringLiteral("-3"));
        p.BSaveClick();
    });
    Key(Qt::Key_X, QStringLiteral("x"));
    EXPECT_EQ(drawing.calls, (std::vector<std::string>{"CreateRectFromParams"}));
}

TEST_F(AskParamsTest, EveryToolKeepsTheSizeItsBoxShows)
{
    // The box shows a size at every start exactly for the tools whose Enter stores it.
    const struct {
        int tool;
        // The field of the state that keeps the tool's size. Several tools may share one, as the
        // wall tools share the thickness.
        double MainState::*size;
    } cases[] = {
        {11, &MainState::WallThickness}, {13, &MainState::WallThickness},
        {21, &MainState::WallThickness}, {22, &MainState::WallThickness},
        {51, &MainState::WallThickness}, {201, &MainState::WindowWidth},
        {301, &MainState::DoorWidth},    {401, &MainState::OpeningWidth},
        {601, &MainState::StairsWidth},  {602, &MainState::StairsWidth},
        {603, &MainState::StairsWidth},
    };
    TFormAskParams& p = Panel();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        // A start value that differs from the 37 typed later, so that neither showing nor storing
        // can pass by chance.
        State().*c.size = 10;
        tools.ArmTool(ToolCode{c.tool});
        EXPECT_TRUE(p.EditWallThick->isEnabled());
        EXPECT_EQ(p.EditWallThick->text(), QStringLiteral("10"));
        p.EditWallThick->setText(QStringLiteral("37"));
        // 3 passes the checks for a length, an angle and a side alike, so one loop serves every
        // tool, whichever of these edits it reads.
        for (QLineEdit* e : {p.EditWallLen, p.EditWallAngle, p.EditSide1, p.EditSide2})
            e->setText(QStringLiteral("3"));
        EXPECT_TRUE(tools.AskParamsSave());
        EXPECT_EQ(State().*c.size, 37);
        // Arming fills the box from the state again, so the text below comes from the stored size.
        tools.ArmTool(ToolCode{c.tool});
        EXPECT_EQ(p.EditWallThick->text(), QStringLiteral("37")) << "the next start shows it";
    }
    // The two-thickness wall and the side edit keep the box closed.
    for (int tool : {31, 55}) {
        SCOPED_TRACE(tool);
        tools.ArmTool(ToolCode{tool});
        EXPECT_FALSE(p.EditWallThick->isEnabled());
    }
}

TEST_F(AskParamsTest, AWallToolIsArmedAgainThroughItsHandler)
{
    int armed = 0;
    std::vector<std::string> built;
    // Stands in for the wall tool's controller: one function counts the armings, the other records
    // what the panel held when the builder ran.
    editor.Tools().Register(
        ToolCode{11},
        {.arm =
             [&] {
                 ++armed;
                 // The handler does the arming itself; a handler that only counted would leave the
                 // tool unarmed after Enter.
                 tools.ArmTool(ToolCode{11});
             },
         .typed =
             [&](TFormAskParams& p) { built.push_back(p.EditWallLen->text().toStdString()); }});
    // Arms the tool directly, past the handler, so the count is still 0 when Enter comes.
    tools.ArmTool(ToolCode{11});
    tools.CheckToolAction();
    // A size other than the 38 typed below, so that the stored value is seen to change.
    State().WallThickness = 20;
    Panel().EditWallThick->setText(QStringLiteral("38"));
    Panel().EditWallLen->setText(QStringLiteral("4.5"));
    Panel().EditWallAngle->setText(QStringLiteral("90"));
    EXPECT_TRUE(tools.AskParamsSave());
    EXPECT_EQ(built, (std::vector<std::string>{"4.5"}));
    EXPECT_EQ(State().WallThickness, 38);
    // The single call comes from Enter, which arms the tool again through its registered handler
    // once per save.
    EXPECT_EQ(armed, 1);
    EXPECT_EQ(State().ToolMode, ToolCode{11});
    EXPECT_EQ(Panel().EditWallThick->text(), QStringLiteral("38")) << "the tool shows its new size";
    EXPECT_TRUE(State().ToolArmed);
}
