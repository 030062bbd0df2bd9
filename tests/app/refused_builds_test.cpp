// Builds and edits the engine refuses, in the main window of a new project: every command that
// writes a record with an id of its own, when no free id is left, says so and writes nothing;
// every edit that moves a label, when the label's write is refused, takes the whole edit back
// and says so.

#include "tests/app/project_fixture_app.h"
#include "tests/support/modal_answer.h"
#include "tests/support/records.h"
#include "tests/support/refused_writes.h"
#include "tests/support/test_support.h"

#include "annotation/conversion_dialog.h"
#include "annotation/label_tools.h"
#include "common/error_panel.h"
#include "common/form_dialog.h"
#include "common/messages.h"
#include "drawing/build_by_coordinates.h"
#include "drawing/construction_tools.h"
#include "engine/dataset.h"
#include "engine/datasource.h"
#include "engine/edit_history.h"
#include "engine/engine_error.h"
#include "engine/filter.h"
#include "engine/geometry_blob.h"
#include "engine/geometry_group.h"
#include "engine/geometry_shapes.h"
#include "engine/geometry_text.h"
#include "engine/recordset.h"
#include "engine/selection.h"
#include "project/action_names.h"
#include "project/editor.h"
#include "project/object_id.h"
#include "project/services.h"
#include "project/tool_code.h"
#include "project/tool_table.h"
#include "tests/support/labelled_object.h"
#include "walls/template_list.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QWindow>

#include <functional>
#include <map>
#include <memory>

using namespace project::action_names;

namespace {

using engine::Point;
using engine::Points;

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

engine::GeoRegion Box(double x0, double y0, double x1, double y1)
{
    return engine::GeoRegion(Points{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

class RefusedBuildsTest : public kvz::test::MapWiringTest {
protected:
    RefusedBuildsTest() : MapWiringTest(false) {}

    void SetUp() override
    {
        MapWiringTest::SetUp();
        // Clicks land where they are given.
        if (QAction* snapping = Action(ACT_SETT_SNAP); snapping && snapping->isChecked())
            snapping->trigger();
    }

    engine::DatasetPtr Dataset(const QString& name) const
    {
        return pc->Kvz()->Datasets().Item(name);
    }
    qint64 Add(const QString& dataset, const engine::Geometry& g,
               const std::map<QString, QString>& fields)
    {
        return kvz::test::AddRecord(*Dataset(dataset), g, fields);
    }
    // The QmIDs of the dataset's records stored after the record `after`.
    std::vector<qint64> StoredAfter(const QString& dataset, qint64 after) const
    {
        std::vector<qint64> ids;
        engine::RecordsetPtr rs = Dataset(dataset)->Query(QStringLiteral("QmID>%1").arg(after));
        for (bool ok = rs && rs->MoveFirst(); ok && !rs->IsEOF(); ok = rs->MoveNext())
            ids.push_back(rs->GetID());
        return ids;
    }
    qint64 LastStored(const QString& dataset) const
    {
        engine::RecordsetPtr rs = Dataset(dataset)->Query(QStringLiteral("order by QmID desc"));
        return rs && rs->MoveFirst() ? rs->GetID() : 0;
    }
    void Select(const QString& dataset, const std::vector<qint64>& ids)
    {
        engine::Selection& s = map->Selection();
        s.Clear();
        s.SetDataset(Dataset(dataset));
        for (qint64 id : ids)
            s.Add(id);
        form->services().Project().UpdateSelectionActions(true);
    }
    bool Run(ActionName name) { return form->Actions().Execute(name); }
    // The command, then a click at each map point.
    std::function<void()> Clicks(ActionName name, std::vector<Point> at)
    {
        return [this, name, at] {
            ASSERT_TRUE(Run(name));
            for (const Point& p : at)
                Click(p.X, p.Y);
        };
    }
    std::function<void()> Clicks(project::ToolCode tool, std::vector<Point> at)
    {
        return [this, tool, at] {
            form->services().Project().ArmTool(tool);
            for (const Point& p : at)
                Click(p.X, p.Y);
        };
    }
    project::ToolTable& Tools() { return static_cast<project::Editor&>(*form).Tools(); }
    void Finish(project::ToolCode code, const engine::Geometry& g)
    {
        const project::ToolEntry* entry = Tools().Find(code);
        ASSERT_TRUE(entry && entry->hooks.finish);
        entry->hooks.finish(g);
    }
    // A click at the map point with the keys held, through the window as the desktop sends
    // it, so that a tool that asks the keyboard's state finds them held too; then a move
    // without them, which leaves them up for what follows.
    void ClickWith(double x, double y, Qt::KeyboardModifiers keys)
    {
        QWindow* window = form->windowHandle();
        ASSERT_NE(window, nullptr);
        const QPoint at = map->mapTo(form.get(), map->MapToPixel({x, y}).toPoint());
        QTest::mouseClick(window, Qt::LeftButton, keys, at);
        QTest::mouseMove(window, at + QPoint(1, 0));
        ASSERT_EQ(QGuiApplication::keyboardModifiers(), Qt::NoModifier);
    }
    // The precise move from (1, 1) to `to`, its clicks with the keys held.
    std::function<void()> PreciseMove(Qt::KeyboardModifiers keys, Point to)
    {
        return [this, keys, to] {
            ASSERT_TRUE(Run(ACT_GEOBUILD_MOVE));
            ClickWith(1, 1, keys);
            ClickWith(to.X, to.Y, keys);
        };
    }
    // The dialog of type D, once it shows, answered by act, for as long as the answer lives.
    template <typename D>
    [[nodiscard]] static std::unique_ptr<kvz::test::ModalAnswer>
    AnswerWith(std::function<void(D&)> act)
    {
        return std::make_unique<kvz::test::ModalAnswer>([act](QWidget* shown) {
            auto* d = qobject_cast<D*>(shown);
            ASSERT_NE(d, nullptr) << shown->metaObject()->className();
            act(*d);
        });
    }
    // The generic dialog, filled and confirmed.
    [[nodiscard]] static std::unique_ptr<kvz::test::ModalAnswer>
    Answer(std::function<void(common::TFormDialog&)> fill)
    {
        return AnswerWith<common::TFormDialog>([fill](common::TFormDialog& d) {
            fill(d);
            d.SaveButton()->click();
        });
    }
    // The clone of the selection, one copy along a line of 1 m.
    std::function<void()> Clone()
    {
        return [this] {
            ASSERT_TRUE(Run(ACT_GEOBUILD_CLONE));
            const auto answer = Answer([](common::TFormDialog& d) {
                Type(d, "B0", QStringLiteral("1"));
                Type(d, "B1", QStringLiteral("2"));
            });
            Finish(project::kToolClone, engine::GeoLine(Points{{0, 0}, {1, 0}}));
        };
    }
    // The flip to the right of the selection, with a copy or in place.
    std::function<void()> Flip(bool copy)
    {
        return [this, copy] {
            const auto answer = Answer([copy](common::TFormDialog& d) {
                Type(d, "B0", U("Вертикально вправо"));
                static_cast<QCheckBox*>(d.FieldControl(QStringLiteral("B1")))->setChecked(copy);
            });
            ASSERT_TRUE(Run(ACT_GEOBUILD_FLIP));
        };
    }
    static void Type(common::TFormDialog& d, const char* field, const QString& text)
    {
        QWidget* w = d.FieldControl(QString::fromLatin1(field));
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            edit->setText(text);
        else if (auto* combo = qobject_cast<QComboBox*>(w))
            combo->setEditText(text);
    }
    // The wall layer rebuilt from the walls stored so far.
    void Recombined()
    {
        form->services().Walls().WallUpdateMessage();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Dataset("main_1")->RecordCount() > 0; }, 10000));
        map->Refresh();
    }
    // Every record of every dataset of the project, fields and geometry, but the wall layer:
    // the wall pass rebuilds that from the walls whenever it runs.
    QStringList Records() const
    {
        QStringList out;
        const engine::DatasetList list = pc->Kvz()->Datasets();
        for (int i = 1; i <= list.Count(); ++i) {
            const engine::DatasetPtr d = list.Item(i);
            if (!d || !d->IsVector() || d->Name().startsWith(QLatin1String("main_")))
                continue;
            engine::RecordsetPtr rs = d->Query(QString());
            for (bool ok = rs && rs->MoveFirst(); ok && !rs->IsEOF(); ok = rs->MoveNext()) {
                QString line = d->Name();
                const engine::FieldInfos fields = rs->GetFieldInfos();
                for (const engine::FieldInfo& f : fields.Data())
                    line += QLatin1Char('|') + f.Name + QLatin1Char('=') +
                            rs->GetFieldValueText(f.Name);
                if (const engine::GeometryPtr g = rs->GetGeometry())
                    line +=
                        QLatin1Char('|') + QString::fromLatin1(engine::EncodeGeometry(*g).toHex());
                out << line;
            }
        }
        return out;
    }
    // What the program told the user since the last call: its boxes and its refusal panel.
    QString Told()
    {
        QString told = TakeBoxTexts().join(QLatin1Char('\n'));
        if (form->RefusalPanel()->isVisible())
            told += QLatin1Char('\n') + form->RefusalPanel()->Caption();
        form->HideRefusal();
        return told;
    }
    int Steps() const { return map->EditHistory() ? map->EditHistory()->Count() : 0; }

    // The stairs palette of the "Лестницы" page.
    walls::TemplateList* StairsPalette() const
    {
        return form->findChild<walls::TemplateList*>(QStringLiteral("ListViewStairs"));
    }
    // A library of one interior object, "Мебель" / "Шкаф", shown on the "Интерьер" page.
    void LoadInteriorLibrary()
    {
        const QString root = File(QStringLiteral("library"));
        const QString category = QDir(root).filePath(U("Мебель"));
        ASSERT_TRUE(QDir().mkpath(category));
        for (const char* ext : {".gml", ".dat"}) {
            const QString name = U("Шкаф") + QLatin1String(ext);
            const QString to = QDir(category).filePath(name);
            ASSERT_TRUE(QFile::exists(to) ||
                        QFile::copy(kvz::test::sourceDir() +
                                        U("/resources/library/Мебель/") + name,
                                    to));
        }
        form->services().Styles().LoadObjectLibrary(root);
    }
    // The object picked on its page by a double click on its node, as a user arms the tool.
    void PickInteriorObject()
    {
        auto* pages = form->findChild<QTabWidget*>(QStringLiteral("PageControlManager"));
        auto* tree = form->findChild<QTreeWidget*>(QStringLiteral("TreeViewObject"));
        ASSERT_TRUE(pages && tree && tree->topLevelItemCount() == 1);
        pages->setCurrentWidget(form->SidePage(QStringLiteral("TabSheetObject")));
        tree->expandAll();
        QApplication::processEvents();
        QTreeWidgetItem* object = tree->topLevelItem(0)->child(0);
        ASSERT_NE(object, nullptr);
        QTest::mouseDClick(
            form->windowHandle(), Qt::LeftButton, {},
            tree->viewport()->mapTo(form.get(), tree->visualItemRect(object).center()));
        ASSERT_EQ(State().ToolMode, project::kToolLibraryObject);
    }
};

// A command, what it needs beforehand (made while ids are free), and what it does.
struct Build {
    const char* name;
    std::function<void()> prepare;
    std::function<void()> run;
};

} // namespace

TEST_F(RefusedBuildsTest, EveryBuildWithoutAFreeIdSaysSoAndWritesNothing)
{
    const QString taken = QStringLiteral("1111111");
    // The one id every draw below comes back with, on a record no command touches.
    Add("object_1", engine::GeoPoint(13.5, 9.5), {{"id_", taken}});
    // A room of four walls.
    const qint64 bottom =
        Add("object_1", Box(8, 1, 13, 1.2), {{"type_", "wall"}, {"id_", "1000001"}});
    Add("object_1", Box(8, 4.8, 13, 5), {{"type_", "wall"}, {"id_", "1000002"}});
    const qint64 left =
        Add("object_1", Box(8, 1.2, 8.2, 4.8), {{"type_", "wall"}, {"id_", "1000003"}});
    Add("object_1", Box(12.8, 1.2, 13, 4.8), {{"type_", "wall"}, {"id_", "1000004"}});
    // Two walls that meet in a corner only.
    const qint64 joinA =
        Add("object_1", Box(1, 1, 3, 1.2), {{"type_", "wall"}, {"id_", "1000005"}});
    const qint64 joinB =
        Add("object_1", Box(3, 1.2, 3.2, 3), {{"type_", "wall"}, {"id_", "1000006"}});
    Recombined();
    const QString floor99 = U("межевой план");

    // The point file the picket import reads: one named picket.
    const QString pickets = File(QStringLiteral("pickets.txt"));
    {
        QFile f(pickets);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("P1, 6.5, 8.5\r\n");
    }

    const std::vector<Build> builds = {
        {"wall", [] {}, Clicks(ACT_WALL_CREATE_SIMPLE, {{1, 8}, {5, 8}})},
        {"round wall", [] {}, Clicks(ACT_WALL_CREATE_R_1PT, {{3, 7}, {4, 7}})},
        {"column", [] {}, Clicks(project::kToolColumn, {{5, 6}})},
        {"stairs", [] {}, Clicks(ACT_CREATE_STAIRS_SIMPLE1, {{1, 6}, {4, 6}})},
        {"stairs join",
         [&] {
             // A flight and a platform after it, drawn while ids are free.
             const qint64 last = LastStored("object_1");
             Clicks(ACT_CREATE_STAIRS_SIMPLE1, {{9, 6}, {11, 6}})();
             ASSERT_NE(StairsPalette(), nullptr);
             StairsPalette()->Choose(2);
             Click(11, 6);
             Click(12.5, 6);
             const std::vector<qint64> parts = StoredAfter("object_1", last);
             ASSERT_EQ(parts.size(), 2u);
             Action(ACT_TOOL_SELECT)->trigger();
             Select("object_1", parts);
         },
         [&] { StairsPalette()->Choose(9); }},
        // Before any opening cuts the room's walls open.
        {"room", [] {}, Clicks(project::kToolRoom, {{10.5, 3}})},
        {"internal area contour", [] {}, [&] { ASSERT_TRUE(Run(ACT_ROOM_INTERNAL_WALL)); }},
        {"window", [] {}, Clicks(ACT_CREATE_WND1, {{10.5, 1.1}})},
        {"door", [] {}, Clicks(ACT_CREATE_DOOR_SIMPLE, {{8.1, 3}})},
        {"wall join",
         [&] {
             Select("object_1", {joinA, joinB});
         },
         [&] {
             const auto answer = Answer([](common::TFormDialog&) {});
             ASSERT_TRUE(Run(ACT_WALL_CONJION));
         }},
        {"wall cut", [&] { Select("object_1", {bottom}); },
         [&] {
             ASSERT_TRUE(Run(ACT_WALL_BREAK));
             Finish(project::kToolWallBreak, engine::GeoRect({10, 2}, {11, 0}));
         }},
        {"dimensions of the rooms",
         [&] {
             Add("room_1", Box(8.2, 1.2, 12.8, 4.8), {{"id_", "1000007"}});
         },
         [&] { ASSERT_TRUE(Run(ACT_DIST_CREATE)); }},
        {"distance", [] {}, Clicks(ACT_CREATE_DIST, {{1, 9}, {4, 9}, {2, 9.5}})},
        {"rectangle", [] {}, Clicks(ACT_CREATE_RECT, {{1, 9}, {2, 9.6}})},
        {"symbol the map stores", [] {}, Clicks(ACT_CREATE_SYMBOL, {{6, 9}})},
        {"interior object from the library", [&] { LoadInteriorLibrary(); },
         [&] {
             PickInteriorObject();
             Click(6.5, 8.5);
         }},
        {"build by coordinates", [] {},
         [&] {
             const auto answer =
                 AnswerWith<drawing::TFormGeoBuildManual>([](drawing::TFormGeoBuildManual& d) {
                     d.ComboBoxAction->setCurrentIndex(0);
                     d.SetCell(0, 0, QStringLiteral("6.5"));
                     d.SetCell(0, 1, QStringLiteral("8.5"));
                     d.BOk->click();
                 });
             ASSERT_TRUE(Run(ACT_GEOBUILD_MANUAL));
         }},
        {"picket import",
         [&] {
             auto* tools =
                 dynamic_cast<drawing::ConstructionTools*>(&form->services().Constructions());
             ASSERT_NE(tools, nullptr);
             tools->FileChooser = [pickets](bool save, QString& path, int& filter) {
                 EXPECT_FALSE(save);
                 path = pickets;
                 filter = drawing::kFilterNameXY;
                 return true;
             };
         },
         [&] {
             // No zoom to the floor afterwards: the clicks of the other cases stay where they
             // are.
             answer = [](const common::MessageRequest&) { return int(common::mrNo); };
             ASSERT_TRUE(Run(ACT_GEOBUILD_POINT_FROM_FILE_NXY));
             answer = nullptr;
         }},
        {"paste",
         [&] {
             Select("object_1", {left});
             ASSERT_TRUE(Run(ACT_OBJ_COPY));
         },
         [&] { ASSERT_TRUE(Run(ACT_OBJ_PASTE)); }},
        {"clone", [&] { Select("object_1", {left}); }, Clone()},
        {"copy by a precise move with Alt", [&] { Select("object_1", {left}); },
         PreciseMove(Qt::AltModifier, {2, 2})},
        {"wall copy by a move with Alt", [&] { Select("object_1", {left}); },
         [&] {
             ASSERT_TRUE(Run(ACT_WALL_MOVE));
             ClickWith(1, 1, Qt::AltModifier);
             ClickWith(1.5, 2, Qt::AltModifier);
         }},
        {"flip with a copy", [&] { Select("object_1", {left}); }, Flip(true)},
        {"typical object",
         [&] { Select("object_1", {Add("object_1", Box(5.5, 7, 7, 8), {{"id_", "1000011"}})}); },
         [&] {
             const auto answer =
                 AnswerWith<annotation::TFormConvToObj>([](annotation::TFormConvToObj& d) {
                     d.ComboBoxEx1->setCurrentIndex(6); // "Підвал"
                     d.ButtonOK->click();
                 });
             ASSERT_TRUE(Run(ACT_GEOBUILD_OBJCONVERT));
         }},
        {"ungroup",
         [&] {
             engine::GeoCompound group;
             group.AddGeometry(Box(1, 3, 2, 4));
             group.AddGeometry(Box(3, 3, 4, 4));
             Select("object_1", {Add("object_1", group, {{"id_", "1000008"}})});
         },
         [&] { ASSERT_TRUE(Run(ACT_GEOBUILD_UNGROUP)); }},
        {"line split",
         [&] {
             Select("object_1", {Add("object_1", engine::GeoLine(Points{{1, 5}, {2, 5}, {3, 5}}),
                                     {{"id_", "1000009"}})});
         },
         [&] {
             ASSERT_TRUE(Run(ACT_ANALYSE_SPLIT_LINE));
             Finish(project::kToolSplitLine, engine::GeoPoint(2, 5));
         }},
        {"picket name", [&] { Select("object_1", {Add("object_1", engine::GeoPoint(6, 5), {})}); },
         [&] {
             const auto answer =
                 Answer([](common::TFormDialog& d) { Type(d, "B0", QStringLiteral("П1")); });
             ASSERT_TRUE(Run(ACT_GEOBUILD_POINT_RENAME));
         }},
        {"cosmetics kept as dimensions",
         [&] {
             engine::GeoText t;
             t.AddPart({.Text = QStringLiteral("1"), .X = 6, .Y = 4});
             Add("cosmetic_1", t, {});
         },
         [&] { ASSERT_TRUE(Run(ACT_GEOBUILD_COSMO_SAVE)); }},
        {"information saved for a record without an id",
         [&] {
             Select("object_1", {Add("object_1", Box(1, 7.5, 2, 8), {{"level_", "house"}})});
             form->services().Rooms().ShowObjectInfo(false, false);
         },
         [&] { form->services().Rooms().SaveObjectInfo(); }},
        {"materials of a structure shown the first time",
         [&] {
             Combo()->setCurrentIndex(Combo()->findText(floor99));
             ASSERT_EQ(Combo()->currentText(), floor99);
             Select("object_99",
                    {Add("object_99", Box(1, 1, 3, 3),
                         {{"level_", "house"}, {"obj_name", U("Жилой дом")}, {"id_", "1000010"}})});
         },
         [&] { form->services().Rooms().ShowMaterialPanel(false); }},
    };

    for (const Build& b : builds) {
        SCOPED_TRACE(b.name);
        Action(ACT_TOOL_SELECT)->trigger();
        map->Selection().Clear();
        b.prepare();
        QApplication::processEvents();
        Told();
        const QStringList before = Records();
        const int steps = Steps();
        // An engine text from before, which no refusal below may show as its reason.
        engine::EngineError().Set(QStringLiteral("an older engine message"));
        {
            const project::ScopedObjectIdDraw noneFree([&] { return taken; });
            b.run();
            QApplication::processEvents();
        }
        const QString told = Told();
        EXPECT_TRUE(told.contains(project::NoFreeObjectIdText())) << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral("an older engine message")))
            << told.toStdString();
        EXPECT_TRUE(Records() == before) << "something was written";
        EXPECT_EQ(Steps(), steps);
        // With ids free the same command does write: the case is one that draws an id.
        Action(ACT_TOOL_SELECT)->trigger();
        b.prepare();
        QApplication::processEvents();
        const QStringList ready = Records();
        b.run();
        QApplication::processEvents();
        EXPECT_TRUE(Records() != ready)
            << "nothing written with ids free: " << Told().toStdString();
        Told();
        if (Combo()->currentText() == floor99)
            Combo()->setCurrentIndex(0);
    }
}

TEST_F(RefusedBuildsTest, AnEditWhoseLabelCannotBeWrittenLeavesTheFloorAsItWasAndSaysSo)
{
    auto* labels = dynamic_cast<annotation::LabelTools*>(&form->services().Labels());
    ASSERT_NE(labels, nullptr);
    engine::Dataset& objects = *Dataset("object_1");
    // Which write of the label the engine refuses: the change of its text row, or the copy of
    // it (a label row has no id_ of its own).
    enum class Refused { Change, Copy };
    const struct {
        const char* name;
        Refused refused;
        std::function<void()> run;
    } edits[] = {
        {"precise move", Refused::Change, PreciseMove({}, {2, 1.5})},
        {"copy by a precise move with Alt", Refused::Copy, PreciseMove(Qt::AltModifier, {2, 1.5})},
        {"clone", Refused::Copy, Clone()},
        {"turn to a line", Refused::Change,
         [&] {
             ASSERT_TRUE(Run(ACT_GEOBUILD_ROTATE_TOLINE));
             Finish(project::kToolRotateToLine, engine::GeoLine(Points{{0, 0}, {1, 2}}));
         }},
        {"turn by three points", Refused::Change,
         [&] {
             ASSERT_TRUE(Run(ACT_GEOBUILD_ROTATE_BY3PT));
             for (const Point& p : {Point{1, 1}, Point{2, 1}, Point{1, 2}})
                 Finish(project::kToolRotateBy3Points, engine::GeoPoint(p));
         }},
        {"flip", Refused::Change, Flip(false)},
        {"flip with a copy", Refused::Copy, Flip(true)},
        {"rotate", Refused::Change,
         [&] {
             const auto answer =
                 Answer([](common::TFormDialog& d) { Type(d, "B0", QStringLiteral("90")); });
             ASSERT_TRUE(Run(ACT_GEOBUILD_ROTATE));
         }},
        {"scale", Refused::Change,
         [&] {
             const auto answer =
                 Answer([](common::TFormDialog& d) { Type(d, "B0", QStringLiteral("2")); });
             ASSERT_TRUE(Run(ACT_GEOBUILD_SCALE));
         }},
    };
    int n = 0;
    for (const auto& e : edits) {
        SCOPED_TRACE(e.name);
        const double x = 20.0 * ++n;
        const kvz::test::LabelledObject h = kvz::test::AddLabelledHouse(
            *labels, objects, Box(x, 0, x + 4, 4), QString::number(3400000 + n), {x + 7, 6});
        Action(ACT_TOOL_SELECT)->trigger();
        Select("object_1", {h.object, h.textRow, h.lineRow});
        Told();
        const QStringList before = Records();
        const int steps = Steps();
        ASSERT_TRUE(e.refused == Refused::Change
                        ? kvz::test::RefuseWrites(objects, kvz::test::Write::Update, h.textRow)
                        : kvz::test::RefuseNewRecordsWithout(objects, "id_"));
        e.run();
        QApplication::processEvents();
        ASSERT_TRUE(kvz::test::AllowWrites(objects));
        EXPECT_TRUE(Records() == before) << "the edit was kept in part";
        EXPECT_EQ(Steps(), steps);
        EXPECT_FALSE(Told().isEmpty()) << "the refused edit said nothing";
        // Allowed, the same edit is made.
        Action(ACT_TOOL_SELECT)->trigger();
        Select("object_1", {h.object, h.textRow, h.lineRow});
        e.run();
        QApplication::processEvents();
        EXPECT_TRUE(Records() != before) << "the edit did nothing when allowed";
        Told();
    }
}
