#pragma once

// The free drawing tools of the main window: their commands and tool codes, the previews and
// live dimensions on the main map's tracking layer, the finishers of the tools the program
// finishes itself, the shapes built from typed sizes, and the one storing step by which each
// drawn object becomes a record of the floor's object_<n>.

#include "engine/geometry_types.h"
#include "engine/style.h"
#include "project/services.h"
#include "project/action_names.h"
#include "styles/program_codes.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

namespace engine {
class Geometry;
class MapControl;
class TrackingLayer;
} // namespace engine

namespace project {
class Editor;
class TFormAskParams;
} // namespace project

namespace drawing {

// The tools are named by the project's tool codes.
using project::ToolCode;
using namespace project::tool_codes;
using namespace project::action_names;

// Line-style codes that draw the arrow head of a direction and the end of a leader.
inline constexpr int kDirectionLineStyle = styles::kArrowLine;
inline constexpr int kLeaderLineStyle = styles::kLeaderLine;

// Tracking-layer tags of the previews.
inline constexpr char kTagOrtho[] = "orto";
inline constexpr char kTagPolyline[] = "pline";
inline constexpr char kTagPolygon[] = "pregion";

// Which default style a stored object or the map's drawing copies.
enum class DefaultStyle { None, Symbol, Line, Region, Text, Direction, Leader };

// One drawing command: its action, caption, status text, tool code (kToolNone for the shapes the
// map draws and adds itself), the map Action of those, and the style it draws with.
struct DrawingCommand {
    ActionName action;
    const char* caption;
    const char* status;
    ToolCode code;
    int mapAction;
    DefaultStyle style;
};

// The seventeen drawing commands in tool-bar order.
[[nodiscard]] const std::vector<DrawingCommand>& DrawingCommands();

class DrawingTools : public QObject, public project::DrawingServices {
    Q_OBJECT
public:
    explicit DrawingTools(project::Editor& editor, QObject* parent = nullptr);
    ~DrawingTools() override;

    // The commands in the menu and on the tool bar "Произвольные построения".
    void CreateActions();
    // The routines of the tool codes 905, 911, 912, 915, 916 and 920-923.
    void RegisterTools();
    // Arms the command's tool as its action does.
    void ArmCommand(ActionName action);

    // DrawingServices.
    void FinishArc(const engine::Geometry& tracked) override;
    void FinishOrto() override;
    void FinishPolyline() override;
    void FinishPolygon() override;
    void AddOrtoVertexFromParams() override;
    void AddPolylineVertexFromParams() override;
    void CreateRectFromParams() override;
    void CreateCircleByCentreFromParams() override;
    void CreateCircleBySideFromParams() override;
    void CreateDirectionFromParams() override;
    void CreateArrowFromParams() override;
    void PreviewOrto(bool final, double x, double y) override;
    void PreviewPolyline(bool final, double x, double y) override;
    void PreviewPolygon(bool final, double x, double y) override;
    void PreviewArc(double x, double y) override;
    void PreviewLibraryObject(double x, double y) override;
    void PreviewRuler() override;
    void ShowLiveDimensions(double x, double y) override;
    void RemoveLastVertex() override;
    int GetTraversalDirection(const engine::Points& ring) override;

    // Appends the geometry, with a copy of style, to the current floor's object_<n> with a new
    // id_ as one history step. selectAndShow: the new record alone is selected and the panels
    // show it; otherwise nothing stays selected. Then the tracking layer is cleared and the
    // command's tool armed afresh. False, nothing stored and the tool left as it is, when the
    // dataset is missing or the engine refuses the record.
    bool StoreFreeObject(engine::Geometry& geometry, const engine::Style& style, bool selectAndShow,
                         ActionName action);

private:
    [[nodiscard]] engine::MapControl* Map() const;
    [[nodiscard]] project::TFormAskParams* Panel() const;
    [[nodiscard]] bool Checked(ActionName action) const;
    [[nodiscard]] engine::Style StyleOf(DefaultStyle kind) const;
    void ArmDrawingCommand(const DrawingCommand& command);
    void EnsureRecordInitializer();
    void SetChecked(ActionName action);
    void ClearTracking();
    void AddTracking(const engine::Geometry& geometry, const QString& tag);
    void AddLengthLabel(const engine::Point& from, const engine::Point& to);
    void PreviewVertices(bool polygon, bool add, double x, double y);
    void AddTypedVertex(bool ortho);
    void WriteSegment(const engine::Point& from, const engine::Point& to);
    // The finish of the right-button tools: the tracking layer cleared and the tool armed again.
    void Restart(ActionName action);
    // The first point of a typed shape, with its panel value; false when either is missing.
    bool TypedValue(const QString& text, double& value) const;
    void StoreTypedShape(engine::Geometry& geometry, const engine::Style& style,
                         ActionName action);

    project::Editor& editor_;
    QPointer<engine::MapControl> initializedMap_;
};

} // namespace drawing
