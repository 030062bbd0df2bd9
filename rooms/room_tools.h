#pragma once

#include "engine/datasource.h"
#include "engine/geometry.h"
#include "project/services.h"
#include "rooms/amenity.h"
#include "rooms/info_display.h"

#include <QObject>
#include <QString>

#include <memory>

class QMenu;

namespace engine {
class EditHistory;
class GeoRegion;
class MapControl;
class Recordset;
class Selection;
} // namespace engine

namespace project {
class Editor;
} // namespace project

namespace rooms {

class InfoPanel;
class MaterialPanel;
class RoomPanel;
class StructurePanel;

// The rooms controller: room creation and numbering on the "Комнаты" page, the information and
// materials pages of the selected object, the structure panels of both maps, the internal area
// contour and the material copy. It serves the room services of the other subsystems. Panels
// are placed into the side pages the main window made; without them (tests of the pure road)
// they are made on their own.
class RoomTools : public QObject, public project::RoomServices {
    Q_OBJECT
public:
    explicit RoomTools(project::Editor& editor, QObject* parent = nullptr);
    ~RoomTools() override;

    // Registers the actions and places them in the menus and tool bars.
    void CreateActions();

    // RoomServices.
    void ShowObjectInfo(bool keepKindList, bool fromHistoryMap) override;
    void SaveObjectInfo() override;
    void ShowMaterialPanel(bool fromHistoryMap) override;
    void HideObjectPanels() override;
    void SetInfoLevel(int itemIndex) override;
    void LoadFloorRoomDefaults() override;
    void CreateRoomAtPoint(const engine::Geometry& tracked) override;
    void RefreshStructureList(bool historyMap) override;
    void Splitter1Moved() override;
    void FillRoomTemplates(const std::vector<project::RoomTemplate>& templates,
                           const QStringList& defaultNames, const QStringList& roomTypes) override;
    void SyncRoomFormulaAfterTextEdit(const QString& datasetName,
                                      const engine::Geometry& textGeometry, const QString& oldText,
                                      const QString& newText) override;
    project::TDinLetterRec BuildLetterOrder(engine::Recordset& rs,
                                            const QString& orderText) override;
    project::TDinLetterRec BuildRoomOrder(engine::Recordset& rs) override;

    // Rooms page.
    void ListViewRoomDblClick();
    void BRoomCreateKvWithDefClick();
    // Writes one room of the region; false when nothing was written (an existing room covers
    // or overlaps it, or the write failed).
    bool CreateRoomRecord(engine::GeoRegion region);
    [[nodiscard]] int NextRoomNumber();
    void BRoomUpdateKvClick();
    void BRoomAddKVClick();
    void BRoomDelKVClick();
    void ACT_ROOM_INTERNAL_WALLExecute();

    // Information page.
    void EInfoLevelChange();
    // Applies the kind box's caption to the selected record; false when refused.
    bool ChangeObjectKind();
    // The object save; false with a message when the record could not be written.
    bool SaveObjectInfoChecked();
    void BInfoSaveClick();
    void SaveRoomInfo();
    void BCalcByFormulaClick();
    void GridInfoMouseDown(int row, int column, bool byMouse);
    void ComboBoxInfoTypeChange();
    void BInfoSymbClick(const QString& symbol);
    void ButtonInfoCalcClick();
    void ButtonInfoLabelOnMapClick();
    void PopupInfoLabelOnMapDraw1Click();
    void BInfoLabelClick();
    // The proposal of "лит?" on a special floor; false elsewhere.
    bool ButtonInfoNextLetterClick();
    void PopupInfoNextLetterLetClick(const QString& hint);

    // Materials page.
    bool SaveMaterialInfo();
    void GridMaterialMouseDown(int row, int column, bool byMouse);
    void ACT_MATERIAL_COPYExecute();
    void ACT_MATERIAL_PASTEExecute();

    // Structure panels.
    void ACT_EXPL_CREATEExecute();
    void BCloseMapToolbarClick();
    void BRefreshExplClick(bool history);
    void ListBoxExplDblClick(bool history, int row);

    RoomPanel& Rooms() const { return *roomPanel_; }
    InfoPanel& Info() const { return *infoPanel_; }
    MaterialPanel& Materials() const { return *materialPanel_; }
    // Null until the map exists.
    StructurePanel* Structure(bool history);
    const MaterialClipboard& Clipboard() const { return materialClipboard_; }
    // The formula editor of ButtonInfoCalcClick; tests answer it without showing it.
    std::function<bool(QString& formula, QString& result)> FormulaEditorHook;
    // The proposal "лит?" last made: the letter and the number.
    QString NextLetterProposed;
    QString NextNumberProposed;
    QString LastPurpose;

private:
    engine::DataSourcePtr Project() const;
    engine::DataSourcePtr History() const;
    engine::EditHistory* MapHistory();
    QString Floor();
    engine::DatasetPtr FloorDataset(const QString& kind);
    engine::MapControl* Map(bool history) const;
    void RefreshMap();
    // The information and materials panels shown again after a command changed records.
    void RefreshPanels();
    bool IsSpecialFloorShown(bool history) const;
    QString KindCaptionShown() const;
    void PlaceCellEditor(QWidget* grid, QWidget* editor, int row, int width = -1);
    std::unique_ptr<engine::Recordset> SelectedRecord(bool history) const;
    void ApplyDisplay(const InfoDisplay& display, bool keepKindList, bool fromHistoryMap);
    void ShowWarningFromRecord(engine::Recordset& rs);
    void ShowEngineError(const QString& operation);

    project::Editor& editor_;
    RoomPanel* roomPanel_ = nullptr;
    InfoPanel* infoPanel_ = nullptr;
    MaterialPanel* materialPanel_ = nullptr;
    StructurePanel* structure_ = nullptr;
    StructurePanel* structureHist_ = nullptr;
    QMenu* labelMenu_ = nullptr;
    QMenu* nextLetterMenu_ = nullptr;
    // The panels made here when the main window has no page for them.
    std::vector<std::unique_ptr<QWidget>> ownPanels_;
    InfoSave infoSave_ = InfoSave::None;
    // The grid row whose editors are open.
    int editorRow_ = -1;
    QString infoKind_;
    // The object whose amenity record the materials page shows (its id_), and from where.
    QString materialObjectId_;
    MaterialClipboard materialClipboard_;
    bool materialCopied_ = false;
};

} // namespace rooms
