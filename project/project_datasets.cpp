/*
 * Holds the field tables of the project's datasets and creates datasets from them.
 * CreateFloorDatasets walks the kinds, makes one dataset per kind for the given floor, and then
 * adds missing fields and indexes, in that order, since an index needs its field. The grid
 * datasets carry no floor number and are made separately. Both creators group their work in one
 * transaction and can be run again, because what already exists is kept. Failures leave their text
 * in the shared LastError.
 */
#include "project/project_datasets.h"

#include "common/global_var.h"
#include "engine/engine_error.h"
#include "engine/field_info.h"

namespace project {

using common::LastError;
using engine::kFieldBoolean;
using engine::kFieldLongText;
using engine::kFieldText;

namespace {

// Shared by main, x and cosmetic. In these tables the last number is the text width; boolean and
// long text rows hold 0 because AddFieldIfMissing uses the width for plain text only.
constexpr ProjectField kTypeOnly[] = {{"type_", kFieldText, 10}};

constexpr ProjectField kRoomFields[] = {
    {"id_", kFieldText, 10},
    {"room_number", kFieldText, 10},
    {"room_name", kFieldText, 100},
    {"square_type", kFieldText, 100},
    {"square_coof", kFieldText, 10},
    {"height", kFieldText, 10},
    {"deeping", kFieldText, 10},
    {"letter", kFieldText, 15},
    {"section", kFieldText, 10},
    {"public_usage", kFieldBoolean, 0},
    {"illegaly_converted", kFieldBoolean, 0},
    {"area_", kFieldText, 10},
    {"area_user", kFieldText, 10},
    {"area_calc", kFieldLongText, 0},
    {"perimeter", kFieldText, 10},
    {"outbuilding", kFieldText, 3},
    {"flat", kFieldText, 10},
    {"selfbuilding", kFieldText, 10},
    {"kvtype", kFieldText, 100},
};

// A row added here reaches new floors at once. An object dataset that already exists gets the
// field when CreateFloorDatasets meets it again.
constexpr ProjectField kObjectFields[] = {
    {"id_", kFieldText, 10},           {"type_", kFieldText, 10},
    {"level_", kFieldText, 10},        {"classid", kFieldText, 10},
    {"topid", kFieldText, 10},         {"roomid", kFieldText, 10},
    {"obj_name", kFieldText, 100},     {"land_type", kFieldText, 10},
    {"height", kFieldText, 10},        {"volume", kFieldText, 10},
    {"floor", kFieldText, 10},         {"letter", kFieldText, 15},
    {"parent_letter", kFieldText, 15}, {"area_", kFieldText, 10},
    {"area_user", kFieldText, 10},     {"area_calc", kFieldLongText, 0},
    {"perimeter", kFieldText, 10},     {"area_user2", kFieldText, 10},
    {"area_calc2", kFieldLongText, 0}, {"perimeter2", kFieldText, 10},
    {"field1", kFieldText, 100},       {"field2", kFieldText, 100},
    {"field3", kFieldText, 100},       {"field4", kFieldText, 100},
    {"field5", kFieldText, 100},       {"field6", kFieldText, 100},
    {"field7", kFieldText, 100},       {"field8", kFieldText, 100},
    {"field9", kFieldText, 100},       {"noreport", kFieldText, 10},
};

constexpr ProjectField kBlagoFields[] = {
    {"id_", kFieldText, 10},        {"objid", kFieldText, 10},    {"elektr", kFieldText, 30},
    {"vodopr", kFieldText, 30},     {"kanal", kFieldText, 30},    {"gaz", kFieldText, 30},
    {"otopl", kFieldText, 30},      {"steny", kFieldText, 150},   {"vodopr2", kFieldText, 30},
    {"kanal2", kFieldText, 30},     {"gaz2", kFieldText, 30},     {"otopl2", kFieldText, 30},
    {"gor", kFieldText, 30},        {"gor2", kFieldText, 30},     {"other", kFieldText, 200},
    {"otopl3", kFieldText, 30},     {"otopl4", kFieldText, 30},   {"otopl5", kFieldText, 30},
    {"ventil", kFieldText, 30},     {"lifty", kFieldText, 30},    {"telefon", kFieldText, 30},
    {"fundament", kFieldText, 200}, {"field1", kFieldText, 200},  {"field2", kFieldText, 200},
    {"field3", kFieldText, 200},    {"field4", kFieldText, 200},  {"field5", kFieldText, 200},
    {"field6", kFieldText, 200},    {"field7", kFieldText, 200},  {"field8", kFieldText, 200},
    {"field9", kFieldText, 200},    {"field10", kFieldText, 200}, {"field11", kFieldText, 200},
    {"field12", kFieldText, 200},   {"field13", kFieldText, 200}, {"field14", kFieldText, 200},
    {"field15", kFieldText, 200},   {"field16", kFieldText, 200}, {"field17", kFieldText, 200},
    {"field18", kFieldText, 200},   {"field19", kFieldText, 200}, {"field20", kFieldText, 200},
};

// The fields the program filters by.
constexpr const char* kIndexedFields[] = {"type_",  "id_",    "level_", "field1",
                                          "field2", "field3", "objid"};

// Takes its detail from the engine's current error, so call it right after the failed operation,
// before another engine call can replace that error.
QString DatasetError(const QString& kind)
{
    return QStringLiteral("Ошибка создания набора данных: ") + kind + QLatin1Char('\r') +
           engine::EngineError().Description();
}

// Grid kinds are whole dataset names, such as grid_top, with no floor number to append.
bool IsGridKind(const QString& kind)
{
    return kind.startsWith(QLatin1String("grid_"));
}

} // namespace

// The order is the order in which CreateFloorDatasets works. It passes over the grid kinds,
// although they are listed.
const QStringList& DatasetKinds()
{
    static const QStringList kinds = {QStringLiteral("main"),        QStringLiteral("room"),
                                      QStringLiteral("object"),      QStringLiteral("x"),
                                      QStringLiteral("cosmetic"),    QStringLiteral("blago"),
                                      QStringLiteral("grid_top"),    QStringLiteral("grid_left"),
                                      QStringLiteral("grid_bottom"), QStringLiteral("grid_right")};
    return kinds;
}

// The span points at constant tables that live as long as the program, so callers may keep it.
// Grid kinds and unknown kinds give an empty span, and a loop over it adds no fields.
std::span<const ProjectField> KindFields(const QString& kind)
{
    if (kind == QLatin1String("main") || kind == QLatin1String("x") ||
        kind == QLatin1String("cosmetic"))
        return kTypeOnly;
    if (kind == QLatin1String("room"))
        return kRoomFields;
    if (kind == QLatin1String("object"))
        return kObjectFields;
    if (kind == QLatin1String("blago"))
        return kBlagoFields;
    return {};
}

// Grid kinds return 0 because CreateGridDatasets chooses line or text for each of them itself.
// Main holds regions; any other name, even an unknown one, counts as mixed.
int KindDatasetType(const QString& kind)
{
    if (IsGridKind(kind))
        return 0;
    return kind == QLatin1String("main") ? engine::kDatasetRegion : engine::kDatasetMixed;
}

engine::Rect CreationBounds()
{
    return engine::Rect{-10000000, 10000000, 10000000, -10000000};
}

engine::Rect BlagoUpgradeBounds()
{
    return engine::Rect{0, 15, 15, 0};
}

// Gives object_3 for "object" and 3. The floor code also builds these names from prefixes such as
// "object_", so a change of pattern has to be made there too.
QString FloorDatasetName(const QString& kind, int floor)
{
    return kind + QLatin1Char('_') + QString::number(floor);
}

// Returns true only if the field was created. False means either that it was already there, with
// LastError empty, or that creation failed, with the reason in LastError. Any earlier message is
// lost, because LastError is cleared on entry.
bool AddFieldIfMissing(engine::Dataset& dataset, const QString& name, int size, int typeCode)
{
    LastError().clear();
    engine::FieldInfo info;
    info.Name = name;
    info.FieldType = typeCode;
    if (typeCode == kFieldText)
        info.Size = size;
    if (dataset.GetFieldInfo(name))
        return false;
    if (!dataset.CreateField(info)) {
        LastError() = QStringLiteral("Ошибка создания поля:") + name + QStringLiteral(". ") +
                      engine::EngineError().Description();
        return false;
    }
    return true;
}

// Finds the project source by its alias and hands over to the version below. With no source open
// it returns false and leaves no message of its own.
bool CreateGridDatasets(engine::Workspace& workspace)
{
    LastError().clear();
    if (workspace.Datasources().Count() == 0)
        return false;
    engine::DataSourcePtr kvz = workspace.Datasources().Item(QLatin1String(kProjectAlias));
    if (!kvz)
        return false;
    return CreateGridDatasets(*kvz);
}

// Creates whichever grid datasets are missing and goes on after a failure, so one refusal does not
// cost the rest. The result is true only if none failed.
bool CreateGridDatasets(engine::DataSource& kvz)
{
    LastError().clear();
    engine::WriteTransaction group(kvz);
    bool all = true;
    auto make = [&](const char* name, int type) {
        const QString n = QLatin1String(name);
        // An existing dataset counts as success, which makes repeated calls harmless to its
        // contents.
        if (kvz.Datasets().Item(n))
            return;
        if (!kvz.CreateDataset(n, type, 0, CreationBounds())) {
            // Keeps the first failure: if three datasets fail, the message names the first of
            // them.
            if (LastError().isEmpty())
                LastError() = DatasetError(n);
            all = false;
        }
    };
    for (const char* name : kGridLineDatasets)
        make(name, engine::kDatasetLine);
    for (const char* name : kGridTextDatasets)
        make(name, engine::kDatasetText);
    // The commit runs even when some creations failed, keeping those that worked. If the
    // transaction never started there is nothing to commit, and the result rests on the creations
    // alone.
    if (group.Ok() && !group.Commit()) {
        LastError() = DatasetError(QStringLiteral("grid"));
        return false;
    }
    return all;
}

bool CreateFloorDatasets(engine::DataSource& kvz, int floor)
{
    // One commit for the whole floor; what was made before a refusal is kept.
    engine::WriteTransaction group(kvz);
    // Both exits below go through here, so the commit is not forgotten on a refusal. A failed
    // commit turns even a successful result into false.
    auto finish = [&](bool result) {
        if (group.Ok() && !group.Commit()) {
            LastError() = DatasetError(QStringLiteral("main"));
            return false;
        }
        return result;
    };
    for (const QString& kind : DatasetKinds()) {
        if (IsGridKind(kind))
            continue;
        // Floor 99 alone gets a blago dataset. Floor 2 ends up with main_2, room_2, object_2, x_2
        // and cosmetic_2.
        if (kind == QLatin1String("blago") && floor != 99)
            continue;
        const QString name = FloorDatasetName(kind, floor);
        engine::DatasetPtr d = kvz.CreateDataset(name, KindDatasetType(kind), 0, CreationBounds());
        if (!d) {
            // Only the engine's error text tells an existing dataset from a real refusal. The
            // first is carried on with; anything else ends the floor with false.
            if (!engine::EngineError().Description().contains(
                    QLatin1String(engine::kDatasetExistsText))) {
                LastError() = DatasetError(kind);
                return finish(false);
            }
            // It survived an earlier floor deletion or an upgrade: keep it, complete its fields
            // and go on with the next kind.
            d = kvz.Datasets().Item(name);
            // The engine said it exists but it cannot be fetched, so its fields cannot be
            // completed; the other kinds still go ahead.
            if (!d)
                continue;
        }
        // The result is not checked, since false is also the normal answer for a field that is
        // already there.
        for (const ProjectField& f : KindFields(kind))
            AddFieldIfMissing(*d, QLatin1String(f.name), f.size, f.type);
        EnsureProjectIndexes(*d);
    }
    return finish(true);
}

// Indexes those listed fields that the dataset has and that lack an index, so it can be repeated.
// A new object_2 gets six: type_, id_, level_ and field1 to field3, while room_2 gets only id_. A
// failed index is ignored and does not stop the others.
void EnsureProjectIndexes(engine::Dataset& dataset)
{
    for (const char* field : kIndexedFields) {
        const QString f = QLatin1String(field);
        if (dataset.GetFieldInfo(f) && !dataset.HasIndex(f))
            (void)dataset.CreateIndex(f);
    }
}

// Does the same for the whole project. Positions count from 1, and entries that cannot be fetched
// or are not vector datasets are passed over.
void EnsureProjectIndexes(engine::DataSource& kvz)
{
    const engine::DatasetList list = kvz.Datasets();
    for (int i = 1; i <= list.Count(); ++i)
        if (engine::DatasetPtr d = list.Item(i); d && d->IsVector())
            EnsureProjectIndexes(*d);
}

} // namespace project
