#pragma once

// The stairs tools 601 (straight flight), 602 (empty platform) and 603 (turned platform):
// their commands, the stairs palette of the "Лестницы" page, the preview of each tracking
// step, the finisher of the tracked or typed line, and joining selected parts into one
// staircase.

#include "walls/stairs_geometry.h"

#include <QObject>
#include <QString>

#include <memory>

namespace project {
class Editor;
}

namespace walls {

class TemplateList;

// The reasons of the join's refusals (after "Невозможно выполнить: ").
[[nodiscard]] QString StairsJoinTooFewText();
[[nodiscard]] QString StairsJoinWrongLayerText();
[[nodiscard]] QString StairsJoinNotStandardText();
// The join could not be stored; the parts stay as they were.
[[nodiscard]] QString StairsJoinFailedText();

class StairsTools : public QObject {
    Q_OBJECT
public:
    explicit StairsTools(project::Editor& editor, QObject* parent = nullptr);
    ~StairsTools() override;

    // The two flight commands in the wall menu and tool bar.
    void CreateActions();
    // 601-603 in the tool table.
    void RegisterTools();

    // The arming handlers.
    void ACT_CREATE_STAIRS_SIMPLEClick();
    void ACT_CREATE_STAIRS_PLATFORMClick();
    void ACT_CREATE_STAIRS_TURNEDClick();
    // The flight by step length (kind 0) and by step count (kind 1).
    void ACT_CREATE_STAIRS_SIMPLE1Execute();
    void ACT_CREATE_STAIRS_SIMPLE2Execute();

    // The palette's double click on a row.
    void ListViewStairsDblClick(int row);
    [[nodiscard]] TemplateList* Palette() const { return palette_; }

    // The stairs of the armed tool from TrackStartPoint to TrackCurrentPoint on the tracking
    // layer, with the live length when the option is on.
    void PreviewStairs();
    // Stores the stairs of the tracked line as one history step and arms the tool again; the
    // QmID, or 0 when the line gives no stairs.
    qint64 BuildStairs(const engine::Geometry& tracked);
    // The typed-input panel's length (metres, due +x from TrackStartPoint) and angle (degrees,
    // counter-clockwise); texts that do not read as numbers do nothing.
    qint64 BuildTypedStairs(const QString& editWallLen, const QString& editWallAngle);
    // Joins the selected flights and platforms into one record; the QmID, or 0 on a refusal.
    qint64 RebuildStairs();

private:
    StairsParams Params() const;
    void Arm(ToolCode code);
    void FillPalette();

    project::Editor& editor_;
    TemplateList* palette_ = nullptr;
    std::unique_ptr<TemplateList> ownPalette_;
};

} // namespace walls
