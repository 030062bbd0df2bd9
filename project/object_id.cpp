/*
 * Draws random object ids and tests each against the project's vector datasets until one is
 * unused. Digits come from the caller's own draw, else from the shared replacement that
 * ScopedObjectIdDraw installs, else from RandomDigits. Nothing reserves an id once returned, so
 * its record must be written before the next id is drawn, or both could be the same.
 */
#include "project/object_id.h"

#include "common/global_var.h"
#include "common/text_routines.h"
#include "engine/dataset.h"
#include "engine/filter.h"
#include "engine/recordset.h"
#include "project/editor.h"

#include <utility>

namespace project {

namespace {

// 10^7 ids against at most tens of thousands of records: a repeat is rare, a thousand repeats
// in a row only happen when the draw itself is broken.
constexpr int kMaxDraws = 1000;

bool HasValue(engine::Dataset& d, const char* field, const QString& id)
{
    const QString f = QLatin1String(field);
    // A dataset without the field counts as not holding the id, and so does a query that returns
    // null.
    if (!d.GetFieldInfo(f))
        return false;
    auto rs = d.Query(engine::FieldEquals(f, id), false);
    return rs && rs->RecordCount() > 0;
}

} // namespace

bool IsObjectIdUsed(engine::DataSource& kvz, const QString& id)
{
    const engine::DatasetList list = kvz.Datasets();
    // Dataset positions run from 1 to Count() inclusive.
    for (int i = 1; i <= list.Count(); ++i) {
        engine::DatasetPtr d = list.Item(i);
        if (!d || !d->IsVector())
            continue;
        const QString name = d->Name();
        if (name.startsWith(QLatin1String("room_")) || name.startsWith(QLatin1String("object_"))) {
            if (HasValue(*d, "id_", id))
                return true;
        } else if (name == QLatin1String("blago_99")) {
            if (HasValue(*d, "id_", id) || HasValue(*d, "objid", id))
                return true;
        }
    }
    return false;
}

namespace {

// The digit source of the draws that bring none of their own.
std::function<QString()>& DefaultDraw()
{
    // Empty until a ScopedObjectIdDraw fills it; created on first use, so it does not depend on
    // static initialization order.
    static std::function<QString()> draw;
    return draw;
}

} // namespace

QString NewObjectId(engine::DataSource& kvz, const std::function<QString()>& draw)
{
    const std::function<QString()>& digits = draw ? draw : DefaultDraw();
    for (int i = 0; i < kMaxDraws; ++i) {
        const QString id = digits ? digits() : common::RandomDigits(7);
        if (!IsObjectIdUsed(kvz, id))
            return id;
    }
    // Reached only after kMaxDraws used ids in a row; a successful draw leaves LastError
    // untouched.
    common::LastError() = NoFreeObjectIdText();
    return {};
}

QString NewObjectIdOrRefuse(Editor& editor, engine::DataSource& kvz)
{
    const QString id = NewObjectId(kvz);
    if (id.isEmpty())
        editor.RefusalMessage(NoFreeObjectIdText());
    return id;
}

QString NoFreeObjectIdText()
{
    return QString::fromUtf8("Не найден свободный идентификатор объекта.");
}

ScopedObjectIdDraw::ScopedObjectIdDraw(std::function<QString()> draw)
    : previous_(std::exchange(DefaultDraw(), std::move(draw)))
{
}

ScopedObjectIdDraw::~ScopedObjectIdDraw()
{
    // Scopes must end in reverse order of creation: with B opened inside A, ending B restores A's
    // draw, and ending A restores the one before it.
    DefaultDraw() = std::move(previous_);
}

} // namespace project
