// Editing the wording of a plan text.

#include "annotation/text_edit_dialog.h"
#include "engine/geometry_group.h"
#include "engine/geometry_text.h"
#include "project/action_names.h"
#include "tests/annotation/operation_fixture.h"
#include "tests/support/modal_answer.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>

using namespace project::action_names;

namespace annotation::test {
namespace {

// Runs the text edit command end to end: a test stores a text, selects it, arms an answer for the
// modal editor, runs the command, then reads back the stored wording, the step count and the calls
// made to the room formula. The answer has to be armed before the command runs, because the
// command opens the editor itself. The stub service keeps each call as "dataset|old|new", and the
// fixture installs it for one test at a time. The last test works on the dialog alone, without a
// command.
class RecordingRooms : public project::NoRoomServices {
public:
    void SyncRoomFormulaAfterTextEdit(const QString& dataset, const engine::Geometry&,
                                      const QString& oldText, const QString& newText) override
    {
        calls << dataset + QLatin1Char('|') + oldText + QLatin1Char('|') + newText;
    }
    QStringList calls;
};

class TextEditTest : public OperationTest {
protected:
    void SetUp() override
    {
        OperationTest::SetUp();
        // The editor is handed a pointer to a member of this fixture, so TearDown takes it out
        // again before the member is destroyed.
        editor->services().Install(&rooms);
        // The field is static and would otherwise still hold the text seen by the previous test.
        shown.clear();
    }
    void TearDown() override
    {
        // Dropped first, so that no armed answer outlives the editor it was meant for.
        answer_.reset();
        editor->services().Install(static_cast<project::RoomServices*>(nullptr));
        OperationTest::TearDown();
    }
    // Works on the wording editor once it is shown, then presses "Ок" or "Отмена"; the test
    // fails when it is not shown.
    void WhenEditor(std::function<void(TFormTextEdit&)> work, bool ok = true)
    {
        // The lambda runs later, inside the command, when WhenEditor has already returned; that is
        // why it copies work and ok.
        answer_ = std::make_unique<kvz::test::ModalAnswer>([work, ok](QWidget* w) {
            auto* form = qobject_cast<TFormTextEdit*>(w);
            ASSERT_NE(form, nullptr);
            // Read before work touches the field, so this is the wording the editor opened with.
            shown = form->RichEdit1->toPlainText();
            if (work)
                work(*form);
            (ok ? form->BOK : form->BCancel)->click();
        });
    }
    std::unique_ptr<kvz::test::ModalAnswer> answer_;
    // Position and angle are set to distinct values so that a test can tell whether an edit kept
    // them.
    static engine::GeoText Text(const char* words)
    {
        engine::GeoText t;
        t.AddPart({.Text = QString::fromUtf8(words), .X = 2, .Y = 3, .Angle = 30});
        return t;
    }
    QString Wording(qint64 id)
    {
        // The geometry is fetched anew on each call, so the result is what is stored now. The cast
        // is unchecked: the id must belong to a text.
        engine::GeometryPtr g = GeometryOf("object_1", id);
        return static_cast<engine::GeoText&>(*g).Parts().back().Text;
    }

    RecordingRooms rooms;
    // Static, so the lambda in WhenEditor can write it without capturing the fixture.
    static inline QString shown;
};

TEST_F(TextEditTest, EditsTheWordingInOneStepAndTellsTheRoomFormula)
{
    // The trailing line break is dropped on opening, and a plain OK stores "12.50" without it,
    // which still counts as one step.
    const qint64 t = Add("object_1", Text("12.50\r\n"));
    Select("object_1", {t});
    WhenEditor(nullptr);
    const int steps = History()->Count();
    Run(ACT_TEXT_EDIT);
    EXPECT_EQ(shown, QStringLiteral("12.50"));
    EXPECT_EQ(Wording(t), QStringLiteral("12.50"));
    EXPECT_EQ(History()->Count(), steps + 1);

    // Outer blank lines are trimmed and the inner break is stored as CR LF: "\n3.60\nм\n\n"
    // becomes "3.60\r\nм".
    WhenEditor(
        [](TFormTextEdit& f) { f.RichEdit1->setPlainText(QStringLiteral("\n3.60\nм\n\n")); });
    Run(ACT_TEXT_EDIT);
    EXPECT_EQ(Wording(t), QStringLiteral("3.60\r\nм"));
    engine::GeometryPtr g = GeometryOf("object_1", t);
    const engine::TextPart part = static_cast<engine::GeoText&>(*g).Parts().front();
    EXPECT_EQ(part.X, 2.0);
    EXPECT_EQ(part.Angle, 30.0);
    // One call for each OK. The first reports "12.50" as the old text too, already without its
    // line break.
    EXPECT_EQ(rooms.calls, QStringList({QStringLiteral("object_1|12.50|12.50"),
                                        QString::fromUtf8("object_1|12.50|3.60\r\nм")}));

    // Cancel: nothing changes and no step is recorded.
    const int before = History()->Count();
    WhenEditor([](TFormTextEdit& f) { f.RichEdit1->setPlainText(QStringLiteral("x")); }, false);
    Run(ACT_TEXT_EDIT);
    EXPECT_EQ(Wording(t), QStringLiteral("3.60\r\nм"));
    EXPECT_EQ(History()->Count(), before);
}

TEST_F(TextEditTest, GroupsLabelsAndOtherShapes)
{
    engine::GeoCompound group;
    group.AddGeometry(engine::GeoLine(Pts({{0, 0}, {1, 1}})));
    group.AddGeometry(Text("A"));
    group.AddGeometry(Text("B"));
    const qint64 g = Add("object_1", group);
    const qint64 label = Add("object_1", Text("Метка"), {{"type_", "label"}});
    const qint64 line = Add("object_1", engine::GeoLine(Pts({{0, 0}, {1, 1}})));
    const qint64 other = Add("object_1", Text("C"));

    // Members count from 1 and the line is the first, so the editor opens on member 2, the first
    // text; "B" has to stay as it was.
    Select("object_1", {g});
    WhenEditor([](TFormTextEdit& f) { f.RichEdit1->setPlainText(QStringLiteral("A2")); });
    Run(ACT_TEXT_EDIT);
    EXPECT_EQ(shown, QStringLiteral("A"));
    engine::GeometryPtr stored = GeometryOf("object_1", g);
    ASSERT_EQ(stored->GeometryType(), engine::kGeoCompound);
    const auto& members = static_cast<engine::GeoCompound&>(*stored);
    EXPECT_EQ(static_cast<const engine::GeoText*>(members.Member(2))->Parts().front().Text,
              QStringLiteral("A2"));
    EXPECT_EQ(static_cast<const engine::GeoText*>(members.Member(3))->Parts().front().Text,
              QStringLiteral("B"));
    EXPECT_TRUE(rooms.calls.isEmpty()); // a text inside a group never reaches the formula

    struct Case {
        std::initializer_list<qint64> ids;
        QStringList refusals;
    };
    // A label is refused although it is a text, and a line alone is refused too. A line selected
    // together with a text gives no message at all.
    const Case cases[] = {
        {{label}, {Refusal("Функция для метки не применима.")}},
        {{line}, {Refusal("Функция для данного объекта не применима.")}},
        {{line, other}, {}},
    };
    for (const Case& c : cases) {
        // Refusals pile up in the editor, so each row starts from an empty list.
        editor->refusals.clear();
        Select("object_1", c.ids);
        Run(ACT_TEXT_EDIT);
        EXPECT_EQ(editor->refusals, c.refusals);
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(TextEditTest, SymbolButtonsAndTheKeypadDecimalKey)
{
    TFormTextEdit form;
    form.SetWording(QStringLiteral("12 м2\r\nвторая"));
    form.show();
    EXPECT_EQ(form.RichEdit1->textCursor().position(), 5); // end of the first line
    QTextCursor c = form.RichEdit1->textCursor();
    // Positions 3 to 4 select the "м" of "12 м2".
    c.setPosition(3);
    c.setPosition(4, QTextCursor::KeepAnchor);
    form.RichEdit1->setTextCursor(c);
    form.BInfoSymb9->click(); // the degree sign replaces the selection
    EXPECT_EQ(form.Wording(), QString::fromUtf8("12 °2\r\nвторая"));
    EXPECT_EQ(form.BInfoSymb9->toolTip(), U("Вставить спец.символ"));

    form.SetWording(QStringLiteral("3"));
    form.RichEdit1->moveCursor(QTextCursor::End);
    // The same key gives a point from the keypad and a comma from the main block, so "3" grows to
    // "3." and then to "3.,".
    QKeyEvent keypad(QEvent::KeyPress, Qt::Key_Comma, Qt::KeypadModifier, QStringLiteral(","));
    QApplication::sendEvent(form.RichEdit1, &keypad);
    QKeyEvent mainComma(QEvent::KeyPress, Qt::Key_Comma, Qt::NoModifier, QStringLiteral(","));
    QApplication::sendEvent(form.RichEdit1, &mainComma);
    EXPECT_EQ(form.Wording(), QStringLiteral("3.,"));
}

} // namespace
} // namespace annotation::test
