#pragma once

#include "engine/geometry.h"

#include <QString>

#include <memory>
#include <optional>

namespace walls {

// Openings in round walls (field2 "round"): a span of consecutive nodes of one face and their
// partners on the other face, in increasing node order. A wall of one ring is an arc (a face,
// an end, the other face, the other end; it must run clockwise); a wall of two rings is a
// closed ring wall whose faces have the same number of nodes.
struct RoundSpan {
    engine::Points Opposite; // the partner of each span node on the other face
    engine::Points Span;     // the nodes on the face of the node nearest to the click
    engine::Points SpanCopy; // the same points again
};

struct RoundEmbedding {
    std::optional<RoundSpan> Span;
    // The status-bar text of a wall that cannot take openings; empty for silent failures.
    QString Message;
};

// The span for an opening of width metres (WallPosition 0 toward lower node indices, 1 toward
// higher ones, 2 centred) at the click, by the wall's ring count (1 or 2; others give nothing).
// A span of fewer than two nodes has no width and gives nothing.
[[nodiscard]] RoundEmbedding EmbedInRoundWall(const engine::Geometry& wall,
                                              const engine::Point& click, double width,
                                              int wallPosition);

// The plain span region (previews): the partners first to last, then the span back.
[[nodiscard]] std::unique_ptr<engine::GeoRegion> RoundOpeningRegion(const RoundSpan& span);
// The symbols of the kinds on a span; null for an empty span.
[[nodiscard]] std::unique_ptr<engine::Geometry> RoundDoorSymbol(const RoundSpan& span,
                                                                int doorKind);
[[nodiscard]] std::unique_ptr<engine::Geometry> RoundWindowSymbol(const RoundSpan& span,
                                                                  int windowKind);
[[nodiscard]] std::unique_ptr<engine::Geometry> RoundOpeningSymbol(const RoundSpan& span,
                                                                   int openingKind);

} // namespace walls
