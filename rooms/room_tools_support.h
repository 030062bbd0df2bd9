#pragma once

// Small helpers the parts of the rooms controller share.

#include "engine/datasource.h"
#include "engine/edit_history.h"
#include "engine/recordset.h"
#include "project/editor.h"
#include "project/main_state.h"
#include "project/services.h"
#include "rooms/room_records.h"

#include <QString>

#include <optional>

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

// One step of the map's edit history around the writes, or one transaction when the map has no
// history of this datasource: leaving the scope without End() takes every write back.
class Step {
public:
    Step(engine::DataSource& kvz, engine::EditHistory* history, int kind)
    {
        if (history && history->DataSource().get() == &kvz)
            guard_.emplace(*history, kind);
        else
            transaction_.emplace(kvz);
    }
    [[nodiscard]] bool Ok() const { return guard_ ? guard_->Ok() : transaction_->Ok(); }
    // records: recorded with the flag before the step closes (null: nothing more to record).
    bool End(engine::EditHistory* history, const engine::Recordset* records, int flag)
    {
        if (!guard_)
            return transaction_->Commit();
        if (history && records && !records->IDs().empty())
            history->AddToBatch(flag, *records);
        return guard_->End();
    }

private:
    std::optional<engine::BatchGuard> guard_;
    std::optional<engine::WriteTransaction> transaction_;
};

// Tool 61, room creation, armed as every tool is.
inline void ArmRoomTool(project::Editor& editor)
{
    editor.State().ToolMode = 61;
    editor.services().Project().StartCreateTool();
    editor.SetStatusText(project::kStatusTool, U("Текущий инструмент: Определение помещений"));
}

} // namespace rooms
