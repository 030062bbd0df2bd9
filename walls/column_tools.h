#pragma once

// Columns: a rectangle or an ellipse of the chosen size centred on the clicked point, stored in
// the floor's object dataset as a region with type_ "column"; the wall layer takes them in
// like walls.

#include "engine/geometry.h"
#include "engine/style.h"
#include "project/tool_code.h"

#include <QObject>

namespace project {
class Editor;
}

namespace walls {

// The tools are named by the project's tool codes.
using project::ToolCode;
using namespace project::tool_codes;

// The rectangle of size1 (along x) × size2 (along y) centimetres about centre: the ring starts
// at the corner of the smallest x and y and runs up, right, down. Its style is wallStyle with
// a solid outline.
[[nodiscard]] engine::GeoRegion ColumnGeometry(const engine::Point& centre, double size1Cm,
                                               double size2Cm, const engine::Style& wallStyle);
// The ellipse of half-axes size1 / 2 (x) and size2 / 2 (y) as a polygon of `segments` sides
// (brought into 3..360, the range of the circle precision setting).
[[nodiscard]] engine::GeoRegion RoundColumnGeometry(const engine::Point& centre, double size1Cm,
                                                    double size2Cm, int segments,
                                                    const engine::Style& wallStyle);

// The column tools 52 and 53: arming, the preview that follows the cursor, the finisher of the
// click.
class ColumnTools : public QObject {
    Q_OBJECT
public:
    explicit ColumnTools(project::Editor& editor, QObject* parent = nullptr);

    // Tools 52 and 53 in the tool table.
    void RegisterTools();

    // The arming handlers (the wall palette's rows 27 and 28).
    void ACT_COLUMN_CREATEExecute();
    void ACT_COLUMNCIRCLE_CREATEExecute();

    // The column of the armed tool at the cursor (x, y) on the tracking layer.
    void PreviewColumn(double x, double y);
    void PreviewRoundColumn(double x, double y);

    // The finishers: a point adds one column as one history step. The QmID, or 0. Without a
    // project nothing happens; otherwise the tool is armed again and the walls are told.
    qint64 BuildColumn(const engine::Geometry& tracked);
    qint64 BuildRoundColumn(const engine::Geometry& tracked);

private:
    void Arm(ToolCode code, int row);
    engine::GeoRegion Geometry(bool round, const engine::Point& centre);
    void Preview(bool round, double x, double y);
    qint64 Build(bool round, const engine::Geometry& tracked);

    project::Editor& editor_;
};

} // namespace walls
