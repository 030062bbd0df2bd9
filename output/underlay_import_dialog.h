#pragma once

// The registration dialog of a picture chosen as the underlay without georeference
// ("Регистрация изображения"): the picture in a map of its own, a line marked to be
// horizontal and the picture turned to it, a segment of known length, and then the picture
// placed at that scale at the top-left corner of the main map's view.

#include "engine/map_events.h"

#include <QDialog>
#include <QImage>
#include <QString>

#include <functional>
#include <optional>

class QAction;
class QLabel;
class QPushButton;
class QScrollBar;
class QStatusBar;

namespace engine {
class MapControl;
class DataSource;
} // namespace engine

namespace project {
class Editor;
} // namespace project

namespace output {

class UnderlayImportDialog : public QDialog {
    Q_OBJECT
public:
    UnderlayImportDialog(project::Editor& editor, QWidget* parent = nullptr);
    ~UnderlayImportDialog() override;

    // Shows the dialog modally; true when the picture was placed (the caller discards the
    // underlay otherwise).
    static bool RegisterInteractively(project::Editor& editor);
    // Resets the marks and binds the dialog's map (what RegisterInteractively does before it
    // shows the dialog).
    void Prepare();

    bool ComputeRegistration();
    bool ShowImportLayers();
    void BHorClick();
    void BRotateClick();
    void BLengthClick();
    void BApplyClick();
    // The map's events.
    void QuonMapImportAfterGeometryAdded(qint64 id);
    void QuonMapImportEndEditHandle();
    void QuonMapImportBeforeGeometryDeleted();
    void QuonMapImportMouseMove(const engine::MapMouseEvent& event);
    void QuonMapImportMouseWheel(const engine::MapWheelEvent& event);
    // A scroll bar's step (QAbstractSlider::SliderAction) to newPosition.
    void ScrollMap(Qt::Orientation bar, int action, int newPosition);

    // The picture turned by angle degrees (clockwise on the screen) on a white square canvas
    // whose side is the picture's diagonal; canvasSide keeps the side of the first turn.
    static QImage RotateBitmap(const QImage& bitmap, QRgb backColour, double angle,
                               int& canvasSide);

    // The length typed for the measured segment (empty when cancelled); replaced in tests.
    std::function<std::optional<QString>()> AskLength;

    engine::MapControl* QuonMapImport() const { return map_; }
    double Angle() const { return angle_; }
    double MeasuredLength() const { return measuredLength_; }
    double RealLength() const { return realLength_; }
    int CanvasSide() const { return canvasSide_; }
    QLabel* LabelAngleRotate() const { return labelAngle_; }
    QLabel* LabelLength() const { return labelLength_; }
    QString StatusText(int panel) const;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    // The main window restored from the task bar brings the minimised dialog back with it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::shared_ptr<engine::DataSource> UnderlayDataSource() const;
    void SelectTool();
    void SetAction(int action);
    // The two points of the line record id of the named dataset.
    bool SegmentOf(const QString& dataset, qint64 id, double& x1, double& y1, double& x2,
                   double& y2, double& length) const;
    void ShowAngle();

    project::Editor& editor_;
    engine::MapControl* map_;
    QScrollBar* scrollHor_;
    QScrollBar* scrollVer_;
    QLabel* labelAngle_;
    QLabel* labelLength_;
    QStatusBar* statusBar_;
    std::vector<QLabel*> panels_;
    QAction* toolSelect_ = nullptr;
    QAction* toolVertex_ = nullptr;

    double angle_ = 0.0;
    double measuredLength_ = 0.0;
    double realLength_ = 0.0;
    int canvasSide_ = 0;
};

} // namespace output
