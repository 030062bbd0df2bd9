#pragma once

// The print module "Модуль печати": the layout control with the print templates of the Templ
// folder, template management, page and printer settings, printing and picture export, the
// layout tools and element commands, the preview's own edit history, and the routing of mouse
// and key events over the page.

#include "engine/map_control.h"
#include "output/layout_history.h"
#include "output/print_parameters.h"
#include "project/form_action_names.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QListWidget;
class QMenu;
class QStatusBar;
class QToolBar;

namespace engine {
class LayoutControl;
class LytElement;
class MapControl;
} // namespace engine

namespace project {
class ActionRegistry;
class Editor;
} // namespace project

namespace common {
class TFormDialog;
} // namespace common

namespace output {

using namespace project::action_names;

// Texts of the preview shown in more than one place.
inline constexpr char kSelectObjectsText[] = "Выделите объекты.";

class TFormPrintPreview : public QDialog {
    Q_OBJECT
public:
    explicit TFormPrintPreview(QWidget* parent = nullptr);
    ~TFormPrintPreview() override;

    // The main map, whose style dialog edits the styles of shapes (null: the engine's own
    // dialog), and the generic parameter dialog (null: the program's one).
    void SetMainMap(engine::MapControl* map) { mainMap_ = map; }
    void SetFormDialog(common::TFormDialog* dialog) { formDialog_ = dialog; }
    // The editor whose open project the picture export keeps clear of.
    void SetEditor(project::Editor* editor) { editor_ = editor; }

    engine::LayoutControl* QuonLayout1() const { return layout_; }
    PrintParameters& Parameters() { return params_; }
    bool PlaceholdersReplaced() const { return placeholdersReplaced_; }
    LayoutHistory& History() { return *history_; }
    project::ActionRegistry& Actions() const { return *actions_; }
    QAction* Action(ActionName name) const;
    QListWidget* ListBoxTempl() const { return listBoxTempl_; }
    QCheckBox* CheckBoxShowArc() const { return checkBoxShowArc_; }
    QMenu* PopupMenuObj() const { return popupMenuObj_; }
    QMenu* PopupMenuZoom() const { return popupMenuZoom_; }

    // The folder the templates are listed and opened from (common::TemplatesFolder).
    static QString TemplatesDir();
    // "<TemplatesDir>/<selected item>", empty when no item is selected.
    QString TemplatePath() const;

    void ListTemplates();
    void OpenWithTemplate(const QString& fileName, bool refresh);
    void CenterMapElements();
    // Every edit ends with it: the template may be saved, a new baseline, a history step.
    void EditCommitted();
    // The parameter refresh; full also replaces placeholder words (the action always is).
    void ACT_REFRESHExecute(bool full);

    // The tool switch (8.105): a page tool, or a map tool for the one selected map element.
    void SetTool(ActionName actionName);
    ActionName CurrentTool() const { return currentTool_; }

    // The event routing of the page, attached while the print command shows the preview.
    void AttachMessageHook();
    void DetachMessageHook();
    bool MessageHookAttached() const { return hooked_; }
    // Mouse and key events while the preview is active and the layout has the focus; true
    // when the event was taken.
    bool ApplicationEvents1Message(QObject* watched, QEvent* event);

    // Template list and commands.
    void ListBoxTemplClick();
    void CheckBoxShowArcClick();
    void ACT_TEMPL_NEWExecute();
    void ACT_TEMPL_COPYASExecute();
    void ACT_TEMPL_SAVEExecute();
    void ACT_TEMPL_DELExecute();
    void ACT_TEMPL_ARCExecute();
    void ACT_TEMPL_PARAMSExecute();
    void ACT_PRINTExecute();
    void ACT_PASE_SETTExecute();
    void ACT_TEMPL_SETTExecute();
    void ACT_TEMPL_EXPORTExecute();

    // History and clipboard.
    void ACT_UNDOExecute();
    void ACT_REDOExecute();
    void ACT_COPYExecute();
    void ACT_PASTEExecute();

    // Element commands.
    void ACT_INFOExecute();
    void ACT_OBJ_SIZEExecute();
    void ACT_OBJ_STYLEExecute();
    void ACT_DELETEExecute();
    void ACT_OBJ_GROUPExecute();
    void ACT_OBJ_UNGROUPExecute();
    void ACT_ADD_RULERExecute();
    // One of the eight alignment and size operations.
    void AlignCommand(ActionName actionName);
    // A scale item of "Стандартный масштаб": a denominator, or 0 for "Сброс карты в нач.вид".
    void ScaleItemClick(int denominator);
    void ZoomStep(bool in);
    void PopupMenuObjPopup();

    // The last guide line, and when the wheel last turned (milliseconds).
    int RulerOrientation() const { return rulerOrientation_; }
    double RulerPosition() const { return rulerPosition_; }
    qint64 LastWheelTick() const { return lastWheelTick_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void CreateActions();
    void BuildWindow();
    void AddTemplateItem(const QString& fileName);
    // The folder a template command writes in (common::TemplatesFolderToChange); the history
    // of the templates follows them when that is a new copy.
    QString TemplatesDirToChange();
    // Asks a template name; the chosen file name, empty when cancelled.
    QString AskTemplateName(bool copy);
    void TemplateSelectionCommands(bool enabled);
    void Refresh();
    common::TFormDialog& Dialog() const;
    bool IsToolChecked(ActionName name) const;
    bool OverPage(QPoint globalPos) const;

    engine::LayoutControl* layout_ = nullptr;
    std::unique_ptr<LayoutHistory> history_;
    project::ActionRegistry* actions_ = nullptr;
    QListWidget* listBoxTempl_ = nullptr;
    QCheckBox* checkBoxShowArc_ = nullptr;
    QMenu* popupMenuObj_ = nullptr;
    QMenu* popupMenuZoom_ = nullptr;
    QStatusBar* statusBar_ = nullptr;
    QPointer<engine::MapControl> mainMap_;
    common::TFormDialog* formDialog_ = nullptr;
    project::Editor* editor_ = nullptr;

    PrintParameters params_;
    bool placeholdersReplaced_ = false;
    ActionName currentTool_ = ACT_SELECT;
    int rulerOrientation_ = 0;
    double rulerPosition_ = 0.0;
    qint64 lastWheelTick_ = -1000000;
    bool hooked_ = false;
    bool listingByCode_ = false;
    // The list item whose template is shown, and whether the mouse went down on it: a click
    // on the template already highlighted opens it again.
    QString openedTemplate_;
    bool pressOnOpenedRow_ = false;
};

} // namespace output
