#pragma once

#include "engine/geometry.h"
#include "engine/style.h"
#include "project/services.h"
#include "styles/abris_library.h"
#include "styles/selection_styles.h"
#include "project/action_names.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QDialog;
class QMenu;

namespace engine {
class EditHistory;
class MapControl;
class Recordset;
class Resources;
class Selection;
} // namespace engine

namespace project {
class Editor;
}

namespace styles {

class AbrisPanel;
class ObjectPanel;
class PropertyPanel;
class StylePanel;

// The tools are named by the project's tool codes.
using project::ToolCode;
using namespace project::tool_codes;
using namespace project::action_names;

// The styles controller: the style services of the other subsystems, the commands that change
// the look of the selection (style editors, copy and paste of styles, text quick commands,
// the property panel), the display modes, the style panel with the default styles, and the
// abris and interior-object libraries. Every change of records is one step of the main map's
// edit history; a command that finds nothing to change opens none.
class StyleManager : public QObject, public project::StyleServices {
    Q_OBJECT
public:
    explicit StyleManager(project::Editor& editor, QObject* parent = nullptr);
    ~StyleManager() override;

    // Registers the actions into their menus and tool bars and fills the side pages "Свойства",
    // "Стили", "Абрис" and "Интерьер".
    void CreateActions();
    void CreatePanels();

    // StyleServices.
    void LoadAbrisLibrary() override;
    void LoadObjectLibrary(const QString& rootFolder) override;
    void FillPropertyLists() override;
    void ShowPropertyPanel(bool flag, bool fromHistoryMap) override;
    void UpgradeSymbolCodes(bool history) override;
    void PlaceLibraryObject(const engine::Geometry& tracked) override;

    // The selection's style editors. Without a given style the style to edit is found in the
    // records and shown in the map's dialog; with one it is applied at once. False when
    // nothing was changed (refused or cancelled).
    bool EditSelectionStyle(StyleEditor editor, engine::Recordset& records,
                            const engine::Style* given = nullptr);
    bool EditSelectionTextStyle(engine::Recordset& records,
                                const engine::TextStyle* given = nullptr);
    bool EditSelectionSymbolStyle(engine::Recordset& records, const engine::Style* given = nullptr)
    {
        return EditSelectionStyle(StyleEditor::Symbol, records, given);
    }
    bool EditSelectionLineStyle(engine::Recordset& records, const engine::Style* given = nullptr)
    {
        return EditSelectionStyle(StyleEditor::Line, records, given);
    }
    bool EditSelectionRegionStyle(engine::Recordset& records, const engine::Style* given = nullptr)
    {
        return EditSelectionStyle(StyleEditor::Region, records, given);
    }

    void ACT_STYLE_EDITExecute();
    // ACT_STYLE_EDIT_POINT, _LINE, _REGION, _TEXT.
    void EditSelectionCommand(StyleEditor editor);
    void ACT_STYLE_SELECTExecute();
    void ACT_STYLE_COPYExecute();
    void ACT_STYLE_PASTEExecute();
    [[nodiscard]] const StyleClip& StyleClipboard() const { return styleClipboard_; }

    // Text quick commands.
    void ACT_STYLE_SINGLEExecute();
    [[nodiscard]] QMenu* PopupMenuStyleTextParam() const;
    void ACT_TEXT_ALIGN_INVERTExecute();
    void SetSelectedTextsFixed(bool fixed);
    bool AlignSelectedTexts(int align);
    bool SetSelectedTextsFont(const QString& fontName);
    // Turns every selected text to exactly that angle.
    bool RotateSelectedTexts(double degrees);
    bool SetSelectedTextsColor(engine::ColorRef color);

    // The property panel's changes: one property into every fitting selected object. False
    // for a value its type refuses, or while the panels show the history map.
    bool ApplyStyleProperty(const QString& key, const QString& text);
    void SetSelectedTextSize(int points);

    // Display modes.
    void ACT_SETT_HIDE_WALLExecute();
    void ACT_FLOOR_SPECCOLORExecute();
    void ACT_SETT_LOCK_SYMBOLExecute();
    // The library managers of the symbol (0), line (1) and fill (2) libraries.
    void ShowLibraryManager(int library);
    // Who draws with the library code, one text each: the project's and the history's
    // records, the program itself, the default styles, the abris and interior-object
    // libraries.
    [[nodiscard]] QStringList LibraryCodeUsers(int library, int code) const;

    // The style panel.
    void ListViewStyleDblClick(int row);
    void ApplyStyleToObjects(const QString& datasetName, const QString& kind);
    void BScaleStyleClick(int tag);
    void ResetAllStyles();
    void ACT_STYLE_RESETExecute();
    void ACT_RULER_SIZEExecute();

    // The interior-object library's folder that a save or a delete changes.
    QString ObjectLibraryToChange();

    // The abris library.
    [[nodiscard]] const std::vector<AbrisEntry>& AbrisEntries() const { return abris_; }
    void SaveAbrisLibrary();
    void BLibAbrisNewClick();
    void BLibAbrisEditClick();
    void BLibAbrisDelClick();
    void PBLibAbrisDeFavClick();
    void ListViewAbrisDblClick();
    void BLibAbrisPaintSelClick();
    void PBLibAbrisGetSelClick();
    void ELibAbrisSearchTextChange();
    void BLibAbrisSearchClick();

    // The interior-object library.
    void TreeViewObjectDblClick();
    [[nodiscard]] engine::GeometryPtr LoadLibraryObject(const QString& fileName);
    bool SaveSelectionToObjectLibrary(QString& category, QString& name);
    void BLibObjNewClick();
    void BLibObjDelClick();
    [[nodiscard]] const engine::Geometry* LibraryObject() const { return libraryObject_.get(); }
    // While tool 910 is armed: the object at the map point on the tracking layer.
    void PreviewLibraryObject(double x, double y) override;
    // The wall-position selector while tool 910 is armed: the next quarter turn.
    void CycleLibraryObjectAngle() override;

    [[nodiscard]] PropertyPanel* Properties() const;
    [[nodiscard]] StylePanel* Styles() const;
    [[nodiscard]] AbrisPanel* Abris() const;
    [[nodiscard]] ObjectPanel* Objects() const;

    // Tests answer the dialogs: the map's style dialogs get the style to edit (kind 0, 1, 2)
    // and return true for OK; other dialogs are handed over prepared and return their result.
    void SetStyleDialogRunner(std::function<bool(engine::Style&, int)> runner);
    void SetTextStyleDialogRunner(std::function<bool(engine::TextStyle&)> runner);
    void SetDialogRunner(std::function<int(QDialog&)> runner);
    // Which entries of another library file the managers take over; a list to tick when empty.
    std::function<std::vector<int>(const engine::Resources&, int library)> LibraryEntryChooser;

private:
    class Step;

    engine::MapControl* Map() const;
    QString Floor() const;
    QString SettingsFile() const;
    double ViewScale() const;
    engine::EditHistory* History();
    bool RunStyleDialog(engine::Style& style, int kind);
    bool RunTextStyleDialog(engine::TextStyle& style);
    int RunDialog(QDialog& dialog);
    void RefreshMap();
    void Refuse(const char* reason);
    bool Checked(ActionName action) const;
    void RunAction(ActionName action);
    // The selection of the main map as records; null when it is empty.
    std::shared_ptr<engine::Recordset> SelectionRecords() const;
    bool SelectionOnFloorObjects() const;
    // Changes every record of the selection through change (one step; none when nothing
    // changes). The change gets the record's geometry and says whether it changed it.
    bool ChangeSelection(const std::function<bool(engine::Geometry&)>& change);
    bool ChangeRecords(engine::Recordset& records,
                       const std::function<bool(engine::Recordset&, engine::Geometry&)>& change,
                       bool refresh = true);
    void CreateStyleActions();
    void CreateTextActions();
    void CreateDisplayActions();
    void AddTextItem(QMenu* menu, ActionName name, const char* caption, std::function<void()> run);
    void ApplyAbrisStyle(int row);
    void EditAbrisEntry(int row);
    int AbrisRow() const;
    void ShowAbrisEntries(int select);
    void SaveStyleAndRefresh(const char* key);

    project::Editor& editor_;
    StyleClip styleClipboard_;
    std::vector<AbrisEntry> abris_;
    engine::GeometryPtr libraryObject_;
    QPointer<QMenu> popupTextParam_;
    QPointer<PropertyPanel> propertyPanel_;
    QPointer<StylePanel> stylePanel_;
    QPointer<AbrisPanel> abrisPanel_;
    QPointer<ObjectPanel> objectPanel_;
    std::function<bool(engine::Style&, int)> styleDialogRunner_;
    std::function<bool(engine::TextStyle&)> textStyleDialogRunner_;
    std::function<int(QDialog&)> dialogRunner_;
    std::optional<engine::Point> lastPreviewPoint_;
};

} // namespace styles
