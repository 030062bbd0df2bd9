/*
 * Gives access to one dataset of a datasource: its fields, bounds, record selection and bulk
 * changes. The dataset holds its datasource weakly, so work on the database starts with
 * LiveDataSource, which fails once the source is closed or the dataset deleted. Query compiles a
 * filter into SQL over the attribute, geometry and tree tables and hands the record ids found to a
 * Recordset. Changes check for write access, run inside a WriteScope and commit. A return before
 * the commit leaves the scope uncommitted.
 */
#include "engine/dataset.h"

#include "engine/engine_error.h"
#include "engine/filter_parser.h"
#include "engine/recordset.h"
#include "engine/storage.h"

namespace engine {

// The alias is kept as text so that messages can still name the datasource after it is gone.
Dataset::Dataset(std::weak_ptr<engine::DataSource> ds, QString alias, DatasetDef def)
    : ds_(std::move(ds)), alias_(std::move(alias)),
      def_(std::make_unique<DatasetDef>(std::move(def)))
{
}

Dataset::~Dataset() = default;

QString Dataset::Name() const
{
    return def_->name;
}

int Dataset::DatasetType() const
{
    return def_->kind;
}

QString Dataset::DataSourceAlias() const
{
    return alias_;
}

// Null once the datasource is destroyed. Whether it is open is not checked here.
std::shared_ptr<engine::DataSource> Dataset::DataSource() const
{
    return ds_.lock();
}

quint64 Dataset::ModificationCount() const
{
    const DataSourcePtr ds = ds_.lock();
    if (!ds || !ds->IsOpen() || deleted)
        return 0;
    const auto& impl = ds->impl();
    const auto it = impl.datasetStamps.find(def_->id);
    // A stamp for the whole datasource outranks an older one of this dataset: with 5 here and 8
    // for all, the result is 8. A dataset without its own entry counts as 0.
    return std::max(it == impl.datasetStamps.end() ? 0 : it->second, impl.allStamp);
}

std::optional<std::vector<qint64>> Dataset::ChangedSince(quint64 stamp) const
{
    const DataSourcePtr ds = ds_.lock();
    // No value means that the changes cannot be told, which differs from an empty list of changed
    // records.
    if (!ds || !ds->IsOpen() || deleted)
        return std::nullopt;
    return ds->impl().ChangedSince(def_->id, stamp);
}

// Sets the engine error when it fails, unlike IsValid, which asks the same question quietly. The
// shared pointer returned keeps the datasource alive while the caller works with it.
DataSourcePtr Dataset::LiveDataSource() const
{
    DataSourcePtr ds = ds_.lock();
    if (!ds || !ds->IsOpen())
        return Fail(
            QStringLiteral("The datasource %1 of dataset %2 is closed").arg(alias_, def_->name),
            DataSourcePtr{});
    if (deleted)
        return Fail(QStringLiteral("The dataset %1 has been deleted").arg(def_->name),
                    DataSourcePtr{});
    return ds;
}

bool Dataset::IsValid() const
{
    DataSourcePtr ds = ds_.lock();
    return ds && ds->IsOpen() && !deleted;
}

bool Dataset::IsVector() const
{
    return def_->IsVector();
}

Rect Dataset::CreationBounds() const
{
    return def_->bounds;
}

// The box around the stored geometries, or the creation bounds when there is none to measure. A
// raster, a closed datasource and a failed read also give the creation bounds.
Rect Dataset::Bounds() const
{
    DataSourcePtr ds = LiveDataSource();
    if (!ds || !IsVector())
        return def_->bounds;
    auto s = ds->impl().db.Cached("SELECT count(*), min(xmin), min(ymin), max(xmax), max(ymax) "
                                  "FROM " +
                                  DataSource::Impl::GeomTable(*def_) + " WHERE xmin IS NOT NULL");
    // Without rows SQLite returns NULL for min and max, which would read as a box of zeros; the
    // count tells the two apart.
    if (!s || s->Step() != SQLITE_ROW || s->Int(0) == 0)
        return def_->bounds;
    Rect r;
    r.Left = s->Double(1);
    r.Bottom = s->Double(2);
    r.Right = s->Double(3);
    r.Top = s->Double(4);
    return r;
}

// These fields have fixed columns in the attribute table and are not part of the definition, so
// their descriptions are made here for each call.
static std::vector<FieldInfo> SystemFields(const QString& dataset)
{
    std::vector<FieldInfo> out;
    for (const auto& [name, kind] :
         {std::pair{kFieldQmID, kFieldInteger}, std::pair{kFieldQmUserID, kFieldInteger},
          std::pair{kFieldQmArea, kFieldDouble}, std::pair{kFieldQmPerimeter, kFieldDouble}}) {
        FieldInfo f;
        f.Name = QLatin1String(name);
        f.FieldType = kind;
        f.DatasetName = dataset;
        f.IsSystem = true;
        out.push_back(f);
    }
    return out;
}

// The system fields come first, then the dataset's own in the order of the definition.
FieldInfos Dataset::GetFieldInfos() const
{
    std::vector<FieldInfo> out = SystemFields(def_->name);
    for (const FieldDef& d : def_->fields) {
        FieldInfo f;
        f.Name = d.name;
        f.FieldType = d.kind;
        f.Size = d.size;
        f.DatasetName = def_->name;
        out.push_back(f);
    }
    return FieldInfos(std::move(out));
}

std::optional<FieldInfo> Dataset::GetFieldInfo(const QString& name) const
{
    const FieldInfos all = GetFieldInfos();
    // The list lives just for this call, so the result is a copy and not a pointer into it.
    if (const FieldInfo* f = all.Item(name))
        return *f;
    return std::nullopt;
}

bool Dataset::CreateField(const FieldInfo& info)
{
    DataSourcePtr ds = LiveDataSource();
    if (!ds)
        return false;
    auto& impl = ds->impl();
    if (!impl.CheckWritable())
        return false;
    if (!IsVector())
        return Fail(QStringLiteral("The dataset %1 has no attribute fields").arg(def_->name),
                    false);
    if (!IsValidFieldName(info.Name))
        return Fail(QStringLiteral("Invalid field name \"%1\": a Latin letter or \"_\" first, "
                                   "then letters, digits or \"_\", at most 64")
                        .arg(info.Name),
                    false);
    // System names need their own test because the definition does not list them.
    if (IsSystemFieldName(info.Name) || def_->Field(info.Name))
        return Fail(
            QStringLiteral("The field with specified name already exists: %1").arg(info.Name),
            false);
    // Integer and double appear among the system fields, but a new field can be boolean, text or
    // long text.
    if (info.FieldType != kFieldBoolean && info.FieldType != kFieldText &&
        info.FieldType != kFieldLongText)
        return Fail(QStringLiteral("Unknown field type %1").arg(info.FieldType), false);
    WriteScope scope(impl);
    if (!scope.Ok() || !impl.AddFieldColumn(*this, info) || !scope.Commit())
        return false;
    // Reported after the commit, so a field that could not be added leaves the change stamps
    // alone.
    impl.DatasetChanged(def_->id);
    impl.Touched();
    return true;
}

bool Dataset::CreateIndex(const QString& field)
{
    DataSourcePtr ds = LiveDataSource();
    if (!ds)
        return false;
    auto& impl = ds->impl();
    if (!impl.CheckWritable())
        return false;
    const FieldDef* f = def_->Field(field);
    if (!f)
        return Fail(QStringLiteral("There is no field %1 in %2").arg(field, def_->name), false);
    // Asking again for an existing index succeeds without touching the database.
    if (f->indexed)
        return true;
    // f points into the definition; the copy stays valid whatever AddIndex does to it.
    const FieldDef copy = *f;
    WriteScope scope(impl);
    // An index changes no data: Modified stays as it is.
    return scope.Ok() && impl.AddIndex(*this, copy) && scope.Commit();
}

bool Dataset::HasIndex(const QString& field) const
{
    const FieldDef* f = def_->Field(field);
    return f && f->indexed;
}

// -1 means failure with the engine error set, while a raster has 0 records. Rows of the attribute
// table are counted, so records without a geometry are included, though Bounds passes them over.
int Dataset::RecordCount() const
{
    DataSourcePtr ds = LiveDataSource();
    if (!ds)
        return -1;
    if (!IsVector())
        return 0;
    auto s = ds->impl().db.Cached("SELECT count(*) FROM " + DataSource::Impl::AttrTable(*def_));
    if (!s || s->Step() != SQLITE_ROW)
        return Fail(ds->impl().SqlError(QStringLiteral("Cannot read dataset %1").arg(def_->name)),
                    -1);
    return static_cast<int>(s->Int(0));
}

// Maps a field name of a filter to its SQL column, ignoring case for the system names. An own
// field with column 7 becomes "a.c7"; booleans compare as integers, other own fields as text. The
// prefix "a" must match the table alias used in Query. An unknown name gives no value.
static std::optional<filter::Column> ResolveColumn(const DatasetDef& def, const QString& name)
{
    using filter::ColumnKind;
    if (name.compare(QLatin1String(kFieldQmID), Qt::CaseInsensitive) == 0)
        return filter::Column{"a.QmID", ColumnKind::Integer};
    if (name.compare(QLatin1String(kFieldQmUserID), Qt::CaseInsensitive) == 0)
        return filter::Column{"a.QmUserID", ColumnKind::Integer};
    if (name.compare(QLatin1String(kFieldQmArea), Qt::CaseInsensitive) == 0)
        return filter::Column{"a.QmArea", ColumnKind::Real};
    if (name.compare(QLatin1String(kFieldQmPerimeter), Qt::CaseInsensitive) == 0)
        return filter::Column{"a.QmPerimeter", ColumnKind::Real};
    if (const FieldDef* f = def.Field(name))
        return filter::Column{"a.c" + QByteArray::number(f->column),
                              f->kind == kFieldBoolean ? ColumnKind::Integer : ColumnKind::Text};
    return std::nullopt;
}

// Selects record ids by filter text and, if bounds is given, by bounding box. The unnamed flag has
// no effect.
RecordsetPtr Dataset::Query(const QString& filterText, bool, const Rect* bounds,
                            const QString& fieldsOrOrder)
{
    DataSourcePtr ds = LiveDataSource();
    if (!ds)
        return nullptr;
    if (!IsVector())
        return Fail(QStringLiteral("The dataset %1 is not a vector dataset").arg(def_->name),
                    RecordsetPtr{});
    // The last argument is either a field list (all fields are always read) or an order tail.
    QString tail = fieldsOrOrder.trimmed();
    // A text that does not begin with "order" is taken as a field list and dropped.
    if (!tail.startsWith(QLatin1String("order"), Qt::CaseInsensitive))
        tail.clear();
    QString error;
    const DatasetDef& def = *def_;
    const auto compiled = filter::Compile(
        filterText, tail, [&def](const QString& n) { return ResolveColumn(def, n); }, &error);
    if (!compiled)
        return Fail(error +
                        QStringLiteral(" (dataset %1, filter \"%2\")").arg(def.name, filterText),
                    RecordsetPtr{});

    QByteArray sql = "SELECT a.QmID FROM " + DataSource::Impl::AttrTable(def) + " a";
    QByteArray where = compiled->where;
    if (bounds) {
        // The joins leave out records that have no row in the tree or geometry table, so a search
        // by bounds finds none without a geometry.
        sql += " JOIN " + DataSource::Impl::TreeTable(def) + " r ON r.id = a.QmID JOIN " +
               DataSource::Impl::GeomTable(def) + " g ON g.QmID = a.QmID";
        // Two boxes meet if each begins before the other ends, and touching counts: a record from
        // 10 to 12 is found by a search from 0 to 10. The same four tests are made on the tree's
        // box and on the geometry table's.
        const QByteArray box = "r.xmin <= ? AND r.xmax >= ? AND r.ymin <= ? AND r.ymax >= ? AND "
                               "g.xmin <= ? AND g.xmax >= ? AND g.ymin <= ? AND g.ymax >= ?";
        where = where.isEmpty() ? box : box + " AND " + where;
    }
    if (!where.isEmpty())
        sql += " WHERE " + where;
    // The final QmID settles ties, so equal sort values still come out in a fixed order.
    sql += " ORDER BY " + (compiled->orderBy.isEmpty() ? QByteArray() : compiled->orderBy + ", ") +
           "a.QmID";

    auto& impl = ds->impl();
    auto s = impl.db.Cached(sql);
    if (!s)
        return Fail(impl.SqlError(QStringLiteral("Cannot query dataset %1").arg(def.name)),
                    RecordsetPtr{});
    // Parameters are bound in the order of their question marks, and SQLite counts them from 1.
    // The box test stands in front of the filter, so it takes 1 to 8 and the filter's values start
    // at 9; without bounds they start at 1.
    int i = 1;
    if (bounds) {
        // One pass for the tree's four tests, one for the geometry table's. The order right, left,
        // top, bottom follows the text of the condition.
        for (int pass = 0; pass < 2; ++pass) {
            s->BindDouble(i++, bounds->Right);
            s->BindDouble(i++, bounds->Left);
            s->BindDouble(i++, bounds->Top);
            s->BindDouble(i++, bounds->Bottom);
        }
    }
    for (const QVariant& p : compiled->params)
        s->BindVariant(i++, p);
    std::vector<qint64> ids;
    int rc;
    while ((rc = s->Step()) == SQLITE_ROW)
        ids.push_back(s->Int(0));
    // The loop also ends on an error, and a partial list of ids must not pass as the full result.
    if (rc != SQLITE_DONE)
        return Fail(impl.SqlError(QStringLiteral("Cannot query dataset %1").arg(def.name)),
                    RecordsetPtr{});
    // The recordset gets a shared pointer to this dataset, so the dataset must itself be owned by
    // one.
    return Recordset::Make(shared_from_this(), std::move(ids));
}

// Bounding boxes are compared, not shapes, so a diagonal line can be found by a rectangle it does
// not cross.
RecordsetPtr Dataset::QueryByBounds(const Rect& rect, const QString& filterText)
{
    return Query(filterText, true, &rect);
}

bool Dataset::DeleteAllRecords()
{
    DataSourcePtr ds = LiveDataSource();
    if (!ds)
        return false;
    auto& impl = ds->impl();
    if (!impl.CheckWritable())
        return false;
    // A raster has no records to delete, which counts as success.
    if (!IsVector())
        return true;
    WriteScope scope(impl);
    if (!scope.Ok())
        return false;
    // The recorder must see each record before the deletion, while its data can still be read. A
    // failed listing stops the whole operation.
    if (impl.recorder) {
        auto rs = Query(QString());
        if (!rs)
            return false;
        for (qint64 id : rs->IDs())
            impl.recorder->BeforeChange(*this, id);
    }
    impl.DatasetChanged(def_->id);
    // The three tables describe the same records and are emptied together; rows left in the
    // geometry table would still count in Bounds.
    if (!impl.db.Exec("DELETE FROM " + DataSource::Impl::AttrTable(*def_) + ";DELETE FROM " +
                      DataSource::Impl::GeomTable(*def_) + ";DELETE FROM " +
                      DataSource::Impl::TreeTable(*def_) + ";"))
        return Fail(
            impl.SqlError(QStringLiteral("Cannot delete the records of %1").arg(def_->name)),
            false);
    if (!scope.Commit())
        return false;
    impl.Touched();
    return true;
}

// Copies the records of source into this dataset, which may belong to another datasource. Any
// failing record ends the call before the commit. The unnamed flag has no effect.
bool Dataset::AppendFrom(Recordset& source, bool)
{
    DataSourcePtr ds = LiveDataSource();
    if (!ds)
        return false;
    auto& impl = ds->impl();
    if (!impl.CheckWritable())
        return false;
    DatasetPtr srcSet = source.Dataset();
    if (!srcSet)
        return Fail(QStringLiteral("The recordset is closed"), false);
    DataSourcePtr srcDs = srcSet->LiveDataSource();
    if (!srcDs)
        return false;
    if (!IsVector() || !srcSet->IsVector())
        return Fail(QStringLiteral("Only vector datasets can be appended"), false);
    // The definition and the ids are copied before anything is written, so a dataset can be
    // appended to itself: 3 records become 6, and the new ones are not read again.
    const DatasetDef srcDef = srcSet->def();
    const std::vector<qint64> ids = source.IDs();
    // Target column of each source column, matched by field name.
    std::vector<std::pair<int, int>> columnMap;
    // If "Name" is column 2 in the source and column 5 here, the pair is (2, 5). Source fields
    // without a namesake are left out.
    for (const FieldDef& f : srcDef.fields)
        if (const FieldDef* t = def_->Field(f.name))
            columnMap.emplace_back(f.column, t->column);

    WriteScope scope(impl);
    if (!scope.Ok())
        return false;
    for (qint64 id : ids) {
        bool ok = false;
        const auto rec = srcDs->impl().ReadRecord(srcDef, id, &ok);
        // ok tells a failed read from a record that has gone; the latter gets its own message
        // below.
        if (!ok)
            return false;
        if (!rec)
            return Fail(QStringLiteral("The record QmID=%1 of %2 no longer exists")
                            .arg(id)
                            .arg(srcDef.name),
                        false);
        // The source's QmID is not carried over, since it may already be in use here; the user id,
        // measures and geometry are.
        Record r;
        r.userId = rec->userId;
        r.area = rec->area;
        r.perimeter = rec->perimeter;
        r.geometry = rec->geometry;
        r.bounds = rec->bounds;
        for (const auto& [from, to] : columnMap)
            if (const QVariant* v = rec->Value(from))
                r.values.emplace_back(to, *v);
        if (!impl.WriteRecord(*def_, r, false))
            return false;
        // The recorder is told after the write, when r.id names the stored record.
        if (impl.recorder)
            impl.recorder->Added(*this, r.id);
    }
    if (!scope.Commit())
        return false;
    impl.Touched();
    return true;
}

} // namespace engine
