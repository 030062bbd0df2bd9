/*
 * Walks a list of record ids in a dataset and edits one record at a time. Reads go through
 * Current, which keeps a block of records and reloads it when the datasource's serial has changed.
 * Edit and AddNew place a record in pending_, the setters change that copy, and StorePending
 * writes it within one write scope. Moving with an edit open stores it first, whereas Delete,
 * DeleteRecords and Close discard it. Cached ids and records are changed only after a commit, so a
 * failed write leaves them as they were.
 */
#include "engine/recordset.h"

#include "engine/engine_error.h"
#include "engine/geometry_blob.h"
#include "engine/storage.h"

#include <algorithm>

namespace engine {

namespace {

enum class SystemField { None, Id, UserId, Area, Perimeter };

// Callers ask this before looking up the dataset's own fields, so a system name in any letter case
// takes precedence.
SystemField WhichSystemField(const QString& name)
{
    if (name.compare(QLatin1String(kFieldQmID), Qt::CaseInsensitive) == 0)
        return SystemField::Id;
    if (name.compare(QLatin1String(kFieldQmUserID), Qt::CaseInsensitive) == 0)
        return SystemField::UserId;
    if (name.compare(QLatin1String(kFieldQmArea), Qt::CaseInsensitive) == 0)
        return SystemField::Area;
    if (name.compare(QLatin1String(kFieldQmPerimeter), Qt::CaseInsensitive) == 0)
        return SystemField::Perimeter;
    return SystemField::None;
}

// Three outcomes: "-1" counts as true, an empty text as false, and something like "yes" gives
// nothing, so that SetFieldValue can refuse it.
std::optional<bool> ParseBoolean(const QString& text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("1") || t == QLatin1String("-1") || t == QLatin1String("true"))
        return true;
    if (t.isEmpty() || t == QLatin1String("0") || t == QLatin1String("false"))
        return false;
    return std::nullopt;
}

// The encoded geometry, bounds, area and perimeter are set together here so that they can't
// disagree. A null geometry makes a record without a shape, with empty bounds and zero measures.
void SetGeometryOf(Record& r, const Geometry* g)
{
    if (!g) {
        r.geometry.clear();
        r.bounds = Rect::Empty();
        r.area = 0.0;
        r.perimeter = 0.0;
        return;
    }
    r.geometry = EncodeGeometry(*g);
    r.bounds = g->Bounds();
    r.area = g->Area();
    r.perimeter = g->Length();
}

} // namespace

Recordset::Recordset(DatasetPtr dataset, std::vector<qint64> ids)
    : dataset_(std::move(dataset)), ids_(std::move(ids))
{
}

Recordset::~Recordset() = default;

RecordsetPtr Recordset::Make(DatasetPtr dataset, std::vector<qint64> ids)
{
    return RecordsetPtr(new Recordset(std::move(dataset), std::move(ids)));
}

bool Recordset::Usable() const
{
    if (closed_ || !dataset_)
        return Fail(QStringLiteral("The recordset is closed"), false);
    return dataset_->LiveDataSource() != nullptr;
}

// The result points into block_ and is valid only until the block is next reloaded or cleared;
// Edit therefore copies the record.
const Record* Recordset::Current() const
{
    if (!Usable())
        return nullptr;
    if (IsEOF())
        return Fail(QStringLiteral("There is no current record in %1").arg(dataset_->Name()),
                    static_cast<const Record*>(nullptr));
    auto ds = dataset_->LiveDataSource();
    auto& impl = ds->impl();
    const qint64 id = ids_[pos_];
    // Looks by id because the block needn't start at the current position: it may have been read
    // several records ago, or hold just the record last stored.
    auto find = [&]() -> const Record* {
        for (const Record& r : block_)
            if (r.id == id)
                return &r;
        return nullptr;
    };
    // After a change in the datasource the block may hold old values, so it isn't used even when
    // the id is in it.
    if (blockSerial_ == impl.serial)
        if (const Record* r = find())
            return r;
    // Walking a recordset reads its records a block at a time.
    const std::size_t end = std::min(ids_.size(), pos_ + DataSource::Impl::kReadBlock);
    // The block starts at the current record and stops at the end of the list. If kReadBlock were
    // 100, position 200 of 250 ids would read the 50 that remain.
    const std::vector<qint64> want(ids_.begin() + static_cast<std::ptrdiff_t>(pos_),
                                   ids_.begin() + static_cast<std::ptrdiff_t>(end));
    if (!impl.ReadRecords(dataset_->def(), want, block_)) {
        // Drops whatever a failed read left behind, so that a later call can't find it.
        block_.clear();
        return nullptr;
    }
    blockSerial_ = impl.serial;
    // The id was asked for just now, so its absence means that the record went after the list was
    // made.
    if (const Record* r = find())
        return r;
    return Fail(
        QStringLiteral("The record QmID=%1 of %2 no longer exists").arg(id).arg(dataset_->Name()),
        static_cast<const Record*>(nullptr));
}

bool Recordset::MoveFirst()
{
    // Leaving a record stores its open edit, as in the other moves. If storing fails, the position
    // stays and the edit remains open, to be corrected or cancelled.
    if (mode_ != Mode::None && !StorePending())
        return false;
    pos_ = 0;
    return !IsEOF();
}

bool Recordset::MoveNext()
{
    if (mode_ != Mode::None && !StorePending())
        return false;
    // Stops one past the last record, and further calls stay there. An open AddNew was stored as
    // the last record just above, so this step then runs off the end.
    if (pos_ < ids_.size())
        ++pos_;
    return !IsEOF();
}

bool Recordset::MoveLast()
{
    if (mode_ != Mode::None && !StorePending())
        return false;
    pos_ = ids_.empty() ? 0 : ids_.size() - 1;
    return !IsEOF();
}

bool Recordset::MoveTo(int position)
{
    if (mode_ != Mode::None && !StorePending())
        return false;
    // Positions count from 1 here and from 0 in pos_. The check follows the storing, so a record
    // just added is already counted.
    if (position < 1 || position > RecordCount())
        return Fail(QStringLiteral("Position %1 is outside the recordset of %2 records")
                        .arg(position)
                        .arg(RecordCount()),
                    false);
    pos_ = static_cast<std::size_t>(position - 1);
    return true;
}

bool Recordset::SeekID(qint64 id)
{
    if (mode_ != Mode::None && !StorePending())
        return false;
    // A linear search; when the id is missing, the current record doesn't change.
    const auto it = std::find(ids_.begin(), ids_.end(), id);
    if (it == ids_.end())
        return Fail(QStringLiteral("The record QmID=%1 is not in the recordset").arg(id), false);
    pos_ = static_cast<std::size_t>(it - ids_.begin());
    return true;
}

qint64 Recordset::GetID() const
{
    // The new record has no id until it is stored, and pos_ still refers to the record that was
    // current before.
    if (mode_ == Mode::Adding)
        return 0;
    if (closed_ || IsEOF())
        return 0;
    return ids_[pos_];
}

QString Recordset::GetFieldValueText(const QString& name) const
{
    // During an edit the pending copy answers, so values already set are seen before Update.
    const Record* r = mode_ != Mode::None ? pending_.get() : Current();
    if (!r || !Usable())
        return {};
    switch (WhichSystemField(name)) {
    case SystemField::Id:
        return QString::number(mode_ == Mode::Adding ? 0 : r->id);
    case SystemField::UserId:
        return QString::number(r->userId);
    case SystemField::Area:
        return NumberText(r->area);
    case SystemField::Perimeter:
        return NumberText(r->perimeter);
    case SystemField::None:
        break;
    }
    const FieldDef* f = dataset_->def().Field(name);
    if (!f)
        return Fail(QStringLiteral("There is no field %1 in %2").arg(name, dataset_->Name()),
                    QString());
    const QVariant* v = r->Value(f->column);
    // An absent value and a null one both read as the text NULL, which keeps them apart from an
    // empty string.
    if (!v || v->isNull())
        return QStringLiteral("NULL");
    if (f->kind == kFieldBoolean)
        return v->toLongLong() != 0 ? QStringLiteral("1") : QStringLiteral("0");
    return v->toString();
}

bool Recordset::SetFieldValue(const QString& name, const QString& text)
{
    if (!Usable())
        return false;
    if (mode_ == Mode::None)
        return Fail(QStringLiteral("SetFieldValue needs Edit or AddNew first"), false);
    switch (WhichSystemField(name)) {
    case SystemField::UserId: {
        bool ok = false;
        // Surrounding blanks are accepted. A text that isn't a whole number leaves the pending
        // value untouched.
        const qint64 v = text.trimmed().toLongLong(&ok);
        if (!ok)
            return Fail(QStringLiteral("QmUserID takes a whole number, not \"%1\"").arg(text),
                        false);
        pending_->userId = v;
        return true;
    }
    case SystemField::None:
        break;
    // The id, area and perimeter can't be set by hand; the last two change through SetGeometry.
    default:
        return Fail(QStringLiteral("The field %1 is kept by the engine").arg(name), false);
    }
    const FieldDef* f = dataset_->def().Field(name);
    if (!f)
        return Fail(QStringLiteral("There is no field %1 in %2").arg(name, dataset_->Name()),
                    false);
    if (f->kind == kFieldBoolean) {
        const auto b = ParseBoolean(text);
        if (!b)
            return Fail(QStringLiteral("The field %1 takes 1 or 0, not \"%2\"").arg(name, text),
                        false);
        pending_->SetValue(f->column, QVariant(static_cast<qlonglong>(*b ? 1 : 0)));
        return true;
    }
    // For the other kinds the text itself becomes the value; no conversion takes place at this
    // point.
    pending_->SetValue(f->column, QVariant(text));
    return true;
}

bool Recordset::Edit()
{
    // A second Edit keeps the changes already made instead of copying the stored record over them.
    if (mode_ == Mode::Editing)
        return true;
    if (mode_ == Mode::Adding && !StorePending())
        return false;
    if (!Usable())
        return false;
    auto ds = dataset_->LiveDataSource();
    if (!ds->impl().CheckWritable())
        return false;
    const Record* r = Current();
    if (!r)
        return false;
    // Working on a copy leaves the cached record untouched, so CancelUpdate has nothing to
    // restore.
    pending_ = std::make_unique<Record>(*r);
    // Stays false unless SetGeometry is called, and is passed to WriteRecord along with the
    // update.
    geometryChanged_ = false;
    mode_ = Mode::Editing;
    return true;
}

// The unnamed second argument has no effect. A null geometry is allowed.
bool Recordset::AddNew(const Geometry* geometry, bool)
{
    if (mode_ != Mode::None && !StorePending())
        return false;
    if (!Usable())
        return false;
    auto ds = dataset_->LiveDataSource();
    if (!ds->impl().CheckWritable())
        return false;
    pending_ = std::make_unique<Record>();
    SetGeometryOf(*pending_, geometry);
    geometryChanged_ = true;
    mode_ = Mode::Adding;
    return true;
}

bool Recordset::SetGeometry(const Geometry& geometry)
{
    if (!Usable())
        return false;
    if (mode_ == Mode::None)
        return Fail(QStringLiteral("SetGeometry needs Edit or AddNew first"), false);
    SetGeometryOf(*pending_, &geometry);
    geometryChanged_ = true;
    return true;
}

GeometryPtr Recordset::GetGeometry() const
{
    const Record* r = mode_ != Mode::None ? pending_.get() : Current();
    if (!r || !Usable())
        return nullptr;
    // A record without a shape is reported as an error of its own and never reaches the decoder.
    if (r->geometry.isEmpty())
        return Fail(QStringLiteral("The record has no geometry"), GeometryPtr{});
    return DecodeGeometry(r->geometry);
}

bool Recordset::Update()
{
    if (mode_ == Mode::None)
        return Fail(QStringLiteral("Update needs Edit or AddNew first"), false);
    return StorePending();
}

void Recordset::CancelUpdate()
{
    mode_ = Mode::None;
    pending_.reset();
    geometryChanged_ = false;
}

// Each failure returns before pending_ and mode_ are reset, so the edit survives and Update can be
// tried again.
bool Recordset::StorePending()
{
    if (!Usable())
        return false;
    auto ds = dataset_->LiveDataSource();
    auto& impl = ds->impl();
    const DatasetDef& def = dataset_->def();
    WriteScope scope(impl);
    if (!scope.Ok())
        return false;
    if (mode_ == Mode::Adding) {
        // A try whose commit failed may have left an id here; the retry must go in as a new
        // record.
        pending_->id = 0;
        if (!impl.WriteRecord(def, *pending_, false))
            return false;
        if (impl.recorder)
            impl.recorder->Added(*dataset_, pending_->id);
    } else {
        // The record may have been deleted since Edit copied it.
        if (!impl.RecordExists(def, pending_->id))
            return Fail(QStringLiteral("The record QmID=%1 of %2 no longer exists")
                            .arg(pending_->id)
                            .arg(def.name),
                        false);
        // Called ahead of the write, while the stored record still has its old values; Added above
        // has to come after, as the id is known only then.
        if (impl.recorder)
            impl.recorder->BeforeChange(*dataset_, pending_->id);
        if (!impl.WriteRecord(def, *pending_, true, geometryChanged_))
            return false;
    }
    if (!scope.Commit())
        return false;
    impl.Touched();
    // Taken before the record is moved into the block.
    const qint64 id = pending_->id;
    if (mode_ == Mode::Adding) {
        // The new record joins the end of the list and becomes the current one, wherever the
        // position was.
        ids_.push_back(id);
        pos_ = ids_.size() - 1;
    }
    block_.clear();
    // The stored record becomes the whole block, so reading it back needs no query.
    block_.push_back(std::move(*pending_));
    pending_.reset();
    // Read after Touched(), so the block counts as current even if that call changes the serial.
    blockSerial_ = impl.serial;
    mode_ = Mode::None;
    geometryChanged_ = false;
    return true;
}

bool Recordset::Delete()
{
    // The open edit is discarded, not stored. With an AddNew open, the new record is dropped and
    // the one at pos_ is deleted.
    CancelUpdate();
    if (!Usable())
        return false;
    if (IsEOF())
        return Fail(QStringLiteral("There is no current record to delete"), false);
    auto ds = dataset_->LiveDataSource();
    auto& impl = ds->impl();
    const qint64 id = ids_[pos_];
    WriteScope scope(impl);
    if (!scope.Ok())
        return false;
    if (impl.recorder)
        impl.recorder->BeforeChange(*dataset_, id);
    if (!impl.DeleteRecord(dataset_->def(), id) || !scope.Commit())
        return false;
    impl.Touched();
    // The position isn't moved, so it now names the record that followed: deleting the third of
    // five leaves the former fourth current, and deleting the last leaves none.
    ids_.erase(ids_.begin() + static_cast<std::ptrdiff_t>(pos_));
    block_.clear();
    return true;
}

bool Recordset::DeleteRecords()
{
    CancelUpdate();
    if (!Usable())
        return false;
    auto ds = dataset_->LiveDataSource();
    auto& impl = ds->impl();
    WriteScope scope(impl);
    if (!scope.Ok())
        return false;
    // All deletions share one scope. The first that fails returns before the commit, with the id
    // list still complete.
    for (qint64 id : ids_) {
        if (impl.recorder)
            impl.recorder->BeforeChange(*dataset_, id);
        if (!impl.DeleteRecord(dataset_->def(), id))
            return false;
    }
    if (!scope.Commit())
        return false;
    impl.Touched();
    ids_.clear();
    pos_ = 0;
    block_.clear();
    return true;
}

int Recordset::FieldCount() const
{
    return dataset_ ? kSystemFieldCount + static_cast<int>(dataset_->def().fields.size()) : 0;
}

FieldInfos Recordset::GetFieldInfos() const
{
    return dataset_ ? dataset_->GetFieldInfos() : FieldInfos();
}

std::optional<FieldInfo> Recordset::GetFieldInfo(int index) const
{
    const FieldInfos all = GetFieldInfos();
    // The item is copied out because the list it belongs to ends with this call.
    if (const FieldInfo* f = all.Item(index))
        return *f;
    return std::nullopt;
}

std::optional<FieldInfo> Recordset::GetFieldInfo(const QString& name) const
{
    const FieldInfos all = GetFieldInfos();
    if (const FieldInfo* f = all.Item(name))
        return *f;
    return std::nullopt;
}

void Recordset::Close()
{
    // The dataset is kept after closing, so the field descriptions can still be read while
    // Usable() refuses the records.
    CancelUpdate();
    closed_ = true;
    ids_.clear();
    pos_ = 0;
    block_.clear();
}

} // namespace engine
