#pragma once

// What a report filler reads of the program and how it drives the wait window. The program's
// environment sits over the main window (EditorReportEnvironment); tests give their own.

#include "common/messages.h"
#include "project/services.h"

#include "engine/datasource.h"

#include <QString>
#include <QStringList>

namespace engine {
class Recordset;
} // namespace engine

namespace project {
class Editor;
} // namespace project

namespace reports {

class ReportEnvironment {
public:
    virtual ~ReportEnvironment() = default;

    // The project: its datasource (the alias kvz; null when none is open), the captions of the
    // floor chooser in list order, the floor number of a caption (the current floor for an
    // empty caption; empty when none matches), the letters of all floors, the working .dat,
    // the working folder and the project file opened (empty for a project never saved).
    virtual engine::DataSourcePtr ProjectSource() = 0;
    [[nodiscard]] virtual QStringList FloorCaptions() = 0;
    [[nodiscard]] virtual QString FloorSuffix(const QString& caption) = 0;
    [[nodiscard]] virtual QString FloorLettersList() = 0;
    [[nodiscard]] virtual QString DatFilePath() = 0;
    [[nodiscard]] virtual QString SessionDir() = 0;
    [[nodiscard]] virtual QString ProjectFilePath() = 0;
    // The room subsystem's lists and orders.
    [[nodiscard]] virtual QString DictValue(const QString& value, const QString& dictName) = 0;
    virtual project::TDinLetterRec BuildRoomOrder(engine::Recordset& rs) = 0;
    virtual project::TDinLetterRec BuildLetterOrder(engine::Recordset& rs,
                                                    const QString& orderText) = 0;

    // The wait window: the stage text (PanelInfo), the gauge and its counter, "Стоп"
    // (BCancel) and its flag; ProcessMessages lets the message queue run once.
    virtual void SetPanelInfo(const QString& text) = 0;
    virtual void ShowGauge(bool visible) = 0;
    virtual void SetGauge(int maximum, int position) = 0;
    virtual void StepGauge() = 0;
    virtual void EnableStop(bool enabled) = 0;
    virtual void ProcessMessages() = 0;
    [[nodiscard]] virtual bool StopRequested() = 0;

    // A question box (common::AskQuestion).
    virtual int AskQuestion(const QString& text, common::MsgButtons buttons) = 0;

    // The template of the pending report (ReportTemplateXls or ReportTemplateDoc).
    [[nodiscard]] virtual QString ReportTemplate() = 0;
};

class ReportLauncher;

// The program's environment: the main window's project state, floor chooser, services and
// wait window, and the launcher's template.
class EditorReportEnvironment : public ReportEnvironment {
public:
    EditorReportEnvironment(project::Editor& editor, ReportLauncher& launcher);

    engine::DataSourcePtr ProjectSource() override;
    QStringList FloorCaptions() override;
    QString FloorSuffix(const QString& caption) override;
    QString FloorLettersList() override;
    QString DatFilePath() override;
    QString SessionDir() override;
    QString ProjectFilePath() override;
    QString DictValue(const QString& value, const QString& dictName) override;
    project::TDinLetterRec BuildRoomOrder(engine::Recordset& rs) override;
    project::TDinLetterRec BuildLetterOrder(engine::Recordset& rs,
                                            const QString& orderText) override;
    void SetPanelInfo(const QString& text) override;
    void ShowGauge(bool visible) override;
    void SetGauge(int maximum, int position) override;
    void StepGauge() override;
    void EnableStop(bool enabled) override;
    void ProcessMessages() override;
    bool StopRequested() override;
    int AskQuestion(const QString& text, common::MsgButtons buttons) override;
    QString ReportTemplate() override;

private:
    project::Editor& editor_;
    ReportLauncher& launcher_;
};

} // namespace reports
