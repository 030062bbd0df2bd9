/*
 * Drives datasources, datasets and recordsets through real files and checks what is stored, what
 * is refused and what remains after a refusal. A datasource is a pair of SQLite files, .sdb for
 * the catalogue and .sdd for the geometry. Tests build one with Create, fill it with MakeObjects
 * or with AddNew or Edit, SetFieldValue and Update, and several then call Reopen so that the
 * checks read the files and not objects in memory. A refusal shows as a false or null result,
 * often with a text or a kind in the shared EngineError. Two helpers open the files with plain
 * SQLite, so their verdict does not lean on the engine.
 */
#include "engine_fixture.h"

#include "engine/field_info.h"
#include "engine/filter.h"
#include "engine/geometry_blob.h"
#include "tests/support/scratch_mount.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

using namespace engine;
using kvz::test::EngineTest;
using kvz::test::Square;
using kvz::test::TextField;
using kvz::test::WideBounds;

namespace {

QString Err()
{
    return EngineError().Description();
}

// PRAGMA integrity_check of one file, read with plain SQLite.
QString IntegrityOf(const QString& path)
{
    sqlite3* db = nullptr;
    // Replaced only when the check yields a row, so a failed prepare or step also ends in a text
    // other than ok.
    QString result = QStringLiteral("cannot open");
    // Without the create flag a missing file is an error; SQLite would otherwise make an empty
    // database that passes the check.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        // A sound file gives the single row ok and a damaged one gives rows of problems, so the
        // first row is enough to tell them apart.
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    // Needed on the failure path too: SQLite usually hands back a handle even when opening fails,
    // and closing a null one does nothing.
    sqlite3_close(db);
    return result;
}

// rtreecheck() of every spatial index of a geometry file.
QString TreesOf(const QString& sddPath)
{
    // Yields name=verdict pairs joined by spaces, such as r1=ok for one sound index. If the file
    // cannot be opened the list stays empty, so a comparison with the expected text fails.
    sqlite3* db = nullptr;
    QStringList results;
    if (sqlite3_open_v2(sddPath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        // The pattern picks the virtual tables themselves. The ordinary tables in which SQLite
        // keeps the nodes of an index begin with CREATE TABLE and do not match. The ordering keeps
        // the joined text stable when there are several indexes.
        sqlite3_prepare_v2(db,
                           "SELECT name, rtreecheck(name) FROM sqlite_master WHERE type = 'table' "
                           "AND sql LIKE 'CREATE VIRTUAL TABLE%rtree%' ORDER BY name",
                           -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            results << QString::fromUtf8(
                           reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) +
                           QLatin1Char('=') +
                           QString::fromUtf8(
                               reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return results.join(QLatin1Char(' '));
}

std::vector<qint64> Ids(Recordset& rs)
{
    return rs.IDs();
}

} // namespace

// One table of wanted datasets serves both to create them and to check them after the reopen, so
// names, kinds, bounds and order are compared with what was asked for and not with what the first
// session reported.
TEST_F(EngineTest, DatasetsFieldsAndBoundsSurviveReopenInCreationOrder)
{
    auto ds = Create();
    struct Wanted {
        const char* name;
        int kind;
        Rect bounds;
    };
    // The rows mix two rectangles, so bounds that came back as one fixed default would fail for
    // some of them.
    const Wanted wanted[] = {{"main_1", kDatasetRegion, WideBounds()},
                             {"room_1", kDatasetMixed, WideBounds()},
                             {"grid_top", kDatasetLine, WideBounds()},
                             {"dist_top", kDatasetText, WideBounds()},
                             {"imgraster", kDatasetRaster, Rect{0, 15, 15, 0}},
                             {"blago_99", kDatasetMixed, Rect{0, 15, 15, 0}}};
    for (const Wanted& s : wanted)
        ASSERT_TRUE(ds->CreateDataset(QLatin1String(s.name), s.kind, 0, s.bounds))
            << Err().toStdString();
    auto room = ds->Datasets().Item(QStringLiteral("room_1"));
    ASSERT_TRUE(room->CreateField(TextField(QStringLiteral("id_"), 10)));
    FieldInfo flag;
    flag.Name = QStringLiteral("public_usage");
    flag.FieldType = kFieldBoolean;
    flag.Size = 100; // ignored for booleans
    ASSERT_TRUE(room->CreateField(flag));
    FieldInfo memo;
    memo.Name = QStringLiteral("area_calc");
    memo.FieldType = kFieldLongText;
    ASSERT_TRUE(room->CreateField(memo));
    ASSERT_TRUE(room->CreateField(TextField(QStringLiteral("room_name"), 100)));

    ds = Reopen();
    ASSERT_EQ(ds->Datasets().Count(), 6);
    // Datasets are numbered from 1 and the array from 0, hence i - 1. Item(7), just past the six,
    // gives null further down.
    for (int i = 1; i <= 6; ++i) {
        auto d = ds->Datasets().Item(i);
        EXPECT_EQ(d->Name(), QLatin1String(wanted[i - 1].name));
        EXPECT_EQ(d->DatasetType(), wanted[i - 1].kind);
        EXPECT_EQ(d->CreationBounds(), wanted[i - 1].bounds);
        EXPECT_EQ(d->Bounds(), wanted[i - 1].bounds) << "an empty dataset reports its bounds";
        EXPECT_EQ(d->DataSourceAlias(), QStringLiteral("kvz"));
    }
    // Looking a dataset up by name ignores case: it was created as room_1.
    room = ds->Datasets().Item(QStringLiteral("ROOM_1"));
    ASSERT_TRUE(room);
    const FieldInfos fields = room->GetFieldInfos();
    // System fields come first, starting with QmID, and the added ones follow in the order of
    // their creation, so the first added field stands at kSystemFieldCount + 1.
    ASSERT_EQ(fields.Count(), kSystemFieldCount + 4);
    EXPECT_EQ(fields.Item(1)->Name, QStringLiteral("QmID"));
    EXPECT_TRUE(fields.Item(1)->IsSystem);
    EXPECT_EQ(fields.Item(1)->DatasetName, QStringLiteral("room_1"));
    // Sizes as they are stored, not as they were passed: the boolean was created with size 100 and
    // reads back as 0, while the text fields keep 10 and 100.
    const struct {
        const char* name;
        int kind;
        int size;
    } expected[] = {{"id_", kFieldText, 10},
                    {"public_usage", kFieldBoolean, 0},
                    {"area_calc", kFieldLongText, 0},
                    {"room_name", kFieldText, 100}};
    for (int i = 0; i < 4; ++i) {
        const FieldInfo* f = fields.Item(kSystemFieldCount + 1 + i);
        EXPECT_EQ(f->Name, QLatin1String(expected[i].name));
        EXPECT_EQ(f->FieldType, expected[i].kind);
        EXPECT_EQ(f->Size, expected[i].size);
        EXPECT_FALSE(f->IsSystem);
    }
    EXPECT_FALSE(room->GetFieldInfo(QStringLiteral("missing")));
    EXPECT_FALSE(ds->Datasets().Item(QStringLiteral("missing")));
    EXPECT_FALSE(ds->Datasets().Item(7));
    EXPECT_FALSE(ds->Modified()) << "a freshly opened datasource has no unsaved changes";
}

// Refused calls must leave both the running datasource and its file as they were, so the dataset
// count is taken before and after a reopen and the catalogue file gets an integrity check at the
// end.
TEST_F(EngineTest, DuplicateAndBadDatasetNamesAreRefusedAndChangeNothing)
{
    auto ds = Create();
    ASSERT_TRUE(ds->CreateDataset(QStringLiteral("room_1"), kDatasetMixed, 0, WideBounds()));
    EXPECT_FALSE(ds->CreateDataset(QStringLiteral("room_1"), kDatasetMixed, 0, WideBounds()));
    EXPECT_TRUE(Err().contains(QLatin1String(kDatasetExistsText))) << Err().toStdString();
    // A name that differs only in case is a duplicate, even when the requested kind is another
    // one.
    EXPECT_FALSE(ds->CreateDataset(QStringLiteral("Room_1"), kDatasetRegion, 0, WideBounds()));
    EXPECT_TRUE(Err().contains(QLatin1String(kDatasetExistsText)));

    // The entries fail for different reasons: an empty name, a space, SQL punctuation, either kind
    // of quote, letters outside ASCII, the @ sign, and a length of 65 characters.
    const QString bad[] = {QString(),
                           QStringLiteral("room 1"),
                           QStringLiteral("room_1; DROP TABLE kvz_datasets"),
                           QStringLiteral("x'--"),
                           QStringLiteral("a\"b"),
                           QStringLiteral("этаж_1"),
                           QStringLiteral("main_1@kvz"),
                           QString(65, QLatin1Char('a'))};
    for (const QString& name : bad) {
        // Cleared on each pass, because the text left by the previous name would otherwise satisfy
        // the check below.
        EngineError().Clear();
        EXPECT_FALSE(ds->CreateDataset(name, kDatasetMixed, 0, WideBounds())) << name.toStdString();
        EXPECT_FALSE(Err().isEmpty()) << name.toStdString();
    }
    EXPECT_FALSE(ds->CreateDataset(QStringLiteral("odd"), 42, 0, WideBounds()));
    // Pasted unescaped into a quoted SQL condition, this name would match all rows. The count of 1
    // that follows shows that room_1 is still there.
    EXPECT_FALSE(ds->DeleteDataset(QStringLiteral("room_1' OR '1'='1")));
    EXPECT_EQ(ds->Datasets().Count(), 1);
    ds = Reopen();
    EXPECT_EQ(ds->Datasets().Count(), 1);
    EXPECT_EQ(IntegrityOf(Path("kvz.sdb")), QStringLiteral("ok"));
}

TEST_F(EngineTest, BadFieldsAreRefusedAndAddedFieldsKeepRecords)
{
    auto ds = Create();
    auto d = MakeObjects(*ds, QStringLiteral("object_1"), 3);
    // The first two names are taken already, by a field from MakeObjects and by a system field.
    // The next two are not valid names, and the last attempt has a good name but an unknown type.
    EXPECT_FALSE(d->CreateField(TextField(QStringLiteral("type_"))));
    EXPECT_FALSE(d->CreateField(TextField(QStringLiteral("QmID"))));
    EXPECT_FALSE(d->CreateField(TextField(QStringLiteral("bad name"))));
    EXPECT_FALSE(d->CreateField(TextField(QStringLiteral("x) ; DROP TABLE a1; --"))));
    FieldInfo odd = TextField(QStringLiteral("odd"));
    odd.FieldType = 99;
    EXPECT_FALSE(d->CreateField(odd));
    ASSERT_TRUE(d->CreateField(TextField(QStringLiteral("kvtype"), 100)));
    auto rs = d->Query(QString());
    ASSERT_EQ(rs->RecordCount(), 3);
    EXPECT_EQ(rs->GetFieldValueText(QStringLiteral("type_")), QStringLiteral("wall"));
    // Records written before the field existed hold null in it, which reads as the word NULL.
    EXPECT_EQ(rs->GetFieldValueText(QStringLiteral("kvtype")), QStringLiteral("NULL"));
    // Two fields come from MakeObjects and the third is kvtype; the five refused attempts added
    // none.
    EXPECT_EQ(d->GetFieldInfos().Count(), kSystemFieldCount + 3);
}

TEST_F(EngineTest, EmptyCursorTakesAddNewAndHoldsExactlyTheAddedRecords)
{
    auto ds = Create();
    auto d = MakeObjects(*ds, QStringLiteral("object_1"), 5);
    // No record satisfies -1>0, so this gives a cursor that starts empty but can still take new
    // records. Other tests use the same filter when they only want to add.
    auto rs = d->Query(QStringLiteral("-1>0"));
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->RecordCount(), 0);
    EXPECT_TRUE(rs->IsEOF());
    std::vector<qint64> added;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(rs->AddNew(Square(100 + i, 0, 1), true));
        EXPECT_EQ(rs->GetID(), 0) << "no id before Update";
        ASSERT_TRUE(rs->SetFieldValue(QStringLiteral("type_"), QStringLiteral("column")));
        ASSERT_TRUE(rs->Update());
        added.push_back(rs->GetID());
        EXPECT_GT(rs->GetID(), 5);
    }
    // The cursor holds the three records added through it and not the five that were in the
    // dataset before, although the dataset itself now counts 5 + 3 = 8.
    EXPECT_EQ(Ids(*rs), added);
    EXPECT_EQ(rs->RecordCount(), 3);
    // After the last Update the cursor stands on the newest record, so it has to go back to the
    // start before the walk. The third MoveNext then leaves it at the end.
    ASSERT_TRUE(rs->MoveFirst());
    for (int i = 0; i < 3; ++i, rs->MoveNext())
        EXPECT_EQ(rs->GetFieldValueText(QStringLiteral("type_")), QStringLiteral("column"));
    EXPECT_TRUE(rs->IsEOF());
    EXPECT_EQ(d->RecordCount(), 8);
    EXPECT_TRUE(ds->Modified());
}

TEST_F(EngineTest, NullsBooleansSystemFieldsAndGeometryCopies)
{
    auto ds = Create();
    auto d = ds->CreateDataset(QStringLiteral("room_1"), kDatasetMixed, 0, WideBounds());
    ASSERT_TRUE(d->CreateField(TextField(QStringLiteral("room_name"), 100)));
    FieldInfo flag;
    flag.Name = QStringLiteral("public_usage");
    flag.FieldType = kFieldBoolean;
    ASSERT_TRUE(d->CreateField(flag));
    auto rs = d->Query(QStringLiteral("-1>0"));
    GeoRegion sq = Square(0, 0, 4);
    sq.EnsureStyle().FillColor = 0x123456;
    ASSERT_TRUE(rs->AddNew(sq));
    ASSERT_TRUE(rs->Update());
    // Fields never set read as the word NULL, whereas QmUserID starts at 0 and the measures come
    // from the geometry: a square of side 4 has area 4 * 4 = 16 and perimeter 4 + 4 + 4 + 4 = 16.
    EXPECT_EQ(rs->GetFieldValueText(QStringLiteral("room_name")), QStringLiteral("NULL"));
    EXPECT_EQ(rs->GetFieldValueText(QStringLiteral("public_usage")), QStringLiteral("NULL"));
    EXPECT_EQ(rs->GetFieldValueText(QStringLiteral("QmUserID")), QStringLiteral("0"));
    EXPECT_EQ(rs->GetFieldValueText(QStringLiteral("QmArea")), QStringLiteral("16"));
    EXPECT_EQ(rs->GetFieldValueText(QStringLiteral("QmPerimeter")), QStringLiteral("16"));
    EXPECT_EQ(rs->GetFieldValueText(QStringLiteral("QmID")), QString::number(rs->GetID()));
    // An unknown field gives an empty text and sets an error, which keeps it apart from a field
    // that exists and is null.
    EXPECT_TRUE(rs->GetFieldValueText(QStringLiteral("nope")).isEmpty());
    EXPECT_FALSE(Err().isEmpty());

    EXPECT_FALSE(rs->SetFieldValue(QStringLiteral("room_name"), QStringLiteral("x")))
        << "writing needs Edit first";
    ASSERT_TRUE(rs->Edit());
    // For a boolean, -1 is accepted as true and reads back as 1 after the reopen. The refused text
    // on the next line must not disturb it.
    EXPECT_TRUE(rs->SetFieldValue(QStringLiteral("public_usage"), QStringLiteral("-1")));
    EXPECT_FALSE(rs->SetFieldValue(QStringLiteral("public_usage"), QStringLiteral("maybe")));
    // The area follows from the geometry and cannot be written by hand. Being a system field is
    // not what decides this, since QmUserID accepts a value below.
    EXPECT_FALSE(rs->SetFieldValue(QStringLiteral("QmArea"), QStringLiteral("5")));
    EXPECT_FALSE(rs->SetFieldValue(QStringLiteral("missing"), QStringLiteral("5")));
    // The quotes and the Cyrillic letters must come back unchanged from the file.
    EXPECT_TRUE(rs->SetFieldValue(QStringLiteral("room_name"), QStringLiteral("Кухня 'Б'")));
    EXPECT_TRUE(rs->SetFieldValue(QStringLiteral("QmUserID"), QStringLiteral("7")));
    ASSERT_TRUE(rs->Update());

    ds = Reopen();
    d = ds->Datasets().Item(QStringLiteral("room_1"));
    rs = d->Query(QString());
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->GetFieldValueText(QStringLiteral("public_usage")), QStringLiteral("1"));
    EXPECT_EQ(rs->GetFieldValueText(QStringLiteral("room_name")), QStringLiteral("Кухня 'Б'"));
    EXPECT_EQ(rs->GetFieldValueText(QStringLiteral("QmUserID")), QStringLiteral("7"));

    GeometryPtr g = rs->GetGeometry();
    ASSERT_TRUE(g);
    ASSERT_EQ(g->GeometryType(), kGeoRegion);
    EXPECT_EQ(g->GetStyle()->FillColor, 0x123456u);
    EXPECT_EQ(static_cast<GeoRegion&>(*g).GetPart(1), sq.GetPart(1));
    g->Offset(50, 50); // a copy: the stored record stays
    EXPECT_EQ(rs->GetGeometry()->Bounds(), sq.Bounds());
    // With a record present the dataset reports the extent of its contents; only an empty one
    // falls back to the bounds given at creation.
    EXPECT_EQ(d->Bounds(), sq.Bounds());
}

TEST_F(EngineTest, SetGeometryRecomputesAreaAndSpatialIndex)
{
    auto ds = Create();
    auto d = MakeObjects(*ds, QStringLiteral("object_1"), 3);
    auto rs = d->Query(QStringLiteral("QmID=2"));
    ASSERT_EQ(rs->RecordCount(), 1);
    ASSERT_TRUE(rs->Edit());
    // Record 2 moves from x 2..3 to x 500..510. Its area becomes 10 * 10 = 100, and the spatial
    // index has to drop the old place as well as learn the new one.
    ASSERT_TRUE(rs->SetGeometry(Square(500, 500, 10)));
    ASSERT_TRUE(rs->Update());
    EXPECT_EQ(rs->GetFieldValueText(QStringLiteral("QmArea")), QStringLiteral("100"));

    // Rect is written as left, top, right, bottom with the top as the larger y, so this box covers
    // 495 to 505 on both axes.
    auto near = d->QueryByBounds(Rect{495, 505, 505, 495});
    ASSERT_TRUE(near);
    EXPECT_EQ(Ids(*near), std::vector<qint64>{2});
    auto old = d->QueryByBounds(Rect{2, 1, 3, 0}); // where record 2 used to be
    EXPECT_EQ(old->RecordCount(), 0);
    // Touching the boundary counts; the filter applies on top.
    auto touching = d->QueryByBounds(Rect{1, 1, 4, 0}, QStringLiteral("type_='wall'"));
    // The box runs from x = 1 to x = 4. Record 1 ends at 1 and record 3 begins at 4, so each meets
    // it only along an edge, and record 2 no longer lies between them.
    EXPECT_EQ(Ids(*touching), (std::vector<qint64>{1, 3}));
    auto none = d->QueryByBounds(Rect{1, 1, 4, 0}, QStringLiteral("type_='door'"));
    EXPECT_EQ(none->RecordCount(), 0);
    // A filter on an unknown field gives a null recordset, not an empty one, so callers can tell a
    // bad query from one without matches.
    EXPECT_FALSE(d->QueryByBounds(Rect{1, 1, 4, 0}, QStringLiteral("nope='x'")));
}

TEST_F(EngineTest, NavigationAndSeek)
{
    auto ds = Create();
    auto d = MakeObjects(*ds, QStringLiteral("object_1"), 4);
    auto rs = d->Query(QString());
    ASSERT_EQ(rs->RecordCount(), 4);
    // Positions count from 1 and a filled cursor starts on its first record. Here ids and
    // positions agree only because nothing has been deleted.
    EXPECT_EQ(rs->Position(), 1);
    ASSERT_TRUE(rs->MoveTo(3));
    EXPECT_EQ(rs->GetID(), 3);
    EXPECT_FALSE(rs->MoveTo(0));
    EXPECT_FALSE(rs->MoveTo(5));
    EXPECT_EQ(rs->GetID(), 3) << "a refused move keeps the position";
    ASSERT_TRUE(rs->MoveLast());
    EXPECT_EQ(rs->GetID(), 4);
    // Moving on from the last record returns false but still leaves it: the cursor is then past
    // the end, where the id is 0 and field texts are empty.
    EXPECT_FALSE(rs->MoveNext());
    EXPECT_TRUE(rs->IsEOF());
    EXPECT_EQ(rs->GetID(), 0);
    EXPECT_TRUE(rs->GetFieldValueText(QStringLiteral("type_")).isEmpty());
    // A seek works from past the end too, so no MoveFirst is needed before it.
    ASSERT_TRUE(rs->SeekID(2));
    EXPECT_EQ(rs->Position(), 2);
    EXPECT_FALSE(rs->SeekID(99));
    auto empty = d->Query(QStringLiteral("-1>0"));
    EXPECT_FALSE(empty->MoveFirst());
    EXPECT_FALSE(empty->MoveLast());
    EXPECT_TRUE(empty->IsEOF());
}

TEST_F(EngineTest, DeleteKeepsOrderAndIdsAreNeverReused)
{
    auto ds = Create();
    auto d = MakeObjects(*ds, QStringLiteral("object_1"), 5);
    auto rs = d->Query(QString());
    // The last record goes first, because nothing follows it and the cursor must end up past the
    // end. Deleting record 2 afterwards shows the other case, with a successor to land on.
    ASSERT_TRUE(rs->MoveTo(5));
    ASSERT_TRUE(rs->Delete());
    EXPECT_TRUE(rs->IsEOF());
    ASSERT_TRUE(rs->MoveTo(2));
    ASSERT_TRUE(rs->Delete());
    EXPECT_EQ(rs->GetID(), 3) << "the cursor stands on the record after the deleted one";
    EXPECT_EQ(Ids(*d->Query(QString())), (std::vector<qint64>{1, 3, 4}));

    // The reopen matters: the highest id left in the file is 4, so numbering from the records
    // alone would give 5 again. The next id must therefore come from something stored with the
    // dataset.
    ds = Reopen();
    d = ds->Datasets().Item(QStringLiteral("object_1"));
    auto add = d->Query(QStringLiteral("-1>0"));
    ASSERT_TRUE(add->AddNew(Square(0, 0, 1)));
    ASSERT_TRUE(add->Update());
    EXPECT_EQ(add->GetID(), 6) << "the deleted last id 5 is not given out again";

    auto all = d->Query(QString());
    // This deletes the records of the cursor, and here the cursor holds the whole dataset. The
    // query by bounds checks that the spatial index was emptied along with the records.
    ASSERT_TRUE(all->DeleteRecords());
    EXPECT_EQ(all->RecordCount(), 0);
    EXPECT_EQ(d->RecordCount(), 0);
    EXPECT_EQ(d->QueryByBounds(WideBounds())->RecordCount(), 0);
}

TEST_F(EngineTest, CopyDatasetKeepsIdsFieldsIndexesAndSequence)
{
    auto ds = Create();
    auto d = MakeObjects(*ds, QStringLiteral("object_1"), 3, 2);
    ASSERT_TRUE(d->CreateIndex(QStringLiteral("type_")));
    // The source has walls 1 to 3 and doors 4 and 5. Removing 5 leaves 4 as the highest id while
    // the sequence has already reached 5, so the copy can be tested for carrying over the sequence
    // and not just the records.
    auto last = d->Query(QStringLiteral("QmID=5"));
    ASSERT_TRUE(last->Delete());

    auto target = Create(QStringLiteral("save.sdb"), QStringLiteral("kvzsave"));
    auto copy = target->CopyDataset(*d, d->Name(), false);
    ASSERT_TRUE(copy) << Err().toStdString();
    EXPECT_TRUE(copy->HasIndex(QStringLiteral("type_")));
    EXPECT_EQ(copy->GetFieldInfos().Count(), d->GetFieldInfos().Count());
    auto rs = copy->Query(QStringLiteral("type_='door'"));
    EXPECT_EQ(Ids(*rs), std::vector<qint64>{4});
    // The id_ values start at 1000000 for the first record, so the fourth has 1000003, and its
    // square starts at x = 6.
    EXPECT_EQ(rs->GetFieldValueText(QStringLiteral("id_")), QStringLiteral("1000003"));
    EXPECT_EQ(rs->GetGeometry()->Bounds(), Square(6, 0, 1).Bounds());
    EXPECT_EQ(copy->QueryByBounds(Rect{6, 1, 7, 0})->RecordCount(), 1);
    EXPECT_FALSE(target->CopyDataset(*d, d->Name()));
    EXPECT_TRUE(Err().contains(QLatin1String(kDatasetExistsText)));

    // The copy is closed before plain SQLite looks at its geometry file, so the check sees what
    // was finally written.
    ws.Datasources().Close(QStringLiteral("kvzsave"));
    EXPECT_EQ(TreesOf(Path("save.sdd")), QStringLiteral("r1=ok"))
        << "the copied spatial index is a sound tree";
    target = Reopen(QStringLiteral("save.sdb"), QStringLiteral("kvzsave"));
    copy = target->Datasets().Item(QStringLiteral("object_1"));
    auto add = copy->Query(QStringLiteral("-1>0"));
    ASSERT_TRUE(add->AddNew(Square(0, 0, 1)));
    ASSERT_TRUE(add->Update());
    EXPECT_EQ(add->GetID(), 6) << "the copy keeps the source's id sequence";

    // A copy inside one datasource, and an append of a query result.
    auto twin = ds->CopyDataset(*d, QStringLiteral("object_2"));
    ASSERT_TRUE(twin);
    // Emptying the twin keeps its fields, so the query result has somewhere to go. Only the three
    // walls are appended, and id_ still begins at 1000000.
    ASSERT_TRUE(twin->DeleteAllRecords());
    EXPECT_EQ(twin->RecordCount(), 0);
    auto walls = d->Query(QStringLiteral("type_='wall'"));
    ASSERT_TRUE(twin->AppendFrom(*walls, false));
    auto appended = twin->Query(QString());
    EXPECT_EQ(appended->RecordCount(), 3);
    EXPECT_EQ(appended->GetFieldValueText(QStringLiteral("id_")), QStringLiteral("1000000"));
}

// Datasets and recordsets may outlive their datasource. Once it is closed they must answer with a
// failure value instead of reaching for a connection that is gone.
TEST_F(EngineTest, ObjectsOfAClosedDatasourceFailCleanly)
{
    auto ds = Create();
    auto d = MakeObjects(*ds, QStringLiteral("object_1"), 2);
    auto rs = d->Query(QString());
    ASSERT_TRUE(ws.Datasources().Close(QStringLiteral("kvz")));
    EXPECT_FALSE(ds->IsOpen());
    ds.reset(); // nothing else holds it

    // The name stays readable after closing. The record count turns to -1, which cannot be
    // mistaken for the 0 of an empty dataset.
    EXPECT_EQ(d->Name(), QStringLiteral("object_1"));
    EXPECT_FALSE(d->IsValid());
    EXPECT_FALSE(d->Query(QString()));
    EXPECT_TRUE(Err().contains(QLatin1String("closed"))) << Err().toStdString();
    EXPECT_EQ(d->RecordCount(), -1);
    EXPECT_FALSE(d->CreateField(TextField(QStringLiteral("x"))));
    EXPECT_FALSE(rs->Edit());
    EXPECT_FALSE(rs->AddNew(Square(0, 0, 1)));
    EXPECT_FALSE(rs->Delete());
    EXPECT_FALSE(rs->GetGeometry());
    EXPECT_TRUE(rs->GetFieldValueText(QStringLiteral("type_")).isEmpty());
    EXPECT_FALSE(rs->DeleteRecords());
}

TEST_F(EngineTest, DeletedDatasetFailsAndReadOnlyRefusesWrites)
{
    auto ds = Create();
    auto d = MakeObjects(*ds, QStringLiteral("object_1"), 2);
    auto keep = MakeObjects(*ds, QStringLiteral("object_2"), 1);
    ASSERT_TRUE(ds->DeleteDataset(QStringLiteral("object_1")));
    // The old object does not attach itself to a dataset created later under the same name; its
    // error speaks of deletion, not of a closed datasource.
    EXPECT_FALSE(d->Query(QString()));
    EXPECT_TRUE(Err().contains(QLatin1String("deleted")));
    EXPECT_EQ(ds->Datasets().Count(), 1);
    ASSERT_TRUE(ds->CreateDataset(QStringLiteral("object_1"), kDatasetMixed, 0, WideBounds()));
    EXPECT_EQ(ds->Datasets().Item(2)->Name(), QStringLiteral("object_1"))
        << "a dataset made again comes last";
    EXPECT_EQ(ds->Datasets().Item(QStringLiteral("object_1"))->RecordCount(), 0);

    // The third argument opens the pair read-only. Queries go on working, including the one that
    // yields an empty cursor, and the refusal comes when a write is tried.
    ds = Reopen(QStringLiteral("kvz.sdb"), QStringLiteral("kvz"), true);
    ASSERT_TRUE(ds->IsReadOnly());
    auto ro = ds->Datasets().Item(QStringLiteral("object_2"));
    auto rs = ro->Query(QString());
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_FALSE(rs->Edit());
    EXPECT_TRUE(Err().contains(QLatin1String("read-only")));
    EXPECT_FALSE(ro->Query(QStringLiteral("-1>0"))->AddNew(Square(0, 0, 1)));
    EXPECT_FALSE(ro->DeleteAllRecords());
    EXPECT_FALSE(ds->CreateDataset(QStringLiteral("x_1"), kDatasetMixed, 0, WideBounds()));
    EXPECT_FALSE(ds->DeleteDataset(QStringLiteral("object_2")));
    EXPECT_FALSE(ds->Modified());
    EXPECT_EQ(ro->RecordCount(), 1);
}

TEST_F(EngineTest, ModifiedFollowsWritesAndOperation43)
{
    auto ds = Create();
    EXPECT_FALSE(ds->Modified());
    auto d = MakeObjects(*ds, QStringLiteral("object_1"), 1);
    EXPECT_TRUE(ds->Modified());
    // After these two calls the flag is down although the record stays in the dataset. That gives
    // a clean starting point for telling which later calls raise it.
    EXPECT_TRUE(ds->Operation44());
    EXPECT_TRUE(ds->Operation43());
    EXPECT_FALSE(ds->Modified());
    EXPECT_TRUE(d->CreateIndex(QStringLiteral("type_")));
    EXPECT_FALSE(ds->Modified()) << "an index changes no data";
    // The filter breaks off after the equals sign, so the query fails and returns null.
    EXPECT_FALSE(d->Query(QStringLiteral("type_=")));
    EXPECT_FALSE(ds->Modified()) << "a refused query changes nothing";
    auto rs = d->Query(QString());
    ASSERT_TRUE(rs->Edit());
    rs->SetFieldValue(QStringLiteral("type_"), QStringLiteral("column"));
    ASSERT_TRUE(rs->Update());
    EXPECT_TRUE(ds->Modified());
}

TEST_F(EngineTest, OpeningRefusesMissingDamagedAndMismatchedFiles)
{
    {
        // The inner block lets the local pointers go before CloseAll, so the files are copied
        // below with nothing holding them open. The 200 records are counted again at the end.
        auto ds = Create();
        MakeObjects(*ds, QStringLiteral("object_1"), 200);
        auto other = Create(QStringLiteral("other.sdb"), QStringLiteral("other"));
        MakeObjects(*other, QStringLiteral("object_1"), 1);
    }
    ws.Datasources().CloseAll();
    const QString sdb = Path("kvz.sdb");
    const QString sdd = Path("kvz.sdd");
    // Each kind of damage is done to a copy under its own name, which leaves the first pair whole
    // as a control for the closing checks.
    auto copyPair = [&](const QString& base) {
        QFile::copy(sdb, Path(base + ".sdb"));
        QFile::copy(sdd, Path(base + ".sdd"));
    };
    // The text, and the kind a program words the failure by.
    auto expectRefused = [&](const QString& file, const char* needle, ErrorKind kind) {
        EngineError().Clear();
        auto ds = ws.OpenDataSource(Path(file), QStringLiteral("t"), 14);
        EXPECT_FALSE(ds) << file.toStdString();
        EXPECT_TRUE(Err().contains(QLatin1String(needle), Qt::CaseInsensitive))
            << file.toStdString() << ": " << Err().toStdString();
        EXPECT_EQ(EngineError().Kind(), kind) << file.toStdString() << ": " << Err().toStdString();
        // Should a bad file open after all, the alias t has to be freed, or the cases after it
        // would be refused for a taken alias and hide the real cause.
        if (ds)
            ws.Datasources().Close(QStringLiteral("t"));
    };

    expectRefused(QStringLiteral("absent.sdb"), "does not exist", ErrorKind::FileMissing);

    copyPair(QStringLiteral("nosdd"));
    QFile::remove(Path("nosdd.sdd"));
    expectRefused(QStringLiteral("nosdd.sdb"), "missing", ErrorKind::FileMissing);

    // Both files are sound in themselves but come from different datasources, so this must be
    // reported as a mismatch and not as damage.
    copyPair(QStringLiteral("mixed"));
    QFile::remove(Path("mixed.sdd"));
    QFile::copy(Path("other.sdd"), Path("mixed.sdd"));
    expectRefused(QStringLiteral("mixed.sdb"), "generation", ErrorKind::Mismatched);

    copyPair(QStringLiteral("cut"));
    {
        QFile f(Path("cut.sdb"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(f.size() / 2));
    }
    expectRefused(QStringLiteral("cut.sdb"), "damaged", ErrorKind::Damaged);

    // The catalogue file is whole here. Losing only the last 4096 bytes of the geometry file has
    // to be noticed when opening, not at some later read.
    copyPair(QStringLiteral("cutsdd"));
    {
        QFile f(Path("cutsdd.sdd"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(f.size() - 4096));
    }
    expectRefused(QStringLiteral("cutsdd.sdb"), "damaged", ErrorKind::Damaged);

    // SQLite itself accepts a file of zero length as a new, empty database, so the engine has to
    // turn it down on its own account.
    copyPair(QStringLiteral("empty"));
    {
        QFile f(Path("empty.sdb"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    }
    expectRefused(QStringLiteral("empty.sdb"), "truncated", ErrorKind::Damaged);

    // The size and the first 4096 bytes, with the SQLite header in them, stay intact. Only a look
    // at the contents can find this damage.
    copyPair(QStringLiteral("scrawl"));
    {
        QFile f(Path("scrawl.sdb"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(4096); // the second page: a b-tree page of the catalogue
        f.write(QByteArray(4096, '\xA5'));
    }
    expectRefused(QStringLiteral("scrawl.sdb"), "damaged", ErrorKind::Damaged);

    {
        // At 300 bytes the file is longer than SQLite's 100-byte header, so it is refused for what
        // it contains and not as a truncated one.
        QFile f(Path("text.sdb"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(300, 'x'));
        QFile g(Path("text.sdd"));
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.write(QByteArray(300, 'x'));
    }
    expectRefused(QStringLiteral("text.sdb"), "not a datasource", ErrorKind::NotDatasource);
    // Nor when its geometry file is missing as well: the catalogue file is looked at first.
    QFile::remove(Path("text.sdd"));
    expectRefused(QStringLiteral("text.sdb"), "not a datasource", ErrorKind::NotDatasource);

    // A plain SQLite file of someone else's.
    {
        // This pair has a valid header and a readable table, so being SQLite is not enough to be
        // taken for a datasource.
        sqlite3* db = nullptr;
        sqlite3_open(Path("foreign.sdb").toUtf8().constData(), &db);
        sqlite3_exec(db, "CREATE TABLE t(x)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        QFile::copy(Path("foreign.sdb"), Path("foreign.sdd"));
    }
    expectRefused(QStringLiteral("foreign.sdb"), "not a datasource", ErrorKind::NotDatasource);

    // The original is untouched by all of this and still opens.
    EXPECT_EQ(IntegrityOf(sdb), QStringLiteral("ok"));
    auto ds = Reopen();
    ASSERT_TRUE(ds);
    EXPECT_EQ(ds->Datasets().Item(QStringLiteral("object_1"))->RecordCount(), 200);

    EXPECT_FALSE(ws.CreateDataSource(sdb, QStringLiteral("again"), 14))
        << "creating over an existing file is refused";
    // The same file under a new alias is refused as in use. The next check turns this round:
    // other.sdb is not open, and only the alias is taken.
    EXPECT_FALSE(ws.OpenDataSource(sdb, QStringLiteral("twice"), 14)) << "already open";
    EXPECT_EQ(EngineError().Kind(), ErrorKind::InUse);
    EXPECT_FALSE(ws.OpenDataSource(Path("other.sdb"), QStringLiteral("kvz"), 14)) << "alias in use";
}

// A new datasource where none can be written says why by its kind: a folder that is gone, a
// full disk, a read-only one (which holds for root, unlike a folder's permissions).
TEST_F(EngineTest, ADatasourceThatCannotBeCreatedTellsTheKindOfTheFailure)
{
    EXPECT_FALSE(ws.CreateDataSource(Path("gone/new.sdb"), QStringLiteral("a"), 14));
    EXPECT_EQ(EngineError().Kind(), ErrorKind::FileMissing) << Err().toStdString();
    for (const bool full : {true, false}) {
        // Each pass gets a file system of its own, so the first is full but writable and the
        // second is read-only but has room.
        kvz::test::ScratchMount disk(256 << 10);
        // Where no such file system can be had, the rest is skipped and not failed; the check with
        // the missing folder has already run by then.
        if (!disk.Failure().isEmpty())
            GTEST_SKIP() << "a file system of the test's own is needed: "
                         << disk.Failure().toStdString();
        ASSERT_TRUE(full ? disk.Fill() : disk.MakeReadOnly());
        EXPECT_FALSE(ws.CreateDataSource(QDir(disk.Path()).filePath(QStringLiteral("new.sdb")),
                                         QStringLiteral("a"), 14));
        EXPECT_EQ(EngineError().Kind(), full ? ErrorKind::DiskFull : ErrorKind::NoAccess)
            << Err().toStdString();
        // A failed creation leaves neither file of the pair behind, so a later attempt under the
        // same name does not run into remains.
        EXPECT_TRUE(QDir(disk.Path()).entryList({QStringLiteral("new.*")}).isEmpty());
    }
}

TEST_F(EngineTest, SaveWorkspaceWritesTheOpenDatasources)
{
    Create();
    ASSERT_TRUE(ws.SaveWorkspace(Path("ws"), 0));
    QFile f(Path("ws"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // An open datasource is written as its alias, a tab and the path of its .sdb file; the
    // geometry file is not looked for here.
    EXPECT_TRUE(text.contains(QStringLiteral("kvz\t") + Path("kvz.sdb")));
}
