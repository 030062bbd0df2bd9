// The print module: its templates, history, tools, element commands, event routing and
// picture export, driven as a user drives them.

#include "tests/output/print_fixture.h"

#include "engine/layout_control.h"
#include "engine/layout_dialogs.h"
#include "engine/layout_file.h"
#include "engine/stored_maps.h"
#include "output/layout_image_export.h"
#include "output/print_preview.h"
#include "project/form_action_names.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

using namespace project::action_names;

namespace kvz::test {
namespace {

using namespace engine;
using output::TFormPrintPreview;

// Drives the print preview through its actions, template list, dialogs and simulated mouse events,
// then checks the files, layout elements, messages and history that result. PreviewTest gives each
// test its own editor and a preview built on it; templates are files in the editor's templates
// folder, listed by ListTemplates and opened by choosing a row. Dialog handlers and message
// answers are set up before the command that needs them, since a modal dialog holds that command
// up until it closes. TemplateExportTest builds on the same fixture, adds a selected red square
// and writes the page to picture files.
class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        preview = std::make_unique<TFormPrintPreview>(&editor.window);
        preview->SetFormDialog(&editor.FormDialog());
    }

    LayoutControl& Layout() { return *preview->QuonLayout1(); }
    QAction* Act(ActionName name) { return preview->Action(name); }
    // A true result does not mean that the command changed anything: a refused rename and a map
    // tool without a selected map return true as well. Tests therefore check the effect
    // separately.
    bool Run(ActionName name) { return preview->Actions().Execute(name); }

    // A layout file in the templates folder.
    void WriteTemplate(const QString& fileName,
                       const std::function<void(LayoutDocument&)>& fill = {})
    {
        // Without a fill function the file holds a default document with no elements, which is
        // enough for tests of the list itself.
        LayoutDocument doc;
        if (fill)
            fill(doc);
        // A failed ASSERT leaves only this helper, not the calling test; the test goes on with the
        // failure recorded.
        ASSERT_TRUE(SaveLayoutFile(doc, QDir(editor.templates).filePath(fileName)));
    }
    // Returns the rows in the order shown, so comparing the result also checks the sorting.
    QStringList Listed() const
    {
        QStringList names;
        for (int i = 0; i < preview->ListBoxTempl()->count(); ++i)
            names << preview->ListBoxTempl()->item(i)->text();
        return names;
    }
    // Selects the row from code, without a mouse event. Making the current row current again emits
    // no change in Qt, so a repeated click on the same row needs a real mouse event, as in the
    // test of the highlighted template.
    void Click(const QString& fileName)
    {
        const auto found = preview->ListBoxTempl()->findItems(fileName, Qt::MatchExactly);
        // Guards the front() below, which must not be called on an empty result.
        ASSERT_EQ(found.size(), 1) << fileName.toStdString();
        preview->ListBoxTempl()->setCurrentItem(found.front());
    }
    // Mouse and focus tests need a window that is really on screen. The order matters: the window
    // is shown and exposed first, then the layout gets the focus and the hook is attached, and
    // pending events are handled last so that the test starts from a settled state.
    void ShowActive()
    {
        preview->show();
        preview->activateWindow();
        QApplication::setActiveWindow(preview.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(preview.get()));
        Layout().setFocus();
        preview->AttachMessageHook();
        QApplication::processEvents();
    }

    // Declared before the preview so that it is destroyed after it: members go in reverse order,
    // and the preview has been given this editor's window and form dialog.
    PrintEditor editor;
    std::unique_ptr<TFormPrintPreview> preview;
};

TEST_F(PreviewTest, ArchivedTemplatesAreListedLastWhenAsked)
{
    WriteTemplate(QStringLiteral("Бета.lyt"));
    WriteTemplate(QStringLiteral("Альфа.lyt"));
    // By plain alphabet "Азбука" would come before "Альфа"; its place at the end of the list below
    // shows that archived templates form a group of their own.
    WriteTemplate(QStringLiteral("Азбука(архив).lyt"));
    // A file with another extension, to show that only layout files are listed.
    QFile note(QDir(editor.templates).filePath(QStringLiteral("readme.txt")));
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.close();
    preview->ListTemplates();
    EXPECT_EQ(Listed(), (QStringList{QStringLiteral("Альфа.lyt"), QStringLiteral("Бета.lyt")}));
    // Ticking the box is enough to renew the list; ListTemplates is not called again.
    preview->CheckBoxShowArc()->setChecked(true);
    EXPECT_EQ(Listed(), (QStringList{QStringLiteral("Альфа.lyt"), QStringLiteral("Бета.lyt"),
                                     QStringLiteral("Азбука(архив).lyt")}));
    // The commands that need a list selection wait for the first click.
    EXPECT_FALSE(Act(ACT_TEMPL_DEL)->isEnabled());
    Click(QStringLiteral("Бета.lyt"));
    EXPECT_TRUE(Act(ACT_TEMPL_DEL)->isEnabled());
    EXPECT_TRUE(Act(ACT_TEMPL_ARC)->isEnabled());
    // A template just opened has no changes, so there is nothing to save yet.
    EXPECT_FALSE(Act(ACT_TEMPL_SAVE)->isEnabled());
}

// One command works both ways: it puts "(архив)" before ".lyt" when it is absent and takes it out
// when it is present.
TEST_F(PreviewTest, ArchivingRenamesBeforeTheExtensionAndBack)
{
    PrintMessageRecorder messages;
    WriteTemplate(QStringLiteral("План.lyt"));
    preview->ListTemplates();
    Click(QStringLiteral("План.lyt"));
    ASSERT_TRUE(Run(ACT_TEMPL_ARC));
    EXPECT_TRUE(QFile::exists(QDir(editor.templates).filePath(QStringLiteral("План(архив).lyt"))));
    EXPECT_FALSE(QFile::exists(QDir(editor.templates).filePath(QStringLiteral("План.lyt"))));
    // Still listed under its new name until the list is made again.
    EXPECT_EQ(Listed(), QStringList{QStringLiteral("План(архив).lyt")});
    // Runs without a new click, so the selected row must already stand for the renamed file.
    ASSERT_TRUE(Run(ACT_TEMPL_ARC));
    EXPECT_TRUE(QFile::exists(QDir(editor.templates).filePath(QStringLiteral("План.lyt"))));
    EXPECT_TRUE(messages.texts.isEmpty());

    // A rename onto an existing template is refused and replaces nothing.
    WriteTemplate(QStringLiteral("План(архив).lyt"),
                  [](LayoutDocument& d) { d.Elements().Add(kLytEllipse); });
    ASSERT_TRUE(Run(ACT_TEMPL_ARC));
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(messages.texts.front().contains(QStringLiteral("уже существует")));
    EXPECT_TRUE(QFile::exists(QDir(editor.templates).filePath(QStringLiteral("План.lyt"))));
    LayoutDocument kept;
    // The ellipse marks the archived file. Had the rename replaced it with the plain template,
    // which has no elements, the count would be 0.
    ASSERT_TRUE(
        LoadLayoutFile(QDir(editor.templates).filePath(QStringLiteral("План(архив).lyt")), kept));
    EXPECT_EQ(kept.Elements().Count(), 1);
    EXPECT_EQ(Listed(), QStringList{QStringLiteral("План.lyt")});
}

TEST_F(PreviewTest, NewTemplateFromATypedName)
{
    // The rectangle and the landscape page are there to show that a new template starts from
    // defaults and does not copy the layout on screen.
    Layout().Elements().Add(kLytRectangle);
    Layout().Page().SetOption8(kLandscape);
    WhenModal<QInputDialog>([](QInputDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Новый шаблон"));
        EXPECT_EQ(d->labelText(), QStringLiteral("Введите название шаблона"));
        // The colon and the question mark cannot stay in a file name and become underscores, so
        // "План: 1?" is stored as "План_ 1_.lyt".
        d->setTextValue(QStringLiteral("План: 1?"));
        d->accept();
    });
    ASSERT_TRUE(Run(ACT_TEMPL_NEW));
    const QString path = QDir(editor.templates).filePath(QStringLiteral("План_ 1_.lyt"));
    ASSERT_TRUE(QFile::exists(path));
    LayoutDocument made;
    ASSERT_TRUE(LoadLayoutFile(path, made));
    EXPECT_EQ(made.Elements().Count(), 0);
    EXPECT_EQ(made.Page().Option1(), kPaperA4);
    EXPECT_EQ(made.Page().Option8(), kPortrait);
    EXPECT_EQ(preview->TemplatePath(), path);

    // The same name again: "No" asks again with the text, Cancel ends.
    PrintMessageRecorder messages(common::mrNo);
    WhenModal<QInputDialog>([](QInputDialog* d) {
        d->setTextValue(QStringLiteral("План: 1?"));
        d->accept();
        // Prepared only after the first dialog is accepted, so that it meets the dialog opened
        // after the "No" and not the one just closing.
        WhenModal<QInputDialog>([](QInputDialog* again) {
            // The dialog brings back the text as typed, while the question shows the cleaned file
            // name with its extension.
            EXPECT_EQ(again->textValue(), QStringLiteral("План: 1?"));
            again->reject();
        });
    });
    ASSERT_TRUE(Run(ACT_TEMPL_NEW));
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(messages.texts.front(),
              QStringLiteral("Шаблон \"План_ 1_.lyt\" существует. Заменить его?"));
}

TEST_F(PreviewTest, FilledTemplatesAreNotSavedOverTheirFile)
{
    editor.CopyTemplate(QStringLiteral("Поэтажный план А4.lyt"));
    // Set before the click, because opening the template already fills its placeholders from the
    // parameters.
    preview->Parameters().Litera = QStringLiteral("Б");
    preview->ListTemplates();
    Click(QStringLiteral("Поэтажный план А4.lyt"));
    EXPECT_TRUE(preview->PlaceholdersReplaced());
    const QString path = QDir(editor.templates).filePath(QStringLiteral("Поэтажный план А4.lyt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Kept to compare with the file after the second save.
    const QByteArray original = f.readAll();
    f.close();

    PrintMessageRecorder messages;
    // Opening leaves the save action disabled, so it is enabled by hand to get as far as the
    // refusal.
    Act(ACT_TEMPL_SAVE)->setEnabled(true);
    ASSERT_TRUE(Run(ACT_TEMPL_SAVE));
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(messages.texts.front().startsWith(
        QStringLiteral("Нельзя перезаписывать параметризированный шаблон.")));

    // In parameter editing the words stay and the template can be saved.
    ASSERT_TRUE(Run(ACT_TEMPL_PARAMS));
    // Parameter editing brings the flag down, and that is what lets the save below go through.
    EXPECT_FALSE(preview->PlaceholdersReplaced());
    Act(ACT_TEMPL_SAVE)->setEnabled(true);
    ASSERT_TRUE(Run(ACT_TEMPL_SAVE));
    // Still the one message from the refused save, so this save raised none.
    EXPECT_EQ(messages.texts.size(), 1);
    EXPECT_FALSE(Act(ACT_TEMPL_SAVE)->isEnabled());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray now = f.readAll();
    // The placeholder word must still be in the file; a saved "Б" in its place would mean that the
    // template had lost its parameter.
    EXPECT_TRUE(now.contains("ЛИТЕР"));
    EXPECT_NE(now, original); // the parameter texts are the project's now
}

// A click on the template already highlighted opens it again; edits not saved are asked
// about first, for it as for another template.
TEST_F(PreviewTest, AClickOnTheHighlightedTemplateOpensItAgain)
{
    // Each template holds one rectangle, so the element count tells the states apart: 1 after
    // loading, 0 after the page has been cleared.
    for (const char* name : {"План.lyt", "Другой.lyt"})
        WriteTemplate(QString::fromUtf8(name), [](LayoutDocument& d) {
            d.Elements().Add(kLytRectangle)->Operation4({0, 0, 500, 500});
        });
    preview->ListTemplates();
    preview->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(preview.get()));
    QListWidget* list = preview->ListBoxTempl();
    const auto clickOn = [&](const char* name) {
        const auto found = list->findItems(QString::fromUtf8(name), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        // Item views receive mouse events on their viewport, and visualItemRect gives viewport
        // coordinates, so the click goes there and not to the list itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(found.front()).center());
        QApplication::processEvents();
    };
    clickOn("План.lyt");
    EXPECT_EQ(Layout().Elements().Count(), 1);
    EXPECT_EQ(list->currentItem()->text(), QString::fromUtf8("План.lyt"));

    // Changed on the page without an edit step: the click opens the file again, unasked.
    Layout().Elements().Clear();
    {
        // The recorder is set to answer No, so an unexpected question would leave the page cleared
        // and fail the count below as well.
        PrintMessageRecorder messages(common::mrNo);
        clickOn("План.lyt");
        EXPECT_TRUE(messages.texts.isEmpty());
    }
    EXPECT_EQ(Layout().Elements().Count(), 1);

    // An edit not saved: asked; No keeps the page as it is, also when another is clicked.
    const QString question =
        QString::fromUtf8("Изменения шаблона не сохранены и будут потеряны.\rПродолжить?");
    Layout().Elements().Clear();
    // The enabled save action is what marks unsaved changes. It is the only difference from the
    // step before, where the same cleared page was replaced without a question.
    Act(ACT_TEMPL_SAVE)->setEnabled(true);
    {
        PrintMessageRecorder messages(common::mrNo);
        clickOn("План.lyt");
        clickOn("Другой.lyt");
        // One question for each of the two clicks, the first on the open template and the second
        // on the other one.
        EXPECT_EQ(messages.texts, (QStringList{question, question}));
    }
    EXPECT_EQ(Layout().Elements().Count(), 0);
    // After the refusal the highlight must be back on the template that is open, or the list would
    // name a different file than the one on the page.
    EXPECT_EQ(list->currentItem()->text(), QString::fromUtf8("План.lyt"));
    EXPECT_TRUE(Act(ACT_TEMPL_SAVE)->isEnabled());
    {
        PrintMessageRecorder messages(common::mrYes);
        clickOn("План.lyt");
        EXPECT_EQ(messages.texts, QStringList{question});
    }
    EXPECT_EQ(Layout().Elements().Count(), 1);
    // Loading the file again also drops the unsaved state.
    EXPECT_FALSE(Act(ACT_TEMPL_SAVE)->isEnabled());
}

TEST_F(PreviewTest, DeletingKeepsTheLayoutOnScreen)
{
    WriteTemplate(QStringLiteral("Лишний.lyt"), [](LayoutDocument& d) {
        d.Elements().Add(kLytRectangle)->Operation4({0, 0, 500, 500});
    });
    preview->ListTemplates();
    Click(QStringLiteral("Лишний.lyt"));
    PrintMessageRecorder messages(common::mrYes);
    ASSERT_TRUE(Run(ACT_TEMPL_DEL));
    // The question shows the template name without its extension.
    EXPECT_EQ(messages.texts, QStringList{QStringLiteral("Удалить шаблон \"Лишний\"?")});
    EXPECT_FALSE(QFile::exists(QDir(editor.templates).filePath(QStringLiteral("Лишний.lyt"))));
    EXPECT_TRUE(Listed().isEmpty());
    EXPECT_EQ(Layout().Elements().Count(), 1);
    // The path is cleared together with the file while the layout stays on screen, so a later save
    // has no old name to write back to.
    EXPECT_TRUE(preview->TemplatePath().isEmpty());
    // Nothing to save to.
    Act(ACT_TEMPL_SAVE)->setEnabled(true);
    Run(ACT_TEMPL_SAVE);
    EXPECT_TRUE(Listed().isEmpty());
}

TEST_F(PreviewTest, UndoAfterOpeningDoesNothingAndEditsComeBack)
{
    WriteTemplate(QStringLiteral("Лист.lyt"), [](LayoutDocument& d) {
        d.Elements().Add(kLytRectangle)->Operation4({0, 0, 500, 500});
        d.Elements().Add(kLytEllipse)->Operation4({600, 0, 900, 500});
    });
    preview->ListTemplates();
    Click(QStringLiteral("Лист.lyt"));
    // Opening a template starts the history and is no step in it; otherwise this undo would bring
    // back the page as it was before the click.
    ASSERT_TRUE(Run(ACT_UNDO));
    EXPECT_EQ(Layout().Elements().Count(), 2);

    Layout().Selection().Add(Layout().Elements().Item(1));
    // Deleting through the command makes a history step and enables saving, unlike the direct
    // Clear() calls in other tests.
    ASSERT_TRUE(Run(ACT_DELETE));
    EXPECT_EQ(Layout().Elements().Count(), 1);
    EXPECT_TRUE(Act(ACT_TEMPL_SAVE)->isEnabled());
    ASSERT_TRUE(Run(ACT_UNDO));
    EXPECT_EQ(Layout().Elements().Count(), 2);
    ASSERT_TRUE(Run(ACT_REDO));
    EXPECT_EQ(Layout().Elements().Count(), 1);

    // Commands that need a selection say so.
    PrintMessageRecorder messages;
    // Cleared explicitly, so that the commands below meet an empty selection whatever undo and
    // redo have left.
    Layout().Selection().Clear();
    Run(ACT_DELETE);
    Run(ACT_OBJ_GROUP);
    Run(ACT_COPY);
    // Three equal texts, one for each of the three commands above.
    EXPECT_EQ(messages.texts, QStringList(3, QStringLiteral("Выделите объекты.")));
    // The alignment commands stay silent.
    Run(ACT_ALIGN_LEFT);
    EXPECT_EQ(messages.texts.size(), 3);
}

TEST_F(PreviewTest, MapToolsNeedOneSelectedMap)
{
    auto* map = static_cast<LytMap*>(Layout().Elements().Add(kLytMap));
    map->Operation4({100, 100, 1100, 900});
    LytElement* rect = Layout().Elements().Add(kLytRectangle);
    // Gives the test a known tool to fall back to when the map tool is refused.
    ASSERT_TRUE(Run(ACT_ADD_LINE));
    EXPECT_EQ(Layout().LytAction(), kLytActionLine);

    // No map selected: the tool before stays.
    ASSERT_TRUE(Run(ACT_MAP_ZOOMIN));
    EXPECT_TRUE(Act(ACT_ADD_LINE)->isChecked());
    EXPECT_FALSE(Act(ACT_MAP_ZOOMIN)->isChecked());
    EXPECT_FALSE(map->Option12());

    Layout().Selection().Add(map);
    ASSERT_TRUE(Run(ACT_MAP_ZOOMIN));
    EXPECT_TRUE(Act(ACT_MAP_ZOOMIN)->isChecked());
    // Option12 is on while a map tool works on this map, and Option13 holds which tool it is.
    EXPECT_TRUE(map->Option12());
    EXPECT_EQ(map->Option13(), kLytMapZoomIn);

    // Another map tool with the selection gone: the tool before was a map tool too, so the
    // selection tool takes over.
    Layout().Selection().Clear();
    Layout().Selection().Add(rect);
    ASSERT_TRUE(Run(ACT_MAP_PAN));
    EXPECT_TRUE(Act(ACT_SELECT)->isChecked());
    EXPECT_EQ(Layout().LytAction(), kLytActionSelect);
    // The map must be released even though it is no longer selected, so the tool change cannot
    // rely on the selection to find it.
    EXPECT_FALSE(map->Option12());
}

TEST_F(PreviewTest, ScaleItemsSetTheMapScaleAndItsTexts)
{
    auto* map = static_cast<LytMap*>(Layout().Elements().Add(kLytMap));
    map->Operation4({100, 100, 1100, 900});
    auto* scale = static_cast<LytText*>(Layout().Elements().Add(kLytText));
    scale->SetName(QStringLiteral("Масштаб"));
    PrintMessageRecorder messages;
    preview->ScaleItemClick(200);
    EXPECT_EQ(messages.texts, QStringList{QStringLiteral("Выделите карту.")});
    Layout().Selection().Add(map);
    // A second selected element is enough to block the command: the scale below stays at 0.01.
    Layout().Selection().Add(scale);
    preview->ScaleItemClick(200);
    EXPECT_EQ(map->Scale(), 0.01);
    Layout().Selection().Remove(scale);
    const int steps = preview->History().HistoryCount();
    preview->ScaleItemClick(200);
    // The menu value is the denominator, so 200 sets a scale of 1 / 200 = 0.005.
    EXPECT_EQ(map->Scale(), 1.0 / 200);
    EXPECT_EQ(scale->Text(), QStringLiteral("1:200"));
    // The new map scale and the refreshed scale text together make one step, so a single undo
    // covers both.
    EXPECT_EQ(preview->History().HistoryCount(), steps + 1);
    // The drop-down holds the six scales and the reset.
    ASSERT_EQ(preview->PopupMenuZoom()->actions().size(), 7);
    EXPECT_EQ(preview->PopupMenuZoom()->actions().back()->text(),
              QStringLiteral("Сброс карты в нач.вид"));
}

TEST_F(PreviewTest, SizeForEverySelectedElementKeepingItsCorner)
{
    // Frames are given as left, top, right, bottom in tenths of a millimetre. They differ in size
    // and place, so that a wrong corner or a copied position would show.
    const LytRect frames[] = {{100, 100, 300, 200}, {500, 700, 550, 720}, {0, 1000, 10, 1010}};
    for (const LytRect& f : frames) {
        LytElement* e = Layout().Elements().Add(kLytRectangle);
        e->Operation4(f);
        Layout().Selection().Add(e);
    }
    WhenModal<common::TFormDialog>([](common::TFormDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Размер объекта"));
        // The fields start from the first selected element in millimetres: (300 - 100) / 10 = 20
        // wide and (200 - 100) / 10 = 10 high.
        EXPECT_EQ(d->GetFieldText(QStringLiteral("B0")), QStringLiteral("20"));
        EXPECT_EQ(d->GetFieldText(QStringLiteral("B1")), QStringLiteral("10"));
        qobject_cast<QLineEdit*>(d->FieldControl(QStringLiteral("B0")))
            ->setText(QStringLiteral("42.5"));
        qobject_cast<QLineEdit*>(d->FieldControl(QStringLiteral("B1")))
            ->setText(QStringLiteral("15"));
        d->SaveButton()->click();
    });
    ASSERT_TRUE(Run(ACT_OBJ_SIZE));
    for (int i = 1; i <= 3; ++i) {
        // Elements are numbered from 1 and the array from 0, hence the shifted index below. The
        // typed 42.5 and 15 millimetres become 425 and 150 in layout units.
        const LytRect r = Layout().Elements().Item(i)->Bounds();
        EXPECT_EQ(r.Left, frames[i - 1].Left);
        EXPECT_EQ(r.Top, frames[i - 1].Top);
        EXPECT_EQ(r.Width(), 425);
        EXPECT_EQ(r.Height(), 150);
    }
}

TEST_F(PreviewTest, TextStyleOfTheFirstGoesToAllSelectedTexts)
{
    // Each new text is also selected, so the order of these calls decides which one counts as the
    // first.
    auto addText = [&](bool bold) {
        auto* t = static_cast<LytText*>(Layout().Elements().Add(kLytText));
        t->SetText(QStringLiteral("текст"));
        t->TextStyle().Bold = bold;
        Layout().Selection().Add(t);
        return t;
    };
    LytText* first = addText(false);
    LytText* second = addText(false);
    LytText* third = addText(true);
    // The third text differs from the first in weight and font, which makes any copying of the
    // style visible.
    third->TextStyle().FontName = QStringLiteral("DejaVu Serif");
    // Left as it was: nothing is copied.
    WhenModal<LytPropertiesForm>([](LytPropertiesForm* f) { f->accept(); });
    ASSERT_TRUE(Run(ACT_OBJ_STYLE));
    EXPECT_TRUE(third->TextStyle().Bold);
    EXPECT_EQ(third->TextStyle().FontName, QStringLiteral("DejaVu Serif"));

    WhenModal<LytPropertiesForm>([](LytPropertiesForm* f) {
        for (QCheckBox* c : f->findChildren<QCheckBox*>())
            if (c->text() == QStringLiteral("Курсив"))
                c->setChecked(true);
        f->accept();
    });
    ASSERT_TRUE(Run(ACT_OBJ_STYLE));
    EXPECT_TRUE(first->TextStyle().Italic);
    EXPECT_TRUE(second->TextStyle().Italic);
    EXPECT_TRUE(third->TextStyle().Italic);
    // The whole style of the first text is copied, not just the changed italic setting, so the
    // third one also loses its bold and its own font.
    EXPECT_FALSE(third->TextStyle().Bold);
    EXPECT_EQ(third->TextStyle().FontName, first->TextStyle().FontName);
    EXPECT_EQ(third->Text(), QStringLiteral("текст"));
}

TEST_F(PreviewTest, AHandEditedParameterTextKeepsItsWordsWhenTheMarkGoes)
{
    auto* t = static_cast<LytText*>(Layout().Elements().Add(kLytText));
    // The name makes this text a parameter mark, which a refresh overwrites with Litera.
    t->SetName(QStringLiteral("Литер"));
    preview->Parameters().Litera = QStringLiteral("А");
    preview->ACT_REFRESHExecute(false);
    // Taken after the refresh, so that the history starts from the filled text.
    preview->History().TakeBaseline();
    Layout().Selection().Add(t);
    // Yes agrees to give up the mark in order to keep the typed words.
    PrintMessageRecorder messages(common::mrYes);
    WhenModal<LytPropertiesForm>([](LytPropertiesForm* f) {
        f->TextBox()->setPlainText(QStringLiteral("А1, А2"));
        f->accept();
    });
    ASSERT_TRUE(Run(ACT_INFO));
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(
        messages.texts.front().startsWith(QStringLiteral("Вы изменили текст для параметра.")));
    EXPECT_TRUE(t->Name().isEmpty());
    // With the name still set, this refresh would put "А" back in place of the typed text.
    preview->ACT_REFRESHExecute(true);
    EXPECT_EQ(t->Text(), QStringLiteral("А1, А2"));

    // The text is still selected, so the ellipse makes two selected objects and the command must
    // refuse.
    Layout().Selection().Add(Layout().Elements().Add(kLytEllipse));
    Run(ACT_INFO);
    EXPECT_EQ(messages.texts.back(),
              QStringLiteral("Информация применима только к одному объекту."));
}

TEST_F(PreviewTest, GuideLinesFromTheDialog)
{
    WhenModal<common::TFormDialog>([](common::TFormDialog* d) {
        EXPECT_EQ(d->GetFieldText(QStringLiteral("B0")), QStringLiteral("Горизонтальная"));
        auto* combo = qobject_cast<QComboBox*>(d->FieldControl(QStringLiteral("B0")));
        // The entry is looked up by its caption, so the test does not depend on the order of the
        // list.
        combo->setCurrentIndex(combo->findText(QStringLiteral("Вертикальная")));
        qobject_cast<QLineEdit*>(d->FieldControl(QStringLiteral("B1")))
            ->setText(QStringLiteral("25.5"));
        d->SaveButton()->click();
    });
    ASSERT_TRUE(Run(ACT_ADD_RULER));
    ASSERT_EQ(Layout().RulerLines().Count(), 1);
    EXPECT_EQ(Layout().RulerLines().Item(1)->Orientation, 1);
    // The position is typed in millimetres and kept in tenths: 25.5 becomes 255.
    EXPECT_EQ(Layout().RulerLines().Item(1)->Position, 255);
    // The preview keeps the orientation chosen last.
    EXPECT_EQ(preview->RulerOrientation(), 1);
    // Guide lines make no history step.
    EXPECT_EQ(preview->History().HistoryCount(), 0);
}

TEST_F(PreviewTest, EventsOverThePage)
{
    ShowActive();
    QWidget* page = Layout().viewport();
    const QPoint middle = page->rect().center();
    LytElement* e = Layout().Elements().Add(kLytRectangle);
    // The rectangle covers a whole portrait A4 page, 2100 by 2970 tenths of a millimetre, so a
    // click in the middle of the page has an element under it.
    e->Operation4({0, 0, 2100, 2970});
    // Taken after the rectangle is added, so that it belongs to the starting state and does not
    // count as a change.
    preview->History().TakeBaseline();

    // A right click with a drawing tool belongs to the drawing; with the point tool the menu opens.
    Run(ACT_CREATE_POLY);
    QTest::mouseClick(page, Qt::RightButton, {}, middle);
    EXPECT_FALSE(preview->PopupMenuObj()->isVisible());
    Run(ACT_ADD_PT);
    QTest::mouseClick(page, Qt::RightButton, {}, middle);
    EXPECT_TRUE(preview->PopupMenuObj()->isVisible());
    // Closed before the next step, because an open popup menu would take the mouse events meant
    // for the page.
    preview->PopupMenuObj()->hide();

    // A drag with the selection tool is one history step at the release.
    Run(ACT_SELECT);
    Layout().setFocus();
    const int steps = preview->History().HistoryCount();
    // Press, two moves and release make up one drag. Both moves shift the element, yet the count
    // may grow by one only, so steps must not be recorded while the button is down.
    QTest::mousePress(page, Qt::LeftButton, {}, middle);
    QTest::mouseMove(page, middle + QPoint(20, 10));
    QTest::mouseMove(page, middle + QPoint(40, 20));
    QTest::mouseRelease(page, Qt::LeftButton, {}, middle + QPoint(40, 20));
    EXPECT_EQ(preview->History().HistoryCount(), steps + 1);
    // The step must already contain the final position; a step taken too early would leave the
    // layout different from the history.
    EXPECT_FALSE(preview->History().LayoutChanged());

    // A double click soon after a wheel step opens no dialog.
    QWheelEvent wheel(QPointF(middle), QPointF(page->mapToGlobal(middle)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    const double zoom = Layout().ViewScale();
    // sendEvent delivers the event before it returns, so the new scale can be read on the next
    // line.
    QApplication::sendEvent(page, &wheel);
    EXPECT_GT(Layout().ViewScale(), zoom);
    // Follows the wheel step at once. No dialog handler is prepared here, so nothing would close a
    // dialog if one opened.
    QTest::mouseDClick(page, Qt::LeftButton, {}, middle);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(PreviewTest, LandscapePagesWarnBeforePrinting)
{
    Layout().Page().SetOption8(kLandscape);
    PrintMessageRecorder messages;
    // The print dialog is cancelled: nothing printed and no failure reported.
    WhenModal<QDialog>([](QDialog* d) { d->reject(); });
    ASSERT_TRUE(Run(ACT_PRINT));
    // Exactly one message is allowed: the orientation warning. A failure report after the
    // cancelled dialog would make it two.
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(messages.texts.front(), QStringLiteral("Ориентация листа - \"альбомная\". Проверьте "
                                                     "этот параметр в настройках принтера."));
}

// ---------------------------------------------------------------------------------------------
// Picture export

class TemplateExportTest : public PreviewTest {
protected:
    void SetUp() override
    {
        // Must come first: it creates the preview that Layout() dereferences below.
        PreviewTest::SetUp();
        LytElement* e = Layout().Elements().Add(kLytRectangle);
        e->Operation4({100, 100, 1000, 1000});
        e->Style().FillStyle = 0;
        // The lowest byte holds red, so 0x0000FF is pure red here and not blue as in Qt's own RGB
        // order.
        e->Style().FillColor = 0x0000FF;
        // Selected on purpose, so that there are selection marks which the picture must not show.
        Layout().Selection().Add(e);
    }
    QString Target(const QString& name) const { return QDir(editor.dir.path()).filePath(name); }
    QStringList Files() const { return QDir(editor.dir.path()).entryList(QDir::Files); }
};

TEST_F(TemplateExportTest, BothQualitiesInEveryFormat)
{
    EXPECT_EQ(output::ImprovedImageSize(2100, 2970), QSize(1268, 1794));
    // The folder may already hold files of the editor; they are subtracted later so that only new
    // ones are counted.
    const QStringList before = Files();
    struct Case {
        const char* name;
        int quality;
        // The size for quality 0 matches an A4 page at 96 dots per inch: 210 / 25.4 * 96 = 793.7,
        // rounded to 794, and 297 / 25.4 * 96 = 1122.5, rounded to 1123. Quality 1 gives the size
        // checked above.
        QSize size;
        const char* format;
    } cases[] = {
        {"page.png", 0, {794, 1123}, "png"},    {"page.bmp", 0, {794, 1123}, "bmp"},
        {"page.jpg", 0, {794, 1123}, "jpeg"},   {"page2.png", 1, {1268, 1794}, "png"},
        {"page2.jpg", 1, {1268, 1794}, "jpeg"}, {"page2.bmp", 1, {1268, 1794}, "bmp"},
        {"UPPER.PNG", 0, {794, 1123}, "png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        ASSERT_TRUE(output::ExportLayoutImage(Layout(), Target(QString::fromLatin1(c.name)),
                                              c.quality, &error))
            << error.toStdString();
        QImageReader reader(Target(QString::fromLatin1(c.name)));
        // Checks the picture format found in the file; the last row also shows that an upper-case
        // extension is accepted.
        EXPECT_EQ(reader.format(), QByteArray(c.format));
        const QImage image = reader.read();
        EXPECT_EQ(image.size(), c.size);
        // The red square, and no selection marks drawn over the page.
        const QColor red = image.pixelColor(image.width() / 8, image.height() / 8);
        // The sample at one eighth of the page lies near 262 by 370 in layout units, inside the
        // square from 100 to 1000. The limits are loose because JPEG does not keep colours
        // exactly.
        EXPECT_GT(red.red(), 200);
        EXPECT_LT(red.green(), 60);
    }
    // The work bitmap of the standard JPEG is gone.
    QStringList now = Files();
    for (const QString& f : before)
        now.removeAll(f);
    // Seven cases must leave seven new files; an eighth would be a leftover work file.
    EXPECT_EQ(now.size(), 7) << now.join(QLatin1Char(' ')).toStdString();
    // The export empties the layout's selection itself and does not put it back afterwards.
    EXPECT_EQ(Layout().Selection().Count(), 0);
}

TEST_F(TemplateExportTest, OtherExtensionsAreRefusedBeforeTheOldFileGoes)
{
    const QString gif = Target(QStringLiteral("old.gif"));
    QFile f(gif);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Known content, so that the last check can tell an untouched file from one emptied or
    // replaced.
    f.write("keep");
    f.close();
    QString error;
    EXPECT_FALSE(output::ExportLayoutImage(Layout(), gif, 1, &error));
    // Only the beginning is compared; the text after the line break may vary.
    EXPECT_TRUE(error.startsWith(QStringLiteral("Ошибка сохранения изображения\r")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep"));
}

TEST_F(TemplateExportTest, TheQualityChosenStaysForNextTime)
{
    // The remembered quality is static and outlives a dialog, so it is set here to keep earlier
    // tests from affecting the result.
    output::TFormAskImageQuality::SetLastImageQuality(0);
    {
        output::TFormAskImageQuality ask;
        EXPECT_TRUE(ask.RadioButton1()->isChecked());
        ask.RadioButton2()->setChecked(true);
        // Even a cancelled dialog leaves its choice remembered: the value read after this block is
        // 1.
        ask.reject();
    }
    EXPECT_EQ(output::TFormAskImageQuality::LastImageQuality(), 1);
    output::TFormAskImageQuality again;
    EXPECT_TRUE(again.RadioButton2()->isChecked());
    EXPECT_EQ(again.Quality(), 1);
    // The title is shown whole in the frame.
    again.adjustSize();
    // The title's width is measured in the dialog's own font, and 100 pixels more are required
    // beside it.
    EXPECT_GE(again.width(), again.fontMetrics().horizontalAdvance(again.windowTitle()) + 100);
}

} // namespace
} // namespace kvz::test
