// The rooms subsystem in the main window: the map's quick menu and the information panel on
// the real main map of a new project.

#include "tests/app/project_fixture_app.h"
#include "tests/support/test_support.h"

#include "engine/filter.h"
#include "engine/geometry_shapes.h"
#include "engine/recordset.h"
#include "engine/selection.h"
#include "project/map_view_controller.h"
#include "project/action_names.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QTabWidget>

using namespace project::action_names;

namespace {

using kvz::test::MapWiringTest;

using RoomsWiringTest = MapWiringTest;

// The Cyrillic captions in this file are UTF-8. Read as Latin-1, each byte would become a
// character of its own and no caption would match.
QString U(const char* text)
{
    return QString::fromUtf8(text);
}

TEST_F(RoomsWiringTest, TheAbrisQuickMenuMakesAFreeShapeAStructure)
{
    // The site plan of the new project, a free region drawn on it.
    Combo()->setCurrentIndex(Combo()->findText(U("межевой план")));
    // Lets events queued by the floor change run before the suffix is checked.
    QApplication::processEvents();
    ASSERT_EQ(pc->FloorSuffix(), QStringLiteral("99"));
    const engine::DatasetPtr objects = pc->Kvz()->Datasets().Item(QStringLiteral("object_99"));
    ASSERT_TRUE(objects);
    // The filter is false for any row, so the recordset opens empty and serves just to add the new
    // region.
    engine::RecordsetPtr rs = objects->Query(QStringLiteral("-1>0"));
    ASSERT_TRUE(rs->AddNew(engine::GeoRegion(engine::Points{{1, 1}, {4, 1}, {4, 3}, {1, 3}})));
    rs->SetFieldValue(QStringLiteral("id_"), QStringLiteral("7654321"));
    ASSERT_TRUE(rs->Update());
    const qint64 id = rs->GetID();
    // The region spans x 1 to 4 and y 1 to 3, so the click at (2, 2) falls inside it.
    map->SetViewBounds({0, 10, 14, 0});
    Action(ACT_TOOL_SELECT)->trigger();
    Click(2, 2);
    ASSERT_EQ(map->Selection().Count(), 1);
    ASSERT_EQ(map->Selection().IDs().front(), id);

    project::MapViewController* view = form->MapView();
    // Asked for after the click, so the item acts on the one selected region.
    QMenu* menu = view->QuickMenuWidget(view->ChosenQuickMenu());
    ASSERT_TRUE(menu);
    QAction* item = nullptr;
    for (QAction* a : menu->actions())
        if (a->objectName() == QLatin1String("POPUP_QUICK_ABRIS_DEFINE_ASHOUSE"))
            item = a;
    ASSERT_TRUE(item);
    EXPECT_EQ(item->text(), U("Сделать объектом сооружений"));
    item->trigger();

    auto* kind = form->findChild<QComboBox*>(QStringLiteral("EInfoLevel"));
    ASSERT_TRUE(kind);
    EXPECT_EQ(kind->currentText(), U("Сооружение"));
    // A fresh query by id reads what was stored, not what the recordset used for adding still
    // holds.
    rs = objects->Query(engine::QmIdEquals(id));
    ASSERT_TRUE(rs && rs->MoveFirst());
    EXPECT_EQ(rs->GetFieldValueText(QStringLiteral("level_")), QStringLiteral("house"));
}

TEST_F(RoomsWiringTest, TheAmenityPageIsCaptionedAsSurveyorsKnowIt)
{
    QWidget* page = form->SidePage(QStringLiteral("TabSheetMaterial"));
    ASSERT_TRUE(page);
    QTabWidget* tabs = nullptr;
    // QTabWidget keeps its pages in an inner stacked widget, so the page's direct parent is not
    // the tab widget and the search has to climb.
    for (QWidget* w = page->parentWidget(); w && !tabs; w = w->parentWidget())
        tabs = qobject_cast<QTabWidget*>(w);
    ASSERT_TRUE(tabs);
    EXPECT_EQ(tabs->tabText(tabs->indexOf(page)), U("Благоус."));
}

} // namespace
