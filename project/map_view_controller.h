#pragma once

// The map view of the main window: zooming to the floor or a layer, the fixed and standard
// scales, the wheel zoom about the cursor, the scroll-bar joystick, the view tools and vertex
// switches, rotation, the calculator, the view timers, the quick menus and selecting all.

#include "project/action_names.h"
#include "project/calculator_dialog.h"
#include "project/map_view.h"
#include "project/project_services_relay.h"
#include "project/quick_menu.h"

#include <QObject>
#include <QPointF>
#include <QPointer>

#include <map>
#include <memory>

class QAction;
class QMenu;
class QScrollBar;
class QTimer;

namespace engine {
class MapControl;
class Recordset;
} // namespace engine

namespace project {

class Editor;

// INTERFACE key of the calculator program; the built-in calculator when it is empty.
inline constexpr char kCalculatorKey[] = "Calculator";

// The snapping rule on map by the check of ACT_SETT_SNAP (checked, as designed, when there is
// no such action).
void ApplySnapSetting(Editor& editor, engine::MapControl* map);

class MapViewController : public QObject {
    Q_OBJECT
public:
    explicit MapViewController(Editor& editor);
    ~MapViewController() override;

    // Registers the actions, places them in the menus and tool bars, makes the quick menus.
    void CreateActions();
    // Serves the map-view part of the project services over those installed before.
    void InstallServices();
    // Once the map controls exist: the scroll bars beside them, the wheel hook, the scale text.
    void BindMapControls();

    // Zoom and scale.
    void ZoomToFloorExtent();
    void ZoomToLayer(const QString& datasetName);
    void ZoomToHistoryExtent();
    // The status text and a refresh follow also a zoom that failed; false then.
    bool SetMapScale(double denominator);
    bool SetHistMapScale(double denominator);

    // One wheel step on a map at a widget pixel. True when the step is taken as handled
    // (forward at exactly 1:1, where nothing zooms).
    bool MapWheelStep(engine::MapControl& map, QPointF cursor, bool forward);

    // The OnScroll handlers of the bars: one bar given, the other null.
    void ScrollMainMap(QScrollBar* horizontalBar, QScrollBar* verticalBar, int& scrollPos,
                       int scrollCode);
    void ScrollHistMap(QScrollBar* horizontalBar, QScrollBar* verticalBar, int& scrollPos,
                       int scrollCode);
    [[nodiscard]] QScrollBar* ScrollBarHor() const { return bars_[0]; }
    [[nodiscard]] QScrollBar* ScrollBarVer() const { return bars_[1]; }
    [[nodiscard]] QScrollBar* ScrollBarHorHist() const { return bars_[2]; }
    [[nodiscard]] QScrollBar* ScrollBarVerHist() const { return bars_[3]; }

    // Commands.
    void ACT_TOOL_SELECTExecute();
    void ACT_TOOL_SELECTORExecute();
    void ACT_OBJ_VERTEXExecute();
    void ACT_OBJ_VERTEX_ADDExecute();
    void ACT_ENTIRE_ADDExecute();
    void TOOL_TOOL_ZOOM_STANDARTExecute();
    void ACT_ROTATEExecute();
    void ACT_CALCULATORExecute();
    void ACT_SETT_LAYERSExecute();
    void ACT_QUICK_MENUExecute();
    // The main map, or the history map.
    void ACT_SEL_ALLExecute(bool historyMap);

    // The quick menu the current selection calls for, and the menu itself (filled with the
    // commands that exist now).
    [[nodiscard]] QuickMenu ChosenQuickMenu() const;
    QMenu* QuickMenuWidget(QuickMenu menu);
    // The zoom menu of the standard-scale button.
    [[nodiscard]] QMenu* PopupMenuZoom() const { return popupZoom_; }
    [[nodiscard]] CalculatorDialog* Calculator() const { return calculator_; }

    // The timers and their handlers.
    [[nodiscard]] QTimer* TimerDefCenterMap() const { return timerDefCenterMap_; }
    [[nodiscard]] QTimer* TimerTrackerClear() const { return timerTrackerClear_; }
    void TimerDefCenterMapTimer();
    void TimerTrackerClearTimer();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Relay;

    void SetViewTool(ActionName action, int mapAction, const char* status, bool bothMaps);
    void ScrollMap(engine::MapControl* map, QScrollBar* horizontalBar, QScrollBar* verticalBar,
                   int& scrollPos, int scrollCode);
    void AttachScrollBars(engine::MapControl* map, int first);
    void ScrollBarAction(int bar, int sliderAction);
    void ScrollBarSettled(int bar);
    void ShowScale();
    void ShowSidePage(const QString& name);
    void RunQuickItem(const QuickMenuItem& item);
    bool Checked(ActionName action) const;
    void SetChecked(ActionName action, bool checked);
    void Run(ActionName action);
    void FixZoomButtons();

    Editor& editor_;
    std::unique_ptr<Relay> relay_;
    QTimer* timerDefCenterMap_;
    QTimer* timerTrackerClear_;
    QMenu* popupZoom_ = nullptr;
    std::map<QuickMenu, QMenu*> quickMenus_;
    QPointer<CalculatorDialog> calculator_;
    // Horizontal and vertical bar of the main map, then of the history map.
    QScrollBar* bars_[4] = {nullptr, nullptr, nullptr, nullptr};
    // Wheel turns below one notch, per map, until they make a whole notch.
    std::map<const QObject*, int> wheelRest_;
    bool hooked_ = false;
};

} // namespace project
