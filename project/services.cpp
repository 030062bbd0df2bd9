/*
 * Holds the table of installed services, in which every pointer refers to a real object from
 * construction on. NullOf supplies one shared do-nothing instance per interface; the constructor
 * and Install(nullptr) both point to it, so callers use the accessors without null checks. The
 * ...Installed queries compare addresses with that same instance.
 */
#include "project/services.h"

#include "project/editor.h"
#include "project/null_services.h"
#include "project/tool_table.h"

#include "engine/recordset.h"

namespace project {
namespace {

// The address serves as the mark of "nothing installed", so a null object made anywhere else would
// count as an installed service.
template <typename T> T& NullOf()
{
    static T instance;
    return instance;
}

} // namespace

TDinLetterRec RecordsetOrder(engine::Recordset& rs)
{
    TDinLetterRec entries;
    int number = 0;
    // A failed MoveFirst skips the loop and gives an empty order. Letters "A", "NULL", "B" give
    // (1, "A"), (2, ""), (3, "B").
    for (bool ok = rs.MoveFirst(); ok && !rs.IsEOF(); ok = rs.MoveNext()) {
        LETTERREC entry;
        entry.Number = ++number;
        const QString letter = rs.GetFieldValueText(QStringLiteral("letter"));
        entry.Letter = letter == QLatin1String("NULL") ? QString() : letter;
        entries.push_back(entry);
    }
    return entries;
}

Services::Services()
    : project_(&NullOf<NoProjectServices>()), walls_(&NullOf<NoWallServices>()),
      rooms_(&NullOf<NoRoomServices>()), drawing_(&NullOf<NoDrawingServices>()),
      constructions_(&NullOf<NoConstructionServices>()), labels_(&NullOf<NoLabelServices>()),
      styles_(&NullOf<NoStyleServices>()), output_(&NullOf<NoOutputServices>()),
      reports_(&NullOf<NoReportServices>()), styleSync_(&NullOf<NoStyleSyncServices>()),
      tools_(std::make_unique<ToolTable>())
{
}

// Defined here, where ToolTable is a complete type, as the unique_ptr needs to delete it.
Services::~Services() = default;

bool Services::ProjectInstalled() const
{
    return project_ != &NullOf<NoProjectServices>();
}

ToolTable& Editor::Tools()
{
    return services().Tools();
}

bool Services::StylesInstalled() const
{
    return styles_ != &NullOf<NoStyleServices>();
}

bool Services::ReportsInstalled() const
{
    return reports_ != &NullOf<NoReportServices>();
}

// Only the pointer changes; the service replaced is neither deleted nor told, so ownership stays
// with whoever installed it.
void Services::Install(ProjectServices* s)
{
    project_ = s ? s : &NullOf<NoProjectServices>();
}
void Services::Install(WallServices* s)
{
    walls_ = s ? s : &NullOf<NoWallServices>();
}
void Services::Install(RoomServices* s)
{
    rooms_ = s ? s : &NullOf<NoRoomServices>();
}
void Services::Install(DrawingServices* s)
{
    drawing_ = s ? s : &NullOf<NoDrawingServices>();
}
void Services::Install(ConstructionServices* s)
{
    constructions_ = s ? s : &NullOf<NoConstructionServices>();
}
void Services::Install(LabelServices* s)
{
    labels_ = s ? s : &NullOf<NoLabelServices>();
}
void Services::Install(StyleServices* s)
{
    styles_ = s ? s : &NullOf<NoStyleServices>();
}
void Services::Install(OutputServices* s)
{
    output_ = s ? s : &NullOf<NoOutputServices>();
}
void Services::Install(ReportServices* s)
{
    reports_ = s ? s : &NullOf<NoReportServices>();
}
void Services::Install(StyleSyncServices* s)
{
    styleSync_ = s ? s : &NullOf<NoStyleSyncServices>();
}

} // namespace project
