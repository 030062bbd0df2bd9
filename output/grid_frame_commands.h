#pragma once

// The commands of the menu "Конструкторская сетка": the editor, deleting the frame, and showing
// or hiding each side.

#include <QObject>
#include <QPointer>
#include <QString>

namespace project {
class Editor;
} // namespace project

namespace output {

class TFormSetka;

class GridFrameCommands : public QObject {
    Q_OBJECT
public:
    explicit GridFrameCommands(project::Editor& editor);
    ~GridFrameCommands() override;

    void CreateActions();

    void ACT_CELL_CREATEExecute();
    void ACT_CELL_DELExecute();
    // side: 0 top, 1 bottom, 2 left, 3 right; the action's check state after its execution.
    void ShowSide(int side, bool shown);

    // The editor, made once and kept for the program run.
    TFormSetka& FormSetka();

private:
    project::Editor& editor_;
    QPointer<TFormSetka> form_;
};

} // namespace output
