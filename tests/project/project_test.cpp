/*
 * Checks the project's data layer against real files in a temporary folder: creation of floor and
 * grid datasets, adding of fields, upgrade of old projects and the choice of object ids. Each test
 * makes a project through the fixture, calls the project functions on it and compares datasets
 * with schemas spelled out here as text. SchemaOf turns a live dataset into the same text, so
 * field order, kind and size are all compared at once. Several tests close the project and open it
 * again, either to read back what reached the file or to get a read-only source that refuses
 * writes.
 */
#include "common/global_var.h"
#include "engine/dataset.h"
#include "engine/datasource.h"
#include "engine/engine_error.h"
#include "engine/filter.h"
#include "engine/geometry.h"
#include "engine/recordset.h"
#include "engine/workspace.h"
#include "project/object_id.h"
#include "project/project_datasets.h"
#include "project/schema_upgrade.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

using namespace project;
using engine::DatasetPtr;
using engine::DataSourcePtr;

namespace {

// The error text is shared by the project functions, so a test must read it right after the call
// it asks about; a later call may replace it.
QString& LastError()
{
    return common::LastError();
}

// The schema as the project defines it, written out here on its own: "name kind size; …".
const char* kRoomSchema =
    "id_ 10 10; room_number 10 10; room_name 10 100; square_type 10 100; square_coof 10 10; "
    "height 10 10; deeping 10 10; letter 10 15; section 10 10; public_usage 1 0; "
    "illegaly_converted 1 0; area_ 10 10; area_user 10 10; area_calc 12 0; perimeter 10 10; "
    "outbuilding 10 3; flat 10 10; selfbuilding 10 10; kvtype 10 100";
// The order counts, because the text is compared as a whole. The first number is the engine's
// field kind (10 text, 12 long text, 1 boolean) and the second the size. These are 30 fields, a
// number the reopen test relies on.
const char* kObjectSchema =
    "id_ 10 10; type_ 10 10; level_ 10 10; classid 10 10; topid 10 10; roomid 10 10; "
    "obj_name 10 100; land_type 10 10; height 10 10; volume 10 10; floor 10 10; letter 10 15; "
    "parent_letter 10 15; area_ 10 10; area_user 10 10; area_calc 12 0; perimeter 10 10; "
    "area_user2 10 10; area_calc2 12 0; perimeter2 10 10; field1 10 100; field2 10 100; "
    "field3 10 100; field4 10 100; field5 10 100; field6 10 100; field7 10 100; field8 10 100; "
    "field9 10 100; noreport 10 10";
// Shared by the main_, x_ and cosmetic_ datasets of every floor.
const char* kTypeSchema = "type_ 10 10";
// Only the site plan has this dataset. The list holds 42 fields, and both the floor creation and
// the upgrade must arrive at exactly it.
const char* kBlagoSchema =
    "id_ 10 10; objid 10 10; elektr 10 30; vodopr 10 30; kanal 10 30; gaz 10 30; otopl 10 30; "
    "steny 10 150; vodopr2 10 30; kanal2 10 30; gaz2 10 30; otopl2 10 30; gor 10 30; "
    "gor2 10 30; other 10 200; otopl3 10 30; otopl4 10 30; otopl5 10 30; ventil 10 30; "
    "lifty 10 30; telefon 10 30; fundament 10 200; field1 10 200; field2 10 200; "
    "field3 10 200; field4 10 200; field5 10 200; field6 10 200; field7 10 200; "
    "field8 10 200; field9 10 200; field10 10 200; field11 10 200; field12 10 200; "
    "field13 10 200; field14 10 200; field15 10 200; field16 10 200; field17 10 200; "
    "field18 10 200; field19 10 200; field20 10 200";

// The created fields of a dataset in the same notation.
QString SchemaOf(engine::Dataset& d)
{
    // Fields are listed in the dataset's own order. The engine's system fields are left out, so
    // the result compares directly with the constants above, and a dataset with no fields of its
    // own gives an empty string.
    QStringList parts;
    const engine::FieldInfos fields = d.GetFieldInfos();
    for (int i = 1; i <= fields.Count(); ++i) {
        const engine::FieldInfo* f = fields.Item(i);
        if (!f->IsSystem)
            parts << QStringLiteral("%1 %2 %3").arg(f->Name).arg(f->FieldType).arg(f->Size);
    }
    return parts.join(QStringLiteral("; "));
}

// The bounds expected of datasets made for floors and the grid. The upgrade makes blago_99 with
// {0, 15, 15, 0}, so the bounds also tell which of the two created it.
const engine::Rect kWide{-10000000, 10000000, 10000000, -10000000};

// googletest builds a new fixture for each test, so every test starts with an empty folder and an
// empty workspace, and file names can repeat between tests.
class ProjectTest : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return QDir(dir.path()).filePath(name); }

    DataSourcePtr NewProject(const QString& file = QStringLiteral("kvz.sdb"))
    {
        auto kvz =
            ws.CreateDataSource(Path(file), QLatin1String(kProjectAlias), kProjectSourceType);
        // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void. On
        // failure the caller receives a null pointer.
        EXPECT_TRUE(kvz) << engine::EngineError().Description().toStdString();
        return kvz;
    }

    DataSourcePtr Reopen(const QString& file = QStringLiteral("kvz.sdb"), bool readOnly = false)
    {
        // Closing everything first makes the checks that follow read what was stored in the file,
        // not what the earlier source held in memory. Datasets taken before this call belong to
        // the closed source and must be fetched again from the returned one.
        ws.Datasources().CloseAll();
        auto kvz = ws.OpenDataSource(Path(file), QLatin1String(kProjectAlias), kProjectSourceType,
                                     readOnly);
        EXPECT_TRUE(kvz) << engine::EngineError().Description().toStdString();
        return kvz;
    }

    // Declared before the workspace on purpose: members are destroyed in reverse order, so the
    // workspace goes before the folder that holds its files.
    QTemporaryDir dir;
    engine::Workspace ws;
};

} // namespace

// Creates the smallest complete project and compares every dataset by position, so a changed
// creation order fails as surely as a missing dataset.
TEST_F(ProjectTest, NewProjectWithFloorsOneAndSitePlanAndGridReopensComplete)
{
    auto kvz = NewProject(QStringLiteral("house.sdb"));
    ASSERT_TRUE(CreateFloorDatasets(*kvz, 1)) << LastError().toStdString();
    ASSERT_TRUE(CreateFloorDatasets(*kvz, 99)) << LastError().toStdString();
    // This call takes the workspace and finds the project in it by its alias, whereas
    // CreateFloorDatasets is given the datasource itself.
    ASSERT_TRUE(CreateGridDatasets(ws)) << LastError().toStdString();

    kvz = Reopen(QStringLiteral("house.sdb"));
    ASSERT_EQ(kvz->Alias(), QStringLiteral("kvz"));
    // In order of creation: five datasets for floor 1, six for the site plan, whose blago_99 comes
    // last, then four grid_ and four dist_ datasets, 19 in all.
    const struct {
        const char* name;
        int type;
        const char* schema;
    } expected[] = {
        {"main_1", 5, kTypeSchema},
        {"room_1", 149, kRoomSchema},
        {"object_1", 149, kObjectSchema},
        {"x_1", 149, kTypeSchema},
        {"cosmetic_1", 149, kTypeSchema},
        {"main_99", 5, kTypeSchema},
        {"room_99", 149, kRoomSchema},
        {"object_99", 149, kObjectSchema},
        {"x_99", 149, kTypeSchema},
        {"cosmetic_99", 149, kTypeSchema},
        {"blago_99", 149, kBlagoSchema},
        {"grid_top", 3, ""},
        {"grid_left", 3, ""},
        {"grid_bottom", 3, ""},
        {"grid_right", 3, ""},
        {"dist_top", 7, ""},
        {"dist_left", 7, ""},
        {"dist_bottom", 7, ""},
        {"dist_right", 7, ""},
    };
    const engine::DatasetList list = kvz->Datasets();
    // Fatal, because the loop below uses the list's count to index the array.
    ASSERT_EQ(list.Count(), static_cast<int>(std::size(expected)));
    for (int i = 1; i <= list.Count(); ++i) {
        // The engine's lists count from 1, the array from 0.
        const auto& e = expected[i - 1];
        DatasetPtr d = list.Item(i);
        EXPECT_EQ(d->Name(), QLatin1String(e.name));
        EXPECT_EQ(d->DatasetType(), e.type) << e.name;
        EXPECT_EQ(d->CreationBounds(), kWide) << e.name;
        EXPECT_EQ(SchemaOf(*d), QLatin1String(e.schema)) << e.name;
    }
    // GetFieldInfos also counts the four system fields that SchemaOf leaves out, hence 4 plus the
    // fields of the schema.
    EXPECT_EQ(kvz->Datasets().Item(QStringLiteral("room_99"))->GetFieldInfos().Count(), 4 + 19);
    EXPECT_EQ(kvz->Datasets().Item(QStringLiteral("object_1"))->GetFieldInfos().Count(), 4 + 30);
    EXPECT_EQ(kvz->Datasets().Item(QStringLiteral("blago_99"))->GetFieldInfos().Count(), 4 + 42);
    EXPECT_FALSE(kvz->Datasets().Item(QStringLiteral("blago_1"))) << "only the site plan";

    // The indexes on the fields the program filters by.
    auto object = kvz->Datasets().Item(QStringLiteral("object_1"));
    for (const char* f : {"type_", "id_", "level_", "field1", "field2", "field3"})
        EXPECT_TRUE(object->HasIndex(QLatin1String(f))) << f;
    // A field without an index shows that HasIndex does not simply answer true.
    EXPECT_FALSE(object->HasIndex(QStringLiteral("field4")));
    EXPECT_TRUE(
        kvz->Datasets().Item(QStringLiteral("blago_99"))->HasIndex(QStringLiteral("objid")));
    EXPECT_TRUE(kvz->Datasets().Item(QStringLiteral("main_1"))->HasIndex(QStringLiteral("type_")));
}

// The function returns true only when it has just created the field. False covers both a field
// already there and a refusal, so a caller tells the two apart by whether the error text is empty.
TEST_F(ProjectTest, AddFieldIfMissingCreatesOnceAndIgnoresSizesOfOtherKinds)
{
    auto kvz = NewProject();
    auto d = kvz->CreateDataset(QStringLiteral("imgfile"), engine::kDatasetMixed, 0, kWide);
    ASSERT_TRUE(d);
    EXPECT_TRUE(AddFieldIfMissing(*d, QStringLiteral("kvtype"), 100, engine::kFieldText));
    EXPECT_FALSE(AddFieldIfMissing(*d, QStringLiteral("kvtype"), 100, engine::kFieldText));
    EXPECT_TRUE(LastError().isEmpty()) << "an existing field is not an error";
    EXPECT_TRUE(AddFieldIfMissing(*d, QStringLiteral("area_calc"), 0, engine::kFieldLongText));
    // The size of 100 is passed but must not be stored: only text keeps its size, and the boolean
    // reads back as "flag 1 0".
    EXPECT_TRUE(AddFieldIfMissing(*d, QStringLiteral("flag"), 100, engine::kFieldBoolean));
    EXPECT_EQ(SchemaOf(*d), QStringLiteral("kvtype 10 100; area_calc 12 0; flag 1 0"));
    // The space makes the engine refuse the name. The message then starts with the field's name
    // and goes on with the engine's own reason.
    EXPECT_FALSE(AddFieldIfMissing(*d, QStringLiteral("bad name"), 10, engine::kFieldText));
    EXPECT_TRUE(LastError().startsWith(QStringLiteral("Ошибка создания поля:bad name. ")))
        << LastError().toStdString();
    EXPECT_GT(LastError().size(), QStringLiteral("Ошибка создания поля:bad name. ").size())
        << "the engine's reason follows";
}

// The result says whether the whole set exists afterwards, not whether this call created
// something. Datasets already there count towards it, and a single refusal makes it false.
TEST_F(ProjectTest, GridDatasetsAreTrueOnlyWhenAllEightExist)
{
    EXPECT_FALSE(CreateGridDatasets(ws)) << "no datasource";
    // An open datasource under another alias is not taken for the project.
    auto other = ws.CreateDataSource(Path("other.sdb"), QStringLiteral("other"), 14);
    EXPECT_FALSE(CreateGridDatasets(ws)) << "no kvz";
    auto kvz = NewProject();
    // One of the eight is made beforehand, so the call has to add the other seven around it.
    ASSERT_TRUE(kvz->CreateDataset(QStringLiteral("grid_left"), engine::kDatasetLine, 0, kWide));
    ASSERT_TRUE(CreateGridDatasets(ws));
    EXPECT_EQ(kvz->Datasets().Count(), 8);
    // Still first in the list: it was neither dropped nor created again, which would have moved it
    // behind the others.
    EXPECT_EQ(kvz->Datasets().Item(1)->Name(), QStringLiteral("grid_left")) << "kept as it was";
    ASSERT_TRUE(CreateGridDatasets(ws)) << "all exist already";
    EXPECT_EQ(kvz->Datasets().Count(), 8);

    // A project opened read-only cannot get them: that is a failure, not a success.
    auto bare = ws.CreateDataSource(Path("bare.sdb"), QStringLiteral("bare"), 14);
    // The empty project is closed and opened again under the project's alias, this time read-only.
    // The message names grid_top because that is the first dataset tried.
    ws.Datasources().CloseAll();
    kvz = ws.OpenDataSource(Path("bare.sdb"), QLatin1String(kProjectAlias), 14, true);
    ASSERT_TRUE(kvz);
    EXPECT_FALSE(CreateGridDatasets(ws));
    EXPECT_TRUE(LastError().startsWith(QStringLiteral("Ошибка создания набора данных: grid_top\r")))
        << LastError().toStdString();
}

// Creating a floor's datasets has two kinds of obstacle. A dataset that already exists is kept and
// the walk goes on to the next; any other refusal stops it and returns false.
TEST_F(ProjectTest, FloorWalkSkipsAnExistingDatasetAndGoesOn)
{
    auto kvz = NewProject();
    // A floor whose wall layer survived a deletion.
    ASSERT_TRUE(kvz->CreateDataset(QStringLiteral("main_3"), engine::kDatasetRegion, 0, kWide));
    ASSERT_TRUE(CreateFloorDatasets(*kvz, 3)) << LastError().toStdString();
    for (const char* name : {"main_3", "room_3", "object_3", "x_3", "cosmetic_3"})
        EXPECT_TRUE(kvz->Datasets().Item(QLatin1String(name))) << name;
    EXPECT_EQ(SchemaOf(*kvz->Datasets().Item(QStringLiteral("main_3"))), QLatin1String(kTypeSchema))
        << "the kept dataset gets its fields";

    // blago_99 made by the upgrade before the site plan is added.
    UpgradeBlagoDataset(*kvz);
    ASSERT_TRUE(CreateFloorDatasets(*kvz, 99));
    for (const char* name : {"main_99", "room_99", "object_99", "x_99", "cosmetic_99"})
        EXPECT_TRUE(kvz->Datasets().Item(QLatin1String(name))) << name;
    // The small bounds show that the upgrade's dataset was kept; one made by the floor walk would
    // have the wide bounds.
    EXPECT_EQ(kvz->Datasets().Item(QStringLiteral("blago_99"))->CreationBounds(),
              (engine::Rect{0, 15, 15, 0}));

    // Any other refusal ends the walk with the reason.
    ws.Datasources().CloseAll();
    kvz = ws.OpenDataSource(Path("kvz.sdb"), QLatin1String(kProjectAlias), 14, true);
    // Floor 4 has no datasets yet, so its first creation fails on the read-only source. The
    // message gives the name without the floor number.
    EXPECT_FALSE(CreateFloorDatasets(*kvz, 4));
    EXPECT_TRUE(LastError().startsWith(QStringLiteral("Ошибка создания набора данных: main\r")))
        << LastError().toStdString();
    EXPECT_TRUE(LastError().contains(QLatin1String("read-only")));
}

// Upgrades a project that lacks fields and datasets, then checks three things: existing fields and
// records stay as they were, missing parts are added in a fixed order, and a repeated upgrade
// finds nothing to do.
TEST_F(ProjectTest, OldProjectIsUpgradedAndKeepsItsRecords)
{
    // A project of an earlier version: rooms without the later fields, objects with a few
    // fields, an "object" dataset without a floor suffix, no blago_99.
    {
        // The block lets go of every pointer into the old project before Reopen closes it.
        auto kvz = NewProject(QStringLiteral("old.sdb"));
        auto room = kvz->CreateDataset(QStringLiteral("room_1"), engine::kDatasetMixed, 0, kWide);
        // All three are made 10 wide, although a new project has room_name and square_type at 100,
        // so the test can see whether the upgrade touches existing sizes.
        for (const char* f : {"room_number", "room_name", "square_type"})
            ASSERT_TRUE(AddFieldIfMissing(*room, QLatin1String(f), 10, engine::kFieldText));
        auto rs = room->Query(QStringLiteral("-1>0"));
        ASSERT_TRUE(rs->AddNew(engine::GeoRegion(engine::Points{{0, 0}, {4, 0}, {4, 3}})));
        rs->SetFieldValue(QStringLiteral("room_number"), QStringLiteral("007"));
        rs->SetFieldValue(QStringLiteral("room_name"), QStringLiteral("Кухня"));
        ASSERT_TRUE(rs->Update());
        auto object =
            kvz->CreateDataset(QStringLiteral("object_1"), engine::kDatasetMixed, 0, kWide);
        ASSERT_TRUE(
            AddFieldIfMissing(*object, QStringLiteral("obj_name"), 100, engine::kFieldText));
        ASSERT_TRUE(kvz->CreateDataset(QStringLiteral("object"), engine::kDatasetMixed, 0, kWide));
        ASSERT_TRUE(kvz->CreateDataset(QStringLiteral("main_1"), engine::kDatasetRegion, 0, kWide));
        ASSERT_TRUE(kvz->CreateDataset(QStringLiteral("x_1"), engine::kDatasetMixed, 0, kWide));
    }
    auto kvz = Reopen(QStringLiteral("old.sdb"));
    UpgradeProjectSchema(*kvz);

    auto room = kvz->Datasets().Item(QStringLiteral("room_1"));
    // Existing fields keep their place and size: room_name stays at 10. The upgrade appends only
    // some of a new room's fields; height and letter, for example, are not added.
    EXPECT_EQ(SchemaOf(*room),
              QStringLiteral("room_number 10 10; room_name 10 10; square_type 10 10; "
                             "area_calc 12 0; id_ 10 10; outbuilding 10 3; flat 10 10; "
                             "selfbuilding 10 10; kvtype 10 100"));
    auto rs = room->Query(QString());
    ASSERT_EQ(rs->RecordCount(), 1);
    // The leading zeros survive because room numbers are stored as text.
    EXPECT_EQ(rs->GetFieldValueText(QStringLiteral("room_number")), QStringLiteral("007"));
    EXPECT_EQ(rs->GetFieldValueText(QStringLiteral("room_name")), QStringLiteral("Кухня"));
    // A field added by the upgrade has no value in older records, and an absent value reads as the
    // text NULL.
    EXPECT_EQ(rs->GetFieldValueText(QStringLiteral("kvtype")), QStringLiteral("NULL"));

    // obj_name stays where it was, type_ comes from the type upgrade, and the rest of the
    // object list follows in its order.
    QString objectExpected = QStringLiteral("obj_name 10 100; type_ 10 10");
    // Builds the expected order from the full list by taking out the two fields that already stand
    // in front. The blank after each name makes the prefix match that field alone. The result
    // begins "obj_name 10 100; type_ 10 10; id_ 10 10; level_ 10 10".
    for (const QString& f : QString::fromLatin1(kObjectSchema).split(QStringLiteral("; ")))
        if (!f.startsWith(QLatin1String("obj_name ")) && !f.startsWith(QLatin1String("type_ ")))
            objectExpected += QStringLiteral("; ") + f;
    EXPECT_EQ(SchemaOf(*kvz->Datasets().Item(QStringLiteral("object_1"))), objectExpected);
    // The dataset without a floor number is upgraded like object_1. It had no fields, so only
    // type_ and id_ change places against a new project.
    EXPECT_EQ(SchemaOf(*kvz->Datasets().Item(QStringLiteral("object"))),
              QString::fromLatin1(kObjectSchema)
                  .replace(QLatin1String("id_ 10 10; type_ 10 10"),
                           QLatin1String("type_ 10 10; id_ 10 10")))
        << "type_ comes first from the type upgrade";
    EXPECT_EQ(SchemaOf(*kvz->Datasets().Item(QStringLiteral("main_1"))),
              QLatin1String(kTypeSchema));
    EXPECT_EQ(SchemaOf(*kvz->Datasets().Item(QStringLiteral("x_1"))), QLatin1String(kTypeSchema));
    auto blago = kvz->Datasets().Item(QStringLiteral("blago_99"));
    ASSERT_TRUE(blago);
    EXPECT_EQ(SchemaOf(*blago), QLatin1String(kBlagoSchema));
    // Created by the upgrade itself, with the full field list but its own small bounds.
    EXPECT_EQ(blago->CreationBounds(), (engine::Rect{0, 15, 15, 0}));
    EXPECT_TRUE(room->HasIndex(QStringLiteral("id_")));

    // A second pass over the current project changes nothing.
    kvz->Operation43();
    const int count = kvz->Datasets().Count();
    UpgradeProjectSchema(*kvz);
    // Checked together with the count and the schema below: the second pass must neither mark the
    // project as changed nor add a dataset or field twice.
    EXPECT_FALSE(kvz->Modified());
    EXPECT_EQ(kvz->Datasets().Count(), count);
    EXPECT_EQ(SchemaOf(*kvz->Datasets().Item(QStringLiteral("blago_99"))),
              QLatin1String(kBlagoSchema));

    // The history project is opened read-only: the upgrade writes nothing there.
    kvz = Reopen(QStringLiteral("old.sdb"), true);
    UpgradeProjectSchema(*kvz);
    EXPECT_FALSE(kvz->Modified());
}

// An id must be unique across the whole project, not just within its dataset, so used ids are
// planted in several datasets on both floors and every one of them must be found.
TEST_F(ProjectTest, NewObjectIdNeverReturnsAnIdInUse)
{
    auto kvz = NewProject();
    ASSERT_TRUE(CreateFloorDatasets(*kvz, 1));
    ASSERT_TRUE(CreateFloorDatasets(*kvz, 99));
    // Appends one record with a single field set. The assertions return from the lambda only;
    // after a failure the test itself goes on.
    auto put = [&](const char* dataset, const char* field, const QString& value) {
        auto rs = kvz->Datasets().Item(QLatin1String(dataset))->Query(QStringLiteral("-1>0"));
        ASSERT_TRUE(rs->AddNew(engine::GeoPoint(-9999, -9999)));
        ASSERT_TRUE(rs->SetFieldValue(QLatin1String(field), value));
        ASSERT_TRUE(rs->Update());
    };
    put("room_1", "id_", QStringLiteral("1111111"));
    put("object_99", "id_", QStringLiteral("2222222"));
    put("blago_99", "id_", QStringLiteral("3333333"));
    // blago_99 is searched by two fields, its own id_ and the objid, so each gets a different
    // value.
    put("blago_99", "objid", QStringLiteral("4444444"));
    put("x_1", "type_", QStringLiteral("5555555")); // not an object id: x_ rows are not checked

    for (const char* used : {"1111111", "2222222", "3333333", "4444444"})
        EXPECT_TRUE(IsObjectIdUsed(*kvz, QLatin1String(used))) << used;
    EXPECT_FALSE(IsObjectIdUsed(*kvz, QStringLiteral("0111111")));
    // The quotes must stay part of the value searched for. Read as filter syntax, the condition
    // would hold for every record and the answer would be true.
    EXPECT_FALSE(IsObjectIdUsed(*kvz, QStringLiteral("' OR '1'='1")));

    // A draw that keeps hitting used ids is drawn again until it hits a free one.
    const QStringList draws = {QStringLiteral("1111111"), QStringLiteral("2222222"),
                               QStringLiteral("3333333"), QStringLiteral("4444444"),
                               QStringLiteral("0111111")};
    int drawn = 0;
    // The first four draws are in use and the fifth is free, so exactly five draws are made. A
    // sixth would read past the end of the list.
    EXPECT_EQ(NewObjectId(*kvz, [&] { return draws[drawn++]; }), QStringLiteral("0111111"));
    EXPECT_EQ(drawn, 5);
    // A source that yields nothing but a used id must not loop for ever: the function gives up,
    // returns an empty string and sets the error text.
    EXPECT_TRUE(NewObjectId(*kvz, [] { return QStringLiteral("1111111"); }).isEmpty());
    // The refusal reaches the user in the program's language.
    EXPECT_EQ(LastError(), QStringLiteral("Не найден свободный идентификатор объекта."));

    // The real draw: seven digits, every id new, also against the ones just stored.
    std::set<QString> seen;
    // One append recordset serves all 300 rounds.
    auto rs = kvz->Datasets().Item(QStringLiteral("object_1"))->Query(QStringLiteral("-1>0"));
    for (int i = 0; i < 300; ++i) {
        const QString id = NewObjectId(*kvz);
        ASSERT_EQ(id.size(), 7);
        ASSERT_TRUE(std::all_of(id.begin(), id.end(), [](QChar c) { return c.isDigit(); }));
        // insert reports false for a value already in the set, so this line fails on the first
        // repeated id.
        ASSERT_TRUE(seen.insert(id).second);
        ASSERT_TRUE(rs->AddNew(engine::GeoPoint(i, i)));
        rs->SetFieldValue(QStringLiteral("id_"), id);
        ASSERT_TRUE(rs->Update());
        // The record is found right after Update, without reopening; the next draw depends on that
        // to avoid this id.
        ASSERT_TRUE(IsObjectIdUsed(*kvz, id));
    }
}
