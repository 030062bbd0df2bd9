// The print module as a user sees it, for a screen grab: a small plan stored as "План", the
// templates of a folder, the first template opened with project texts, for some seconds.
// usage: output_preview_demo <templates folder> <seconds>

#include "common/global_var.h"
#include "engine/dataset.h"
#include "engine/datasource.h"
#include "engine/geometry.h"
#include "engine/layout_control.h"
#include "engine/map_control.h"
#include "engine/recordset.h"
#include "engine/resource_library.h"
#include "engine/workspace.h"
#include "output/print_preview.h"
#include "project/project_datasets.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

void Add(const engine::DatasetPtr& d, const engine::Geometry& g)
{
    // The condition is never true, so the recordset comes back empty and serves only for
    // appending. A failure is printed and the demo goes on without that shape.
    auto rs = d->Query(QStringLiteral("-1>0"));
    if (!rs || !rs->AddNew(g) || !rs->Update())
        std::fprintf(stderr, "cannot add a record\n");
}

engine::GeoRegion Box(double x0, double y0, double x1, double y1, const engine::Style& s)
{
    // The four corners run counter-clockwise from (x0, y0), and the first is not repeated at the
    // end.
    engine::GeoRegion r(engine::Points{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
    r.SetStyle(s);
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Both arguments are read below without another check, so the count is tested first.
    if (argc < 3) {
        std::fprintf(stderr, "usage: output_preview_demo <templates> <seconds>\n");
        return 2;
    }
    // Declared before the workspace, so it is destroyed after it and the folder is removed once
    // the datasource inside is no longer in use.
    QTemporaryDir dir;
    common::GlobalVar().Settings.TemplatesDir = QString::fromLocal8Bit(argv[1]);
    common::GlobalVar().Settings.SessionDir = dir.path();

    engine::Workspace ws;
    // The path starts at the folder of the executable, not the current one, so the demo can be
    // started from anywhere.
    ws.Resources().LoadDefaultLibraries(QCoreApplication::applicationDirPath() +
                                        QStringLiteral("/../../bin"));
    auto kvz = ws.CreateDataSource(QDir(dir.path()).filePath(QStringLiteral("plan.sdb")),
                                   QStringLiteral("kvz"));
    if (!kvz || !project::CreateFloorDatasets(*kvz, 1))
        return 1;
    // Outer walls, a partition and two rooms of a small flat.
    engine::Style wall;
    wall.FillStyle = 0;
    wall.FillColor = 0x808080;
    const engine::DatasetPtr objects = kvz->Datasets().Item(QStringLiteral("object_1"));
    // The outer walls are 0.4 thick around a plan of 10 by 8 and overlap at the corners. The
    // partition is 0.2 thick and runs between their inner faces, which leaves rooms of 5.5 by 7.2
    // and 3.5 by 7.2.
    Add(objects, Box(0, 0, 10, 0.4, wall));
    Add(objects, Box(0, 7.6, 10, 8, wall));
    Add(objects, Box(0, 0, 0.4, 8, wall));
    Add(objects, Box(9.6, 0, 10, 8, wall));
    Add(objects, Box(5.9, 0.4, 6.1, 7.6, wall));
    engine::Style room;
    room.FillStyle = 0;
    // Colours hold red in the lowest byte: 0xC0C0FF is red FF, green C0, blue C0, a light red, and
    // 0x0000FF is pure red.
    room.FillColor = 0xC0C0FF;
    room.Color = 0x0000FF;
    const engine::DatasetPtr rooms = kvz->Datasets().Item(QStringLiteral("room_1"));
    Add(rooms, Box(0.4, 0.4, 5.9, 7.6, room));
    Add(rooms, Box(6.1, 0.4, 9.6, 7.6, room));

    engine::MapControl map;
    map.resize(800, 600);
    map.Connect(&ws);
    map.Layers().Add(rooms);
    map.Layers().Add(objects);
    // A scale of 0.01 is 1:100, and (5, 4) is the middle of the plan. The view is set before
    // saving so that the stored map carries it.
    map.SetViewScale(0.01);
    map.SetCenter({5, 4});
    map.SaveMapAs(QStringLiteral("План"));

    output::TFormPrintPreview preview;
    output::PrintParameters& p = preview.Parameters();
    p.Address = QStringLiteral("Московская обл.,  \r\n г. Клин,  \r\n ул. Ленина, Д.5");
    p.Litera = QStringLiteral("А");
    p.Kvartira = QStringLiteral("3");
    p.FloorTitle = QStringLiteral("1-й этаж");
    p.DateInv = QStringLiteral("05.03.2010");
    p.Podgotovil = QStringLiteral("Иванов И.И.");
    p.Proveril = QStringLiteral("Петров П.П.");
    p.ProektOrgan = QStringLiteral("ГУП \"Техинвентаризация\"");
    p.PlanCenterX = 5;
    p.PlanCenterY = 4;
    // The layout is connected to the workspace with the stored map before a row is chosen, because
    // choosing the row opens the template.
    preview.QuonLayout1()->Connect(&ws);
    preview.show();
    preview.ListBoxTempl()->setCurrentRow(0);
    // Fractions of a second count: 2.5 gives 2500 ms. Text that is not a number becomes 0, and the
    // demo quits as soon as the event loop starts.
    QTimer::singleShot(static_cast<int>(QString::fromLocal8Bit(argv[2]).toDouble() * 1000), &app,
                       &QApplication::quit);
    return app.exec();
}
