// Builds and edits the engine refuses, in the main window of a new project: every command that
// writes a record with an id of its own, when no free id is left, says so and writes nothing;
// every edit that moves a label, when the label's write is refused, takes the whole edit back
// and says so.

#include "tests/app/project_fixture_app.h"
#include "tests/support/modal_answer.h"
#include "tests/support/refused_writes.h"

#include "annotation/label_tools.h"
#include "common/error_panel.h"
#include "common/form_dialog.h"
#include "common/messages.h"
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

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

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
        engine::RecordsetPtr rs = Dataset(dataset)->Query(QStringLiteral("-1>0"));
        EXPECT_TRUE(rs->AddNew(g));
        for (const auto& [name, value] : fields)
            rs->SetFieldValue(name, value);
        EXPECT_TRUE(rs->Update());
        return rs->GetID();
    }
    void Select(const QString& dataset, std::initializer_list<qint64> ids)
    {
        engine::Selection& s = map->Selection();
        s.Clear();
        s.SetDataset(Dataset(dataset));
        for (qint64 id : ids)
            s.Add(id);
        form->services().Project().UpdateSelectionActions(true);
    }
    bool Run(ActionName name) { return form->Actions().Execute(name); }
    project::ToolTable& Tools() { return static_cast<project::Editor&>(*form).Tools(); }
    void Finish(project::ToolCode code, const engine::Geometry& g)
    {
        const project::ToolEntry* entry = Tools().Find(code);
        ASSERT_TRUE(entry && entry->hooks.finish);
        entry->hooks.finish(g);
    }
    // A press and release at the map point with the keys held.
    void ClickWith(double x, double y, Qt::KeyboardModifiers keys,
                   Qt::MouseButton button = Qt::LeftButton)
    {
        const QPointF px = map->MapToPixel({x, y});
        for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(t, px, map->mapToGlobal(px), button,
                          t == QEvent::MouseButtonPress ? button : Qt::NoButton, keys);
            QApplication::sendEvent(map, &e);
        }
    }
    // The generic dialog, once it shows, filled and confirmed, for as long as the answer lives.
    [[nodiscard]] static std::unique_ptr<kvz::test::ModalAnswer>
    Answer(std::function<void(common::TFormDialog&)> fill)
    {
        return std::make_unique<kvz::test::ModalAnswer>([fill](QWidget* shown) {
            auto* d = qobject_cast<common::TFormDialog*>(shown);
            ASSERT_NE(d, nullptr);
            fill(*d);
            d->SaveButton()->click();
        });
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

    const std::vector<Build> builds = {
        {"wall", [] {},
         [&] {
             ASSERT_TRUE(Run(ACT_WALL_CREATE_SIMPLE));
             Click(1, 8);
             Click(5, 8);
         }},
        {"round wall", [] {},
         [&] {
             ASSERT_TRUE(Run(ACT_WALL_CREATE_R_1PT));
             Click(3, 7);
             Click(4, 7);
         }},
        {"column", [] {},
         [&] {
             form->services().Project().ArmTool(project::kToolColumn);
             Click(5, 6);
         }},
        {"stairs", [] {},
         [&] {
             ASSERT_TRUE(Run(ACT_CREATE_STAIRS_SIMPLE1));
             Click(1, 6);
             Click(4, 6);
         }},
        // Before any opening cuts the room's walls open.
        {"room", [] {},
         [&] {
             form->services().Project().ArmTool(project::kToolRoom);
             Click(10.5, 3);
         }},
        {"internal area contour", [] {}, [&] { ASSERT_TRUE(Run(ACT_ROOM_INTERNAL_WALL)); }},
        {"window", [] {},
         [&] {
             ASSERT_TRUE(Run(ACT_CREATE_WND1));
             Click(10.5, 1.1);
         }},
        {"door", [] {},
         [&] {
             ASSERT_TRUE(Run(ACT_CREATE_DOOR_SIMPLE));
             Click(8.1, 3);
         }},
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
        {"distance", [] {},
         [&] {
             ASSERT_TRUE(Run(ACT_CREATE_DIST));
             Click(1, 9);
             Click(4, 9);
             Click(2, 9.5);
         }},
        {"rectangle", [] {},
         [&] {
             ASSERT_TRUE(Run(ACT_CREATE_RECT));
             Click(1, 9);
             Click(2, 9.6);
         }},
        {"symbol the map stores", [] {},
         [&] {
             ASSERT_TRUE(Run(ACT_CREATE_SYMBOL));
             Click(6, 9);
         }},
        {"paste",
         [&] {
             Select("object_1", {left});
             ASSERT_TRUE(Run(ACT_OBJ_COPY));
         },
         [&] { ASSERT_TRUE(Run(ACT_OBJ_PASTE)); }},
        {"clone", [&] { Select("object_1", {left}); },
         [&] {
             ASSERT_TRUE(Run(ACT_GEOBUILD_CLONE));
             const auto answer = Answer([](common::TFormDialog& d) {
                 Type(d, "B0", QStringLiteral("1"));
                 Type(d, "B1", QStringLiteral("2"));
             });
             Finish(project::kToolClone, engine::GeoLine(Points{{0, 0}, {1, 0}}));
         }},
        {"copy by a precise move with Alt", [&] { Select("object_1", {left}); },
         [&] {
             ASSERT_TRUE(Run(ACT_GEOBUILD_MOVE));
             ClickWith(1, 1, Qt::AltModifier);
             ClickWith(2, 2, Qt::AltModifier);
         }},
        {"flip with a copy", [&] { Select("object_1", {left}); },
         [&] {
             const auto answer = Answer([](common::TFormDialog& d) {
                 Type(d, "B0", U("Вертикально вправо"));
                 static_cast<QCheckBox*>(d.FieldControl(QStringLiteral("B1")))->setChecked(true);
             });
             ASSERT_TRUE(Run(ACT_GEOBUILD_FLIP));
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
        b.run();
        QApplication::processEvents();
        EXPECT_TRUE(Records() != before)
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
        {"precise move", Refused::Change,
         [&] {
             ASSERT_TRUE(Run(ACT_GEOBUILD_MOVE));
             ClickWith(1, 1, {});
             ClickWith(2, 1.5, {});
         }},
        {"copy by a precise move with Alt", Refused::Copy,
         [&] {
             ASSERT_TRUE(Run(ACT_GEOBUILD_MOVE));
             ClickWith(1, 1, Qt::AltModifier);
             ClickWith(2, 1.5, Qt::AltModifier);
         }},
        {"clone", Refused::Copy,
         [&] {
             ASSERT_TRUE(Run(ACT_GEOBUILD_CLONE));
             const auto answer = Answer([](common::TFormDialog& d) {
                 Type(d, "B0", QStringLiteral("1"));
                 Type(d, "B1", QStringLiteral("2"));
             });
             Finish(project::kToolClone, engine::GeoLine(Points{{0, 0}, {1, 0}}));
         }},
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
        {"flip", Refused::Change,
         [&] {
             const auto answer = Answer([](common::TFormDialog& d) {
                 Type(d, "B0", U("Вертикально вправо"));
                 static_cast<QCheckBox*>(d.FieldControl(QStringLiteral("B1")))->setChecked(false);
             });
             ASSERT_TRUE(Run(ACT_GEOBUILD_FLIP));
         }},
        {"flip with a copy", Refused::Copy,
         [&] {
             const auto answer = Answer([](common::TFormDialog& d) {
                 Type(d, "B0", U("Вертикально вправо"));
                 static_cast<QCheckBox*>(d.FieldControl(QStringLiteral("B1")))->setChecked(true);
             });
             ASSERT_TRUE(Run(ACT_GEOBUILD_FLIP));
         }},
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
