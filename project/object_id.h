#pragma once

#include "engine/datasource.h"

#include <QString>

#include <functional>

namespace project {

// True when some record of room_*, object_* (id_) or blago_99 (id_, objid) carries the id.
bool IsObjectIdUsed(engine::DataSource& kvz, const QString& id);

// A new 7-digit id_ that no record of the project carries: random digits drawn again until
// unused. draw replaces the digit source (tests); empty string with LastError only when no
// unused id turns up in many draws.
QString NewObjectId(engine::DataSource& kvz, const std::function<QString()>& draw = {});

} // namespace project
