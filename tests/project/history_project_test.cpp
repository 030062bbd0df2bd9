/*
 * Checks how an earlier survey is opened as a read-only history beside the current project, shown
 * on a map of its own, switched between floors, hidden and closed. The fixture creates a project,
 * connects HistoryProject to a test editor and collects the messages it shows. Tests act through
 * OpenHistory, the editor's actions or the floor combo box, then look at the shared editor state,
 * the layers of the history map and the enabled commands. The survey file is made in a separate
 * workspace and closed before it is opened as history.
 */
#include "tests/project/view_fixture.h"
#include "tests/support/test_support.h"

#include "common/messages.h"
#include "engine/geometry_shapes.h"
#include "project/floors.h"
#include "project/history_project.h"
#include "project/action_names.h"

#include <QAction>
#include <QComboBox>
#include <QCryptographicHash>
#include <QFile>

using namespace project::action_names;

using namespace project;

namespace {

// The history's floor numbers from its chooser captions.
class HistoryFloors : public kvz::test::FloorProjectServices {
public:
    // Searches the history's own floor list, so the number found belongs to the earlier survey and
    // not to the current project. The state pointer has to be set before the first call.
    QString HistFloorSuffix(const QString& caption) override
    {
        return FloorNumberOfCaption(state->FloorListHist, caption);
    }
    MainState* state = nullptr;
};

class HistoryEditor : public kvz::test::ViewEditor {
public:
    // Hands out a combo box owned by this editor, so a test can change the floor by setting its
    // index.
    QComboBox* ComboFloorHist() override { return &comboHist; }
    QComboBox comboHist;
};

// Hashes the whole content, so that a change of a single byte shows. A file that cannot be opened
// gives an empty array.
QByteArray FileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

class HistoryProjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the services are installed, because HistFloorSuffix reads through this
        // pointer.
        floors.state = &editor.state;
        editor.services().Install(&floors);
        editor.MakeProject(1);
        // OpenHistory must refuse the current project, which the tests recognise by this file
        // name.
        editor.state.ProjectFileName = editor.kvz->FilePath();
        history = std::make_unique<HistoryProject>(editor);
        history->Panel = editor.panelHist;
        history->CreateActions();
        history->BindMap();
        // Keeps the texts for the tests and answers OK to all of them. The lambda captures this,
        // so it must not outlive the fixture.
        common::SetMessageInterceptor([this](const common::MessageRequest& r) {
            messages << r.text;
            return common::mrOk;
        });
    }
    void TearDown() override
    {
        // Removed here because the interceptor refers to the fixture, which is destroyed after
        // this call.
        common::SetMessageInterceptor(nullptr);
        // The cast gives the null pointer the type of the service that is to be taken out.
        editor.services().Install(static_cast<ProjectServices*>(nullptr));
    }

    // An earlier survey with floors 1 and 2 and a wall on floor 2, closed again.
    QString MakeEarlierSurvey()
    {
        const QString path = QDir(editor.dir.path()).filePath(QStringLiteral("earlier.sdb"));
        // A workspace of its own keeps the new file out of the editor's list of data sources.
        engine::Workspace other;
        engine::DataSourcePtr old = other.CreateDataSource(path, QStringLiteral("old"));
        EXPECT_TRUE(old && CreateFloorDatasets(*old, 1) && CreateFloorDatasets(*old, 2));
        // The condition is never true, so the recordset starts empty and serves only for adding
        // the wall.
        engine::RecordsetPtr rs =
            old->Datasets().Item(QStringLiteral("object_2"))->Query(QStringLiteral("-1>0"));
        rs->AddNew(engine::GeoRegion(engine::Points{{0, 0}, {4, 0}, {4, 0.2}, {0, 0.2}}));
        rs->SetFieldValue(QStringLiteral("type_"), QStringLiteral("wall"));
        EXPECT_TRUE(rs->Update());
        // The file has to be closed before a test takes its hash and opens it as history.
        other.Datasources().CloseAll();
        return path;
    }
    QStringList HistLayers()
    {
        QStringList names;
        // Layers are numbered from 1, so the loop includes Count().
        for (int i = 1; i <= editor.hist->Layers().Count(); ++i)
            names << editor.hist->Layers().Item(i)->Name();
        return names;
    }
    bool Enabled(ActionName action)
    {
        return editor.Actions().Action(action)->isEnabled();
    }

    // Destruction runs from the last member to the first: history goes before the editor it was
    // built on, and the editor before the services installed in it.
    HistoryFloors floors;
    HistoryEditor editor;
    std::unique_ptr<HistoryProject> history;
    QStringList messages;
};

TEST_F(HistoryProjectTest, TheProjectItselfAndFilesThatAreNoProjectAreRefused)
{
    EXPECT_FALSE(history->OpenHistory(editor.state.ProjectFileName));
    // The same file spelled through a detour.
    const QString detour = QDir(editor.dir.path()).filePath(QStringLiteral("./x/../kvz.sdb"));
    // The directory must exist, or the file system may be unable to resolve "x/..". The path then
    // leads to the project's own file, though the two strings differ.
    QDir(editor.dir.path()).mkdir(QStringLiteral("x"));
    EXPECT_FALSE(history->OpenHistory(detour));

    const QString empty = QDir(editor.dir.path()).filePath(QStringLiteral("empty.sdb"));
    {
        engine::Workspace other;
        // A valid data source without any floor datasets, so it opens as a file but holds no
        // project.
        ASSERT_TRUE(other.CreateDataSource(empty, QStringLiteral("e")));
        other.Datasources().CloseAll();
    }
    EXPECT_FALSE(history->OpenHistory(empty));
    EXPECT_FALSE(history->OpenHistory(QDir(editor.dir.path()).filePath(QStringLiteral("no.sdb"))));
    const QString same = QString::fromUtf8(
        "Нельзя открывать один и тот же проект в качестве истории и в качестве основного проекта");
    // Four refusals give four messages in the order of the calls; a file that does not exist gets
    // the same text as one without a project.
    EXPECT_EQ(messages, QStringList({same, same, QString::fromUtf8("Файл не содержит проекта."),
                                     QString::fromUtf8("Файл не содержит проекта.")}));
    // A refused file must leave nothing behind: no data source under the history alias, no open
    // flag, and the open command still enabled.
    EXPECT_FALSE(editor.ws.Datasources().Item(QLatin1String(kHistoryAlias)));
    EXPECT_FALSE(editor.state.HistoryOpen);
    EXPECT_TRUE(Enabled(ACT_FILE_HISTORYOPEN));
}

TEST_F(HistoryProjectTest, OpenShowFloorsHideAndClose)
{
    const QString file = MakeEarlierSurvey();
    // Taken before the history is opened and compared after it is closed, to prove that viewing
    // does not write to the survey.
    const QByteArray before = FileHash(file);
    // Supplies the file name in place of a choice by the user.
    history->ChooseFile = [&] { return file; };
    editor.ShowActive();
    ASSERT_TRUE(editor.Actions().Execute(ACT_FILE_HISTORYOPEN));
    ASSERT_TRUE(editor.state.HistoryOpen) << messages.join('\n').toStdString();
    EXPECT_EQ(editor.state.HistoryFileName, file);
    EXPECT_EQ(HistLayers(),
              QStringList({"object_1@kvz_history", "room_1@kvz_history", "main_1@kvz_history"}));
    EXPECT_TRUE(editor.panelHist->isVisible());
    EXPECT_EQ(editor.comboHist.count(), 2);
    // The item data holds the floor number, so the code does not have to rely on the row or the
    // caption.
    EXPECT_EQ(editor.comboHist.currentData().toInt(), 1);
    EXPECT_FALSE(Enabled(ACT_FILE_HISTORYOPEN));
    EXPECT_TRUE(Enabled(ACT_FILE_HISTORYCLOSE));
    EXPECT_TRUE(Enabled(ACT_FILE_HISTORY_SHOWHIDE));
    // Information on a history object needs a selection, and nothing is selected yet.
    EXPECT_FALSE(Enabled(ACT_GEO_EDITHIST));
    EXPECT_EQ(editor.hist->Selection().GetStyle().Color, 255u);
    EXPECT_EQ(editor.hist->Selection().GetStyle().FillStyle, 4);
    EXPECT_TRUE(editor.hist->Layers().Item(QStringLiteral("main_1@kvz_history")));

    // The history is never written.
    const engine::DataSourcePtr hist = editor.ws.Datasources().Item(QLatin1String(kHistoryAlias));
    ASSERT_TRUE(hist);
    EXPECT_TRUE(hist->IsReadOnly());
    engine::RecordsetPtr rs =
        hist->Datasets().Item(QStringLiteral("object_1"))->Query(QStringLiteral("-1>0"));
    // Either step may refuse: the expectation holds when AddNew fails and also when only Update
    // does.
    EXPECT_FALSE(rs->AddNew(engine::GeoPoint(1, 1)) && rs->Update());

    // The second floor of the history.
    editor.comboHist.setCurrentIndex(editor.comboHist.findData(2));
    EXPECT_EQ(HistLayers(),
              QStringList({"object_2@kvz_history", "room_2@kvz_history", "main_2@kvz_history"}));
    const QString png = kvz::test::outputPath(QStringLiteral("history_map_floor2.png"));
    // Left, top, right, bottom: the view leaves a margin around the wall, which spans 0 to 4
    // across and 0 to 0.2 upwards.
    editor.hist->SetViewBounds({-1, 2, 5, -1});
    ASSERT_TRUE(editor.hist->OutputMapToFile(png, engine::kMapFilePng));

    // A selection on the history map enables its information command.
    editor.hist->Selection().SetDataset(hist->Datasets().Item(QStringLiteral("object_2")));
    editor.hist->Selection().Add(1);
    // The selection was made in code, so the handler is called directly to bring the enabled
    // commands up to date.
    history->HistMouseUp();
    EXPECT_TRUE(Enabled(ACT_GEO_EDITHIST));
    engine::MapMouseEvent right;
    right.Button = Qt::RightButton;
    editor.hist->SetAction(engine::kActionProgramSelect);
    // A right press while the program's own selection tool is active clears the selection.
    history->HistMouseDown(right);
    EXPECT_EQ(editor.hist->Selection().Count(), 0);

    // Hidden, it stays open; closing puts the caption back.
    QAction* showHide = editor.Actions().Action(ACT_FILE_HISTORY_SHOWHIDE);
    showHide->trigger();
    EXPECT_EQ(showHide->text(), QString::fromUtf8("Показать историю"));
    EXPECT_FALSE(editor.panelHist->isVisible());
    EXPECT_TRUE(editor.state.HistoryOpen);
    showHide->trigger();
    EXPECT_TRUE(editor.panelHist->isVisible());
    // Hides the history once more, so that closing starts from the caption "Показать историю" and
    // has to restore the other one.
    showHide->trigger();

    ASSERT_TRUE(editor.Actions().Execute(ACT_FILE_HISTORYCLOSE));
    EXPECT_FALSE(editor.state.HistoryOpen);
    EXPECT_TRUE(editor.state.HistoryFileName.isEmpty());
    EXPECT_EQ(showHide->text(), QString::fromUtf8("Скрыть историю"));
    EXPECT_FALSE(editor.ws.Datasources().Item(QLatin1String(kHistoryAlias)));
    EXPECT_TRUE(HistLayers().isEmpty());
    EXPECT_FALSE(editor.panelHist->isVisible());
    EXPECT_TRUE(Enabled(ACT_FILE_HISTORYOPEN));
    EXPECT_FALSE(Enabled(ACT_FILE_HISTORYCLOSE));
    EXPECT_TRUE(editor.state.FloorListHist.empty());
    EXPECT_EQ(FileHash(file), before) << "the earlier survey file is unchanged";
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(HistoryProjectTest, TheEngineSelectionBecomesTheProgramsOnBothMaps)
{
    const QString file = MakeEarlierSurvey();
    ASSERT_TRUE(history->OpenHistory(file));
    // Both maps start with panning, so the selection tool found on them afterwards can only come
    // from the next change. It is set on the history map alone, yet both maps must end with the
    // program's tool.
    editor.map->SetAction(engine::kActionPan);
    editor.hist->SetAction(engine::kActionPan);
    editor.hist->SetAction(engine::kActionSelect);
    EXPECT_EQ(editor.hist->Action(), engine::kActionProgramSelect);
    EXPECT_EQ(editor.map->Action(), engine::kActionProgramSelect);

    // The scale button: 1:100, or 1:500 while the main map shows a special floor.
    editor.state.IsSpecialFloor = true;
    // Derived from HistoryFloors to keep the caption lookup working, while the requested scale is
    // caught instead of being applied to a map.
    struct Scale : HistoryFloors {
        void SetHistMapScale(double d) override { *last = d; }
        double* last;
    };
    double last = 0;
    Scale scale;
    scale.last = &last;
    scale.state = &editor.state;
    editor.services().Install(&scale);
    editor.Actions().Execute(ACT_TOOL_ZOOM_STANDARTHIST);
    EXPECT_EQ(last, 500);
    // A scale picked from the menu is used as it is, even with a special floor on the main map.
    editor.Actions().Execute(POPUP_ZOOMTO_2000_HIST);
    EXPECT_EQ(last, 2000);
    // The local services object ends with this test, so the fixture's own is put back first.
    editor.services().Install(&floors);
}

// Every layer of the history map as the floor layer table has it: the wall layer (main_n)
// can be neither selected nor snapped to; rooms and objects can. The full wall style comes with
// the opening, the plain one with a floor switch.
TEST_F(HistoryProjectTest, EveryHistoryLayerHasTheOptionsAndStyleOfTheLayerTable)
{
    const QString file = MakeEarlierSurvey();
    ASSERT_TRUE(history->OpenHistory(file));
    struct Row {
        const char* kind;
        bool selectable;
        bool snappable;
    };
    const Row rows[] = {{"main", false, false}, {"room", true, true}, {"object", true, true}};
    const engine::Style& roomBorder = editor.state.StyleSet.StyleRoomBorderLine;
    // Opening already shows floor 1, so only floor 2 needs a switch. The floor number thus also
    // tells which wall style to expect.
    for (const int floor : {1, 2}) {
        if (floor == 2)
            editor.comboHist.setCurrentIndex(editor.comboHist.findData(2));
        ASSERT_EQ(HistLayers().size(), 3) << floor;
        for (const Row& row : rows) {
            const QString name = QStringLiteral("%1_%2@kvz_history").arg(row.kind).arg(floor);
            const engine::Layer* layer = editor.hist->Layers().Item(name);
            // Stops the test when the layer is missing, because the lines below dereference the
            // pointer.
            ASSERT_NE(layer, nullptr) << name.toStdString();
            EXPECT_TRUE(layer->Visible()) << name.toStdString();
            EXPECT_EQ(layer->Option5(), row.selectable) << name.toStdString();
            EXPECT_EQ(layer->Option6(), row.snappable) << name.toStdString();
            const engine::Style& style = layer->Style();
            if (QLatin1String(row.kind) == QLatin1String("main")) {
                EXPECT_EQ(style.Color, 0u);
                EXPECT_EQ(style.LineStyle, 0);
                EXPECT_EQ(style.FillColor, 0xFFFFFFu);
                // Floor 1 has the full wall style with a transparent fill and fill style 1. After
                // the switch the plain style applies, with an opaque fill and the default fill
                // style.
                EXPECT_EQ(style.FillTransparent, floor == 1) << floor;
                EXPECT_EQ(style.FillStyle, floor == 1 ? 1 : engine::Style().FillStyle) << floor;
            } else if (QLatin1String(row.kind) == QLatin1String("room")) {
                // Rooms follow the style set of the editor, so the expected values are read from
                // there and not written as numbers.
                EXPECT_EQ(style.Color, roomBorder.Color);
                EXPECT_EQ(style.LineStyle, roomBorder.LineStyle);
                EXPECT_EQ(style.LineWidth, roomBorder.LineWidth);
            }
        }
    }
}

} // namespace
