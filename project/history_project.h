#pragma once

#include "project/action_names.h"

#include <QObject>
#include <QString>

#include <functional>

class QSplitter;
class QStatusBar;
class QWidget;

namespace engine {
struct MapMouseEvent;
} // namespace engine

namespace project {

class Editor;

// The history project: an earlier survey of the object opened beside the project, read-only,
// under the alias kvz_history in the second map with its own floor chooser. It is shown,
// browsed and read; nothing is drawn into it.
class HistoryProject : public QObject {
    Q_OBJECT
public:
    explicit HistoryProject(Editor& editor, QObject* parent = nullptr);
    ~HistoryProject() override;

    // The history commands with their menu places.
    void CreateActions();
    // The history map's events and the floor chooser's change.
    void BindMap();

    // The panel holding the history map and its chooser, the splitter between the maps and the
    // history status bar; the main window hands them over (any may stay null).
    QWidget* Panel = nullptr;
    QSplitter* Splitter = nullptr;
    QStatusBar* StatusBar = nullptr;
    // The file chooser of the open command; tests replace it.
    std::function<QString()> ChooseFile;

    void ACT_FILE_HISTORYOPENExecute();
    // Opens the file as the history; false (after its message) when it is refused.
    bool OpenHistory(const QString& file);
    void CloseHistory();
    void ACT_FILE_HISTORY_SHOWHIDEExecute();
    // The structure list of the history floor in its floating panel on the history map.
    void ACT_EXPLHIST_CREATEExecute();
    void ComboFloorHistChange();
    // Shows history floor n (main_n, room_n, object_n) on the history map; opened: as the
    // opening of the history shows it (the full wall style), else as a floor switch.
    void ShowHistoryFloorLayers(int floor, bool opened);

    void HistMouseMove(engine::MapMouseEvent& event);
    void HistMouseUp();
    void HistMouseDown(engine::MapMouseEvent& event);
    void HistActionChanged();

private:
    void SetEnabled(ActionName action, bool enabled);
    [[nodiscard]] QWidget* StructurePanel() const;
    void ShowPanel(bool visible);
    void FillComboFloorHist(int selectNumber);
    void AfterFloorShown();

    Editor& editor_;
    bool comboAttached_ = false;
    bool quietAction_ = false;
};

} // namespace project
