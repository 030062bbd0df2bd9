/*
 * Adds the fields, the dataset and the indexes that an older project lacks. Four of the steps
 * choose datasets by name prefix and share AddMissingFields, while the blago step looks for one
 * exact name and can create it. UpgradeProjectSchema runs them all inside one write transaction,
 * with the indexes last because they may need fields that were only just added. Each step returns
 * at once on a closed datasource, so it can also be called alone.
 */
#include "project/schema_upgrade.h"

#include "common/global_var.h"
#include "engine/dataset.h"
#include "engine/engine_error.h"
#include "engine/field_info.h"
#include "project/project_datasets.h"

#include <functional>
#include <initializer_list>

namespace project {

using common::LastError;

namespace {

// The common walk: every dataset in collection order whose name passes the test gets each
// listed field it lacks.
void AddMissingFields(engine::DataSource& kvz, const std::function<bool(const QString&)>& wanted,
                      std::span<const ProjectField> fields)
{
    if (!kvz.IsOpen())
        return;
    const engine::DatasetList list = kvz.Datasets();
    // Collection positions start at 1, so the last one is Count() itself.
    for (int i = 1; i <= list.Count(); ++i) {
        engine::DatasetPtr d = list.Item(i);
        if (!d || !d->IsVector() || !wanted(d->Name()))
            continue;
        // Read once per dataset and afresh in each pass, so a later pass over the same object*
        // dataset sees what an earlier one added.
        const engine::FieldInfos present = d->GetFieldInfos();
        for (const ProjectField& f : fields)
            if (!present.Item(QLatin1String(f.name)))
                AddFieldIfMissing(*d, QLatin1String(f.name), f.size, f.type);
    }
}

// Case-sensitive: "object_3" passes for "object", "Object_3" does not.
bool StartsWithAny(const QString& name, std::initializer_list<const char*> prefixes)
{
    for (const char* p : prefixes)
        if (name.startsWith(QLatin1String(p)))
            return true;
    return false;
}

// Entries read name, type, size, whereas AddFieldIfMissing takes the size before the type.
constexpr ProjectField kRoomUpgrade[] = {
    {"area_calc", engine::kFieldLongText, 0}, {"id_", engine::kFieldText, 10},
    {"outbuilding", engine::kFieldText, 3},   {"flat", engine::kFieldText, 10},
    {"selfbuilding", engine::kFieldText, 10}, {"kvtype", engine::kFieldText, 100},
};

} // namespace

void UpgradeRoomFields(engine::DataSource& kvz)
{
    AddMissingFields(
        kvz, [](const QString& n) { return n.startsWith(QLatin1String("room")); }, kRoomUpgrade);
}

void UpgradeTypeFields(engine::DataSource& kvz)
{
    AddMissingFields(
        kvz,
        [](const QString& n) {
            return StartsWithAny(n, {"x", "cosmetic", "object"});
        },
        KindFields(QStringLiteral("x")));
}

void UpgradeObjectFields(engine::DataSource& kvz)
{
    AddMissingFields(
        kvz, [](const QString& n) { return n.startsWith(QLatin1String("object")); },
        KindFields(QStringLiteral("object")));
}

void UpgradeMainFields(engine::DataSource& kvz)
{
    AddMissingFields(
        kvz, [](const QString& n) { return n.startsWith(QLatin1String("main")); },
        KindFields(QStringLiteral("main")));
}

void UpgradeBlagoDataset(engine::DataSource& kvz)
{
    if (!kvz.IsOpen())
        return;
    const QString name = QStringLiteral("blago_99");
    engine::DatasetPtr blago;
    const engine::DatasetList list = kvz.Datasets();
    // The loop ends at the first match, and the name must be exactly blago_99, not merely begin
    // with it.
    for (int i = 1; i <= list.Count() && !blago; ++i)
        if (engine::DatasetPtr d = list.Item(i); d && d->Name() == name)
            blago = d;
    if (!blago) {
        blago = kvz.CreateDataset(name, engine::kDatasetMixed, 0, BlagoUpgradeBounds());
        if (!blago) {
            // The engine's description is joined to the message here, and the return skips the
            // field loop, which would otherwise dereference a null dataset.
            LastError() = QStringLiteral("Ошибка создания набора данных: blago\r") +
                          engine::EngineError().Description();
            return;
        }
    }
    // A dataset created just above takes the same road as an old one: it gets the whole list, the
    // old one only its gaps.
    for (const ProjectField& f : KindFields(QStringLiteral("blago")))
        AddFieldIfMissing(*blago, QLatin1String(f.name), f.size, f.type);
}

void UpgradeProjectSchema(engine::DataSource& kvz)
{
    if (!kvz.IsOpen())
        return;
    // One commit for the whole upgrade (a read-only project cannot open one and gets none).
    engine::WriteTransaction group(kvz);
    UpgradeRoomFields(kvz);
    UpgradeTypeFields(kvz);
    UpgradeObjectFields(kvz);
    UpgradeMainFields(kvz);
    UpgradeBlagoDataset(kvz);
    // Older projects have no indexes; current ones pass with one lookup per field.
    EnsureProjectIndexes(kvz);
    // When the transaction did not open, the steps above have still run and only the commit is
    // skipped. The commit's result is dropped, since a failed upgrade does not stop the opening.
    if (group.Ok())
        (void)group.Commit();
}

} // namespace project
