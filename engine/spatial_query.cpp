/*
 * Finds matching records in two steps: a search by bounds collects candidates, then the exact
 * predicate tests each candidate's geometry, and the ids that pass make up the new recordset.
 */
#include "engine/dataset.h"
#include "engine/engine_error.h"
#include "engine/geometry.h"
#include "engine/recordset.h"
#include "engine/spatial_operator.h"

namespace engine {

RecordsetPtr Dataset::QueryByGeometry(const Geometry& geometry, int relation, const QString& filter)
{
    SpatialPredicate predicate(relation, geometry);
    if (!predicate.Valid())
        return nullptr;
    // The spatial index narrows the candidates to those whose bounds meet the query's.
    RecordsetPtr candidates = QueryByBounds(predicate.QueryBounds(), filter);
    if (!candidates)
        return nullptr;
    std::vector<qint64> ids;
    for (candidates->MoveFirst(); !candidates->IsEOF(); candidates->MoveNext()) {
        GeometryPtr g = candidates->GetGeometry();
        // A record without a geometry does not match, whatever the relation.
        if (g && predicate.Test(*g))
            ids.push_back(candidates->GetID());
    }
    return Recordset::Make(shared_from_this(), std::move(ids));
}

} // namespace engine
