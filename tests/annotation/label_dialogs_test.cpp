/*
 * Drives the label dialogs through the same widgets a user touches and checks what ends up in the
 * stored label rows and their geometry. Where the tools open a dialog themselves, a test first
 * puts a lambda into tools->RunDialog; the tools hand it the dialog, and its return value stands
 * in for the dialog's result, so no modal loop waits for input. That hook is shared state on
 * tools, so it has to be set before the opening call and replaced before anything it captured goes
 * out of scope. Afterwards the rows are read back by kind: "text" for the label itself, "line" for
 * its leader.
 */
#include "annotation/label_dialogs.h"
#include "annotation/label_rules.h"
#include "engine/geometry_group.h"
#include "engine/geometry_text.h"
#include "engine/selection.h"
#include "tests/annotation/annotation_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>
#include <QTreeWidget>

using namespace annotation;
using namespace annotation::label_test;

namespace {

// Gives each test one room to label. The expected numbers below come from that room: its area
// prints as 13.2 and its middle lies at x = 2.1.
class LabelDialogsTest : public LabelToolsTest {
protected:
    void SetUp() override
    {
        LabelToolsTest::SetUp();
        roomQmId = AddRoom();
    }

    // Takes field2 of the first text row, so it identifies a label reliably while one label
    // exists. With no label it returns an empty string instead of failing.
    QString LabelId()
    {
        engine::RecordsetPtr rs = LabelRows(QStringLiteral("text"));
        return rs->MoveFirst() ? rs->GetFieldValueText(QStringLiteral("field2")) : QString();
    }

    // Filters by kind as well as by id, so a row of another kind with the same field2 cannot be
    // picked. A missing row is reported but does not stop the test: the recordset comes back
    // anyway.
    engine::RecordsetPtr TextRow(const QString& id)
    {
        engine::RecordsetPtr rs =
            Rows("object_1", engine::FilterAnd({engine::FieldEquals("field2", id),
                                                engine::FieldEquals("field3", "text")}));
        EXPECT_TRUE(rs->MoveFirst());
        return rs;
    }

    // Opens the editor on the label, lets the step change it, and presses "Oк".
    void Edit(const QString& id, const std::function<void(TFormLabelEdit&)>& step)
    {
        tools->RunDialog = [&](QDialog& d) {
            // The cast is to a reference, so a dialog of another class throws here instead of
            // being edited by mistake.
            auto& form = dynamic_cast<TFormLabelEdit&>(d);
            step(form);
            form.BSave->click();
            return form.result();
        };
        tools->OpenLabelEditor(QStringLiteral("room_"), id);
        // The hook holds step and id's surroundings by reference; cleared here, it cannot be
        // called after this function has returned.
        tools->RunDialog = nullptr;
    }

    qint64 roomQmId = 0;
};

// Two passes through the editor: the first changes texts, leader, anchor and layout, the second
// proves the saved state is loaded again and then takes the leader away.
TEST_F(LabelDialogsTest, EditorLoadsAndSavesTheLabel)
{
    tools->CreateLabel(*Record("room_1", roomQmId), QStringLiteral("room_1"), QString(), QString(),
                       false, true, nullptr, false, false, QString());
    const QString id = LabelId();
    Edit(id, [](TFormLabelEdit& f) {
        EXPECT_EQ(f.ELabelName->text(), U("Метка"));
        EXPECT_EQ(f.EUp->text(), U("{Квартира}-{№ комнаты}"));
        EXPECT_TRUE(f.CheckBoxMiddle->isChecked());
        EXPECT_TRUE(f.CheckBoxNear->isChecked());
        // The label was created with false as the fifth CreateLabel argument, the one that asks
        // for a leader, so neither leader button may be down.
        EXPECT_FALSE(f.SBLine->isChecked() || f.SBArrow->isChecked());
        EXPECT_TRUE(f.RadioButtonDraw1->isChecked());
        f.ELabelName->setText(U("Номер"));
        f.EDown->setText(U("S={Площадь}"));
        f.SBLine->setChecked(true);
        f.SBArrow->setChecked(true); // one group: the line goes up
        EXPECT_FALSE(f.SBLine->isChecked());
        f.CheckBoxCenter->setChecked(true);
        // The anchor boxes exclude each other as well, so the stored anchor is a single value.
        EXPECT_FALSE(f.CheckBoxNear->isChecked());
        f.RadioButtonDraw2->setChecked(true);
    });
    engine::RecordsetPtr row = TextRow(id);
    EXPECT_EQ(row->GetFieldValueText(QStringLiteral("field4")), U("Номер"));
    EXPECT_EQ(row->GetFieldValueText(QStringLiteral("field6")), U("S={Площадь}"));
    const LabelPlacement pl =
        LabelPlacement::Parse(row->GetFieldValueText(QStringLiteral("field9")));
    // The placement text repeats the widgets: "1" for a leader being there, "142" for the arrow,
    // anchor "1" from CheckBoxCenter, layout "2" from RadioButtonDraw2.
    EXPECT_EQ(pl.Item(1), QStringLiteral("1"));
    EXPECT_EQ(pl.Item(2), QStringLiteral("142"));
    EXPECT_EQ(pl.Anchor(), QStringLiteral("1"));
    EXPECT_EQ(pl.Layout(), QStringLiteral("2"));
    // Side by side, and an arrow leader to the room's middle.
    const engine::GeometryPtr g = row->GetGeometry();
    const auto& label = static_cast<const engine::GeoCompound&>(*g);
    // Member 1 is the upper text and member 2 the lower one. The small tolerance lets their edges
    // touch.
    EXPECT_GT(label.Member(2)->Bounds().Left, label.Member(1)->Bounds().Right - 1e-9);
    // The row keeps the template S={Площадь}, while the drawn text holds the expanded value.
    // Member counts from 1, but Parts() is indexed from 0.
    EXPECT_EQ(static_cast<const engine::GeoText*>(
                  static_cast<const engine::GeoCompound*>(label.Member(2))->Member(1))
                  ->Parts()[0]
                  .Text,
              QStringLiteral("S=13.2"));
    engine::RecordsetPtr lines = LabelRows(QStringLiteral("line"));
    ASSERT_EQ(lines->RecordCount(), 1);
    lines->MoveFirst();
    const engine::GeometryPtr leader = lines->GetGeometry();
    EXPECT_EQ(leader->GetStyle()->LineStyle, kLeaderArrow);
    EXPECT_NEAR(static_cast<const engine::GeoLine&>(*leader).GetPart(1).Item(2).X, 2.1, 1e-9);
    // The separator keeps its own style.
    EXPECT_NE(label.Member(3)->GetStyle()->LineStyle, kLeaderArrow);

    // The leader switched off goes away; layout 3 turns the label.
    Edit(id, [](TFormLabelEdit& f) {
        EXPECT_TRUE(f.SBArrow->isChecked());
        EXPECT_TRUE(f.RadioButtonDraw2->isChecked());
        f.SBArrow->setChecked(false);
        f.RadioButtonDraw3->setChecked(true);
    });
    // Switching the leader off removes its row; it is not kept as a hidden line.
    EXPECT_EQ(LabelRows(QStringLiteral("line"))->RecordCount(), 0);
    const engine::Rect turned = TextRow(id)->GetGeometry()->Bounds();
    EXPECT_GT(turned.Height(), turned.Width());
}

TEST_F(LabelDialogsTest, ADoubleClickOnATemplateOpensItsBuilder)
{
    tools->CreateLabel(*Record("room_1", roomQmId), QStringLiteral("room_1"), QString(), QString(),
                       false, true, nullptr, false, false, QString());
    // Built directly and not through OpenLabelEditor, so the hook set below receives just the
    // template builders.
    TFormLabelEdit form(*tools, editor->MainWindow());
    form.LoadLabel(QStringLiteral("room_"), LabelId());
    form.show();
    QStringList opened;
    tools->RunDialog = [&](QDialog& d) {
        auto& builder = dynamic_cast<TFormQueryBuild&>(d);
        opened << builder.EBody->toPlainText();
        // Changing the text and returning Accepted shows both directions: the builder starts with
        // the clicked edit's template, and its result goes back into that same edit.
        builder.EBody->setPlainText(builder.EBody->toPlainText() + U(" м2"));
        return int(QDialog::Accepted);
    };
    QTest::mouseDClick(form.EUp, Qt::LeftButton);
    QTest::mouseDClick(form.EDown, Qt::LeftButton);
    tools->RunDialog = nullptr;
    EXPECT_EQ(opened, QStringList({U("{Квартира}-{№ комнаты}"), U("{Площадь}")}));
    EXPECT_EQ(form.EUp->text(), U("{Квартира}-{№ комнаты} м2"));
    EXPECT_EQ(form.EDown->text(), U("{Площадь} м2"));
    // A double click on the name opens nothing.
    QTest::mouseDClick(form.ELabelName, Qt::LeftButton);
    EXPECT_EQ(opened.size(), 2);
}

TEST_F(LabelDialogsTest, CancelledEditorDropsItsStyles)
{
    tools->CreateLabel(*Record("room_1", roomQmId), QStringLiteral("room_1"), QString(), QString(),
                       false, true, nullptr, false, false, QString());
    const QString before = TextRow(LabelId())->GetFieldValueText(QStringLiteral("field9"));
    tools->RunDialog = [this](QDialog& d) {
        // A font was chosen, then the dialog cancelled.
        tools->LabelTextOverride = true;
        auto& form = dynamic_cast<TFormLabelEdit&>(d);
        form.BCancel->click();
        return form.result();
    };
    tools->OpenLabelEditor(QStringLiteral("room_"), LabelId());
    // The flag lives on tools and outlasts the dialog; left set, it would carry a cancelled font
    // choice into later work.
    EXPECT_FALSE(tools->LabelTextOverride);
    EXPECT_EQ(TextRow(LabelId())->GetFieldValueText(QStringLiteral("field9")), before);
}

TEST_F(LabelDialogsTest, TemplateBuilderInsertsFieldsAndDropsAt)
{
    TFormQueryBuild builder;
    builder.ComboBoxColumns->addItems(LabelPlaceholderNames(QStringLiteral("room_")));
    // Inserted at index 0 after the names were added, so the prompt sits on top and the fields
    // move down by one.
    builder.ComboBoxColumns->insertItem(0, U("Выбрать поле..."));
    builder.EBody->setPlainText(QStringLiteral("S="));
    // setPlainText leaves the cursor at the start, so without this move the field would land in
    // front of "S=".
    builder.EBody->moveCursor(QTextCursor::End);
    builder.ComboBoxColumnsCloseUp(builder.ComboBoxColumns->findText(U("Площадь")));
    // The list returns to the prompt after each insertion, which lets the same field be chosen
    // twice in a row.
    EXPECT_EQ(builder.ComboBoxColumns->currentIndex(), 0);
    // Closing the list on the prompt inserts nothing.
    builder.ComboBoxColumnsCloseUp(0);
    // "@" separates the upper and lower templates in the labels list, so the builder removes it
    // from a single template. The line break stays in the body and is dropped from Template().
    builder.EBody->textCursor().insertText(QStringLiteral("@м2\n"));
    EXPECT_EQ(builder.EBody->toPlainText(), U("S={Площадь}м2\n"));
    EXPECT_EQ(builder.Template(), U("S={Площадь}м2"));
}

TEST_F(LabelDialogsTest, LabelsListAddsListsSelectsAndDeletes)
{
    engine::RecordsetPtr room = Record("room_1", roomQmId);
    tools->RunDialog = [&](QDialog& d) {
        auto& form = dynamic_cast<TFormLabels&>(d);
        QTreeWidget* list = form.ListViewLabels;
        EXPECT_EQ(list->topLevelItemCount(), 0);
        // Deleting all with nothing in the list has to pass without effect.
        form.BDeleteAllLabel->click();
        form.BAddLabel->click();
        form.BAddLabel->click();
        EXPECT_EQ(list->topLevelItemCount(), 2);
        // Column 1 must tell apart two labels that are otherwise alike.
        EXPECT_NE(list->topLevelItem(0)->text(1), list->topLevelItem(1)->text(1));
        EXPECT_EQ(list->topLevelItem(0)->text(2), U("метка"));
        EXPECT_EQ(list->topLevelItem(0)->text(3), U("{Квартира}-{№ комнаты}@{Площадь}"));
        // The labelled room is what the map shows selected.
        EXPECT_EQ(Map().Selection().Dataset()->Name(), QStringLiteral("room_1"));

        list->topLevelItem(1)->setSelected(true);
        // Selecting a list item moves the map selection from the room to the label's own row in
        // object_1.
        EXPECT_EQ(Map().Selection().Dataset()->Name(), QStringLiteral("object_1"));
        EXPECT_EQ(Map().Selection().Count(), 1);
        form.BDeleteLabel->click();
        EXPECT_EQ(list->topLevelItemCount(), 1);
        // Cancel merely closes the list. Adding and deleting took effect at once, so one of the
        // two labels remains afterwards.
        form.BCancel->click();
        return form.result();
    };
    tools->ShowLabelList(*room, QStringLiteral("room_1"), QStringLiteral("room_"));
    engine::RecordsetPtr left = LabelRows(QStringLiteral("text"));
    ASSERT_EQ(left->RecordCount(), 1);
    left->MoveFirst();
    EXPECT_EQ(left->GetFieldValueText(QStringLiteral("field4")), U("метка"));
    // Both at the room's middle.
    EXPECT_NEAR(left->GetGeometry()->Bounds().CenterPoint().X, 2.1, 1e-9);

    // Deleting a label with a leader takes its line row as well.
    tools->CreateLabel(*room, QStringLiteral("room_1"), QString(), QString(), true, true, nullptr,
                       false, false, QString());
    // Asserted first, because the zero at the end proves a deletion only if a leader row existed.
    ASSERT_EQ(LabelRows(QStringLiteral("line"))->RecordCount(), 1);
    tools->RunDialog = [&](QDialog& d) {
        auto& form = dynamic_cast<TFormLabels&>(d);
        // The remaining label and the new one; the leader's row gets no list item of its own.
        EXPECT_EQ(form.ListViewLabels->topLevelItemCount(), 2);
        form.BDeleteAllLabel->click();
        EXPECT_EQ(form.ListViewLabels->topLevelItemCount(), 0);
        return 0;
    };
    tools->ShowLabelList(*room, QStringLiteral("room_1"), QStringLiteral("room_"));
    // Asked without a kind, so a leader row left behind would be counted too.
    EXPECT_EQ(LabelRows()->RecordCount(), 0);
}

} // namespace
