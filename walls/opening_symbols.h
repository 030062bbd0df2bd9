#pragma once

#include "engine/geometry.h"
#include "engine/recordset.h"
#include "engine/style.h"

#include <QString>

#include <memory>

namespace styles {
struct StyleSet;
}

namespace walls {

// The plan symbols of doors, windows and empty openings drawn on their footprint: a region
// whose ring 1 holds the corners P1..P4, P1-P2 on one wall face, P3-P4 on the other, the jambs
// P1-P4 and P2-P3. Symbol lines are further rings of the region that run along a polyline and
// enclose next to no area ("line rings"); the lifting doors and every empty opening are groups
// whose member 1 is the footprint.

// Line rings enclose less than this; a real second ring encloses more.
inline constexpr double kLineRingArea = 0.0001;

// The footprint of a stored opening (type "door", "window", "empty" or any other text) or the
// wall region itself for "wall". Null for a geometry that is neither a region nor a group whose
// first member is a region, for a region without rings and for a ring of fewer than 4 corners.
[[nodiscard]] std::unique_ptr<engine::GeoRegion> OpeningFootprint(const engine::Geometry& geometry,
                                                                  const QString& objectType);

// The symbols of a kind on a footprint of at least four corners (null otherwise). Door kinds 5
// and 6 and every empty opening give a group; the others the footprint with its line rings.
[[nodiscard]] std::unique_ptr<engine::Geometry>
DoorSymbolGeometry(const engine::GeoRegion& footprint, int doorKind);
[[nodiscard]] std::unique_ptr<engine::Geometry>
WindowSymbolGeometry(const engine::GeoRegion& footprint, int windowKind);
[[nodiscard]] std::unique_ptr<engine::Geometry>
OpeningSymbolGeometry(const engine::GeoRegion& footprint, int openingKind);

// The three families of openings.
enum class OpeningFamily { Door, Window, Empty };

// type_ of a family's records ("door", "window", "empty").
[[nodiscard]] QString OpeningTypeText(OpeningFamily family);
// obj_name of a kind code; empty for a code outside the family's list.
[[nodiscard]] QString OpeningKindName(OpeningFamily family, int kind);
// The kind code of a stored name; -1 for a name outside the family's list.
[[nodiscard]] int OpeningKindOf(OpeningFamily family, const QString& name);
// The family's symbol on a straight-wall footprint.
[[nodiscard]] std::unique_ptr<engine::Geometry>
OpeningSymbol(OpeningFamily family, const engine::GeoRegion& footprint, int kind);

// The family's style member of the style set (DoorSymbolStyle …).
[[nodiscard]] engine::Style& FamilyStyle(styles::StyleSet& set, OpeningFamily family);
// The line colour the floor's colour mode gives a symbol style: "clBlack" black, "clBlue"
// RGB(0, 113, 255); any other text leaves the style as it is. Exact comparison.
void ApplyFloorSpecColor(engine::Style& style, const QString& floorSpecColor);

// What a rebuild of a stored opening did.
enum class RebuildResult {
    NotAKind,    // obj_name is none of the family's names: nothing done
    RoundWall,   // an opening of a round wall: refused, "Не поддерживается."
    NoFootprint, // the geometry gives no footprint: nothing done
    Failed,      // the symbol or the write failed: the record is as it was
    Rebuilt,
};

// Draws the symbol of the kind named in obj_name on the footprint given, in the footprint's own
// style, into the record the recordset stands on. The caller owns the history step.
RebuildResult RebuildOpeningSymbol(engine::Recordset& rs, OpeningFamily family,
                                   const engine::GeoRegion& footprint);

// Draws the symbol of the kind named in obj_name again on the record's footprint (the record
// the recordset stands on), in the family's style recoloured for the floor. The caller owns the
// history step around the write.
RebuildResult RebuildOpeningRecord(engine::Recordset& rs, OpeningFamily family,
                                   styles::StyleSet& styles, const QString& floorSpecColor);

} // namespace walls
