#pragma once

#include "engine/datasource.h"

namespace project {

// Bringing a project made by an earlier version up to the current schema, run on every open in
// this order. They only add what is missing: nothing is removed, renamed or converted, and a
// current project passes through unchanged. Field failures leave the field missing (the reason
// stays in LastError); none of them stops the opening.

// room*: area_calc, id_, outbuilding, flat, selfbuilding, kvtype.
void UpgradeRoomFields(engine::DataSource& kvz);
// x*, cosmetic*, object*: type_.
void UpgradeTypeFields(engine::DataSource& kvz);
// object*: the whole field list of object_<n>.
void UpgradeObjectFields(engine::DataSource& kvz);
// main*: type_.
void UpgradeMainFields(engine::DataSource& kvz);
// blago_99 with its 42 fields, created (bounds 0..15) when missing.
void UpgradeBlagoDataset(engine::DataSource& kvz);

// The five above in order, then the indexes on the filtered fields.
void UpgradeProjectSchema(engine::DataSource& kvz);

} // namespace project
