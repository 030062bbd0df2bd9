#pragma once

#include "project/null_services.h"
#include "project/services.h"

namespace project {

// Subsystem 2 is built by several controllers (the lifecycle, the map view, the tool state …)
// that each serve a part of ProjectServices. A controller installs a relay over the services
// installed before it and overrides only its own members; every other member goes on to the
// previous services. A member added to ProjectServices is to be forwarded here as well.
class ProjectServicesRelay : public ProjectServices {
public:
    ProjectServicesRelay() = default;
    ProjectServicesRelay(const ProjectServicesRelay&) = delete;
    ProjectServicesRelay& operator=(const ProjectServicesRelay&) = delete;
    // The previous services are put back when the relay goes while it is installed.
    ~ProjectServicesRelay() override
    {
        if (services_ && &services_->Project() == this)
            services_->Install(inner_);
    }

    // Installs this relay over the project services of s; the previous ones serve the rest.
    void InstallOver(Services& s)
    {
        if (&s.Project() == this)
            return;
        inner_ = &s.Project();
        services_ = &s;
        s.Install(this);
    }
    [[nodiscard]] ProjectServices& Inner() const { return *inner_; }

    bool TimerStartTimer() override { return inner_->TimerStartTimer(); }
    void OpenProjectFromShell(const QString& path, bool fallBackToNew) override
    {
        inner_->OpenProjectFromShell(path, fallBackToNew);
    }
    bool FormCloseQuery() override { return inner_->FormCloseQuery(); }
    void LoadRecentFiles() override { inner_->LoadRecentFiles(); }
    void AddRecentFile(const QString& path) override { inner_->AddRecentFile(path); }
    QString FloorSuffix(const QString& caption = QString()) override
    {
        return inner_->FloorSuffix(caption);
    }
    QString HistFloorSuffix(const QString& caption = QString()) override
    {
        return inner_->HistFloorSuffix(caption);
    }
    QString FloorLettersList() override { return inner_->FloorLettersList(); }
    void MakeLayerEditable(const QString& prefix = QString()) override
    {
        inner_->MakeLayerEditable(prefix);
    }
    void ZoomToFloorExtent() override { inner_->ZoomToFloorExtent(); }
    void ZoomToLayer(const QString& datasetName) override { inner_->ZoomToLayer(datasetName); }
    void SetMapScale(double denominator) override { inner_->SetMapScale(denominator); }
    void ZoomToHistoryExtent() override { inner_->ZoomToHistoryExtent(); }
    void SetHistMapScale(double denominator) override { inner_->SetHistMapScale(denominator); }
    void StartTimerDefCenterMap() override { inner_->StartTimerDefCenterMap(); }
    void StartTimerTrackerClear() override { inner_->StartTimerTrackerClear(); }
    void ResetTool() override { inner_->ResetTool(); }
    void StartCreateTool() override { inner_->StartCreateTool(); }
    void ArmTool(ToolCode code) override { inner_->ArmTool(code); }
    void CheckToolAction() override { inner_->CheckToolAction(); }
    void ClearTemplateMarks() override { inner_->ClearTemplateMarks(); }
    void TrackingToAskParams(double length, double angle) override
    {
        inner_->TrackingToAskParams(length, angle);
    }
    TFormAskParams* AskParamsForm() override { return inner_->AskParamsForm(); }
    void ShowAskParamsAtCursor() override { inner_->ShowAskParamsAtCursor(); }
    void ShowCreationParams(int kind) override { inner_->ShowCreationParams(kind); }
    void UpdateSelectionActions(bool checkSelection) override
    {
        inner_->UpdateSelectionActions(checkSelection);
    }
    void UpdateUndoRedoActions() override { inner_->UpdateUndoRedoActions(); }
    void SyncRefPointActions() override { inner_->SyncRefPointActions(); }
    void UpdateUnderlayActions(bool resetChecks) override
    {
        inner_->UpdateUnderlayActions(resetChecks);
    }
    void QuonMapDblClick() override { inner_->QuonMapDblClick(); }
    QString GetObjectKind(const QString& datasetName, engine::Recordset& rs) override
    {
        return inner_->GetObjectKind(datasetName, rs);
    }

private:
    static ProjectServices& None()
    {
        static NoProjectServices none;
        return none;
    }

    ProjectServices* inner_ = &None();
    Services* services_ = nullptr;
};

} // namespace project
