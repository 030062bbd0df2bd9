#pragma once

// "Печать планов": the plan of the current floor through the print module, with the
// auxiliary layers left out, the current view stored as "План" for the templates' map
// elements, and the project texts the templates show.

#include <QObject>
#include <QPointer>

namespace project {
class Editor;
} // namespace project

namespace output {

class TFormPrintPreview;

// The working layout the preview passes through between two print commands.
inline constexpr char kWorkingLayoutName[] = "temp.lyt";
// The name of the stored map view the templates' map elements show.
inline constexpr char kPlanMapName[] = "План";

class PrintCommand : public QObject {
    Q_OBJECT
public:
    explicit PrintCommand(project::Editor& editor);
    ~PrintCommand() override;

    // ACT_PRINT in the menu "Отчеты и печать".
    void CreateActions();
    void ACT_PRINTExecute();

    // The print module, made once and kept for the program run.
    TFormPrintPreview& FormPrintPreview();

private:
    project::Editor& editor_;
    // Owned here; a child of the main window, which may delete it first.
    QPointer<TFormPrintPreview> preview_;
};

} // namespace output
