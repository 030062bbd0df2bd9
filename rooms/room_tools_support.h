#pragma once

// Small helpers the parts of the rooms controller share.

#include "engine/recordset.h"
#include "project/editor.h"
#include "project/main_state.h"
#include "project/services.h"
#include "rooms/room_records.h"

#include <QString>

namespace rooms {

inline QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// A field of the current record, "NULL" read as empty.
inline QString Text(const engine::Recordset& rs, const char* name)
{
    return NullAsEmpty(rs.GetFieldValueText(QString::fromLatin1(name)));
}

// Room creation, armed as every tool is.
inline void ArmRoomTool(project::Editor& editor)
{
    editor.State().ToolMode = project::kToolRoom;
    editor.services().Project().StartCreateTool();
    editor.SetStatusText(project::kStatusTool, U("Текущий инструмент: Определение помещений"));
}

} // namespace rooms
