/*
 * Scales a picture that has no georeference and places it at the top-left corner of the main map's
 * view. RegisterInteractively drives the flow: Prepare clears the marks and connects the dialog's
 * map, showing the dialog fills that map, and after acceptance ComputeRegistration writes the new
 * bounds. In between, the buttons start drawing on the datasets "line" and "length", and the map's
 * events turn what was drawn into an angle, a measured length and a typed real length. These
 * numbers, together with the picture stored in the dataset "imgfile", are the state that the
 * turning and the final placing read.
 */
#include "output/underlay_import_dialog.h"

#include "common/form_font.h"
#include "common/geometry_kernel.h"
#include "common/messages.h"
#include "common/number_text.h"
#include "engine/dataset_raster.h"
#include "engine/engine_error.h"
#include "engine/map_control.h"
#include "engine/recordset.h"
#include "engine/workspace.h"
#include "project/action_pictures.h"
#include "project/editor.h"
#include "project/main_state.h"
#include "project/form_action_names.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

#include <cmath>

namespace output {

using namespace project::action_names;

namespace {

// Label texts for a mark that is not set. They go back on the labels wherever angle_ or
// realLength_ returns to zero, so a label and its number have to be reset together.
const QString kNoAngle = QStringLiteral("Угол: -");
const QString kNoLength = QStringLiteral("Длина: -");

// A cursor shown while the dialog is busy, restored on every path.
class WaitCursor {
public:
    // Qt keeps override cursors on a stack, so nested instances are fine as long as each push has
    // exactly one pop. That is why copying is forbidden: a copy would pop a cursor it never
    // pushed.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

// Builds the widgets and wires the events, but leaves the map without a workspace or layers; these
// come from Prepare and showEvent. Widgets made without a parent are owned by the dialog once
// their layout is attached to it.
UnderlayImportDialog::UnderlayImportDialog(project::Editor& editor, QWidget* parent)
    : QDialog(parent), editor_(editor)
{
    setObjectName(QStringLiteral("TFormImportImage"));
    setWindowTitle(QStringLiteral("Регистрация изображения"));
    resize(933, 584);
    // A dialog window of its own can be minimised (and the main window with it).
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint);
    // The filter lets eventFilter see the main window being restored. Qt drops it by itself when
    // the dialog is destroyed, so the destructor has nothing to undo.
    if (QWidget* main = editor_.MainWindow())
        main->installEventFilter(this);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto* toolbar = new QToolBar(QStringLiteral("ToolBarMain"));
    root->addWidget(toolbar);
    auto* tools = new QActionGroup(this);
    // Makes one toolbar button. A negative action means that the button sets no map action and the
    // caller connects its own handler, as for "show entire" and "refresh". Checkable buttons join
    // the exclusive group, so checking one releases the others. A null hint makes the caption
    // serve as the tooltip.
    const auto tool = [&](ActionName name, const char* caption, const char* hint, int action,
                          bool checkable) {
        QAction* a = toolbar->addAction(QString::fromUtf8(caption));
        a->setObjectName(name.ToString());
        project::GiveActionPicture(a);
        a->setToolTip(QString::fromUtf8(hint ? hint : caption));
        if (checkable) {
            a->setCheckable(true);
            tools->addAction(a);
        }
        // The number is captured by value because the slot runs long after this call has returned;
        // a reference to the parameter would dangle by then.
        if (action >= 0)
            connect(a, &QAction::triggered, this, [this, action] { SetAction(action); });
        return a;
    };
    toolSelect_ = tool(TOOL_TOOL_SELECT, "Выделение", nullptr, engine::kActionProgramSelect,
                       true);
    tool(TOOL_TOOL_PAN, "Ладошка", nullptr, engine::kActionPan, true);
    tool(TOOL_TOOL_ZOOM_IN, "Увеличить", nullptr, engine::kActionZoomIn, true);
    tool(TOOL_TOOL_ZOOM_OUT, "Уменьшить", nullptr, engine::kActionZoomOut, true);
    tool(TOOL_TOOL_ZOOM_FREE, "Своб.масштаб", "Свободное увеличение", engine::kActionFreeZoom,
         true);
    QAction* entire = tool(TOOL_ENTIRE, "Показ.целиком", "Показать целиком", -1, false);
    connect(entire, &QAction::triggered, this, [this] {
        map_->ViewEntire();
        map_->Refresh();
    });
    QAction* refresh = tool(TOOL_REFRESH, "Обновить", "Обновить карту", -1, false);
    connect(refresh, &QAction::triggered, this, [this] { map_->Refresh(); });
    toolVertex_ = tool(TOOL_VERTEX_EDIT, "Ред.узлы", "Редактировать узлы",
                       engine::kActionVertexEdit, true);
    toolSelect_->setChecked(true);

    auto* body = new QHBoxLayout;
    root->addLayout(body, 1);
    auto* mapArea = new QGridLayout;
    map_ = new engine::MapControl;
    map_->setObjectName(QStringLiteral("QuonMapImport"));
    map_->SetDrivesTextScale(false);
    scrollHor_ = new QScrollBar(Qt::Horizontal);
    scrollVer_ = new QScrollBar(Qt::Vertical);
    // The bars do not show a position in the picture. They rest at 50 in a range of 0 to 100 and
    // report just a direction, which ScrollMap turns into a shift of the map's centre.
    for (QScrollBar* bar : {scrollHor_, scrollVer_}) {
        bar->setRange(0, 100);
        bar->setValue(50);
        bar->setSingleStep(50);
        bar->setPageStep(50);
        const Qt::Orientation o = bar->orientation();
        // Qt emits actionTriggered after it has moved sliderPosition but before value follows.
        // ScrollMap therefore gets the new position as an argument and can still read the old one
        // from value().
        connect(bar, &QScrollBar::actionTriggered, this, [this, bar, o](int action) {
            ScrollMap(o, action, bar->sliderPosition());
        });
        // During a drag the thumb must stay under the mouse, so ScrollMap leaves it alone and it
        // is centred here when the button is released.
        connect(bar, &QScrollBar::sliderReleased, this, [bar] { bar->setValue(bar->maximum() / 2); });
    }
    mapArea->addWidget(map_, 0, 0);
    mapArea->addWidget(scrollVer_, 0, 1);
    mapArea->addWidget(scrollHor_, 1, 0);
    body->addLayout(mapArea, 1);

    auto* side = new QVBoxLayout;
    auto* horizontal = new QGroupBox(QStringLiteral("Горизонталь"));
    auto* hLayout = new QVBoxLayout(horizontal);
    auto* bHor = new QPushButton(QStringLiteral("1) Обозначить горизонталь"));
    bHor->setObjectName(QStringLiteral("BHor"));
    auto* bRotate = new QPushButton(QStringLiteral("2) Повернуть изображение"));
    bRotate->setObjectName(QStringLiteral("BRotate"));
    labelAngle_ = new QLabel(QStringLiteral("Угол:"));
    labelAngle_->setObjectName(QStringLiteral("LabelAngleRotate"));
    auto* note1 = new QLabel(QStringLiteral(
        "Необязательное действие. Если у вас изображение отсканировано под углом, нажмите "
        "\"Обозначать гориз.\" и проведите любую линию на плане, которая должна быть "
        "горизонтальной. После того, как вы добились правильного результата, нажмите "
        "\"Повернуть изобр.\""));
    note1->setObjectName(QStringLiteral("Label1"));
    note1->setWordWrap(true);
    for (QWidget* w : std::initializer_list<QWidget*>{bHor, bRotate, labelAngle_, note1})
        hLayout->addWidget(w);
    auto* size = new QGroupBox(QStringLiteral("Размер"));
    auto* sLayout = new QVBoxLayout(size);
    auto* bLength = new QPushButton(QStringLiteral("3) Обозначить длину"));
    bLength->setObjectName(QStringLiteral("BLength"));
    labelLength_ = new QLabel(QStringLiteral("Длина:"));
    labelLength_->setObjectName(QStringLiteral("LabelLength"));
    auto* note2 = new QLabel(QStringLiteral(
        "Обязательное действие! Нажмите на \"Обозначить длину\" и отсройте на карте отрезок с "
        "известной длиной и укажите эту длину (в метрах)"));
    note2->setObjectName(QStringLiteral("Label2"));
    note2->setWordWrap(true);
    for (QWidget* w : std::initializer_list<QWidget*>{bLength, labelLength_, note2})
        sLayout->addWidget(w);
    auto* bApply = new QPushButton(QStringLiteral("На карту"));
    bApply->setObjectName(QStringLiteral("BApply"));
    side->addWidget(horizontal);
    side->addWidget(size);
    side->addStretch(1);
    side->addWidget(bApply);
    auto* sideWidget = new QWidget;
    sideWidget->setLayout(side);
    sideWidget->setFixedWidth(260);
    body->addWidget(sideWidget);

    statusBar_ = new QStatusBar;
    // Five panels, found later by index: 1 shows the map coordinates and 3 the scale. Changing the
    // order or the number of widths here means changing those indexes too. A width of 0 sets no
    // minimum.
    for (const int width : {100, 250, 0, 200, 50}) {
        auto* panel = new QLabel;
        if (width > 0)
            panel->setMinimumWidth(width);
        statusBar_->addWidget(panel);
        panels_.push_back(panel);
    }
    root->addWidget(statusBar_);

    connect(bHor, &QPushButton::clicked, this, &UnderlayImportDialog::BHorClick);
    connect(bRotate, &QPushButton::clicked, this, &UnderlayImportDialog::BRotateClick);
    connect(bLength, &QPushButton::clicked, this, &UnderlayImportDialog::BLengthClick);
    connect(bApply, &QPushButton::clicked, this, &UnderlayImportDialog::BApplyClick);
    connect(map_, &engine::MapControl::OnAfterGeometryAdded, this,
            &UnderlayImportDialog::QuonMapImportAfterGeometryAdded);
    connect(map_, &engine::MapControl::OnEndEditHandle, this,
            [this](engine::EditHandleEvent&) { QuonMapImportEndEditHandle(); });
    connect(map_, &engine::MapControl::OnBeforeGeometryDeleted, this,
            [this](engine::GeometryEvent&) { QuonMapImportBeforeGeometryDeleted(); });
    connect(map_, &engine::MapControl::OnMouseMove, this,
            [this](engine::MapMouseEvent& e) { QuonMapImportMouseMove(e); });
    connect(map_, &engine::MapControl::OnMouseWheel, this,
            [this](engine::MapWheelEvent& e) { QuonMapImportMouseWheel(e); });
    // Releasing the mouse takes the check off the vertex button without touching the map's action;
    // the action goes back to selection when QuonMapImportEndEditHandle calls SelectTool.
    connect(map_, &engine::MapControl::OnMouseUp, this, [this](engine::MapMouseEvent&) {
        if (toolVertex_->isChecked())
            toolVertex_->setChecked(false);
    });

    // Cancel and a confirmed text have to stay distinct: nullopt makes the caller delete the new
    // segment, while a text that is not a positive number makes it ask again.
    AskLength = [this]() -> std::optional<QString> {
        bool ok = false;
        const QString text = QInputDialog::getText(
            this, QString(), QStringLiteral("Введите длину отрезка на плане:"), QLineEdit::Normal,
            QString(), &ok);
        if (!ok)
            return std::nullopt;
        return text;
    };
    common::EnlargeFontIfBig(this);
}

UnderlayImportDialog::~UnderlayImportDialog() = default;

// A panel number outside 0 to 4 gives an empty string instead of reading past the vector.
QString UnderlayImportDialog::StatusText(int panel) const
{
    return panel >= 0 && panel < static_cast<int>(panels_.size())
               ? panels_[static_cast<std::size_t>(panel)]->text()
               : QString();
}

// Looked up by alias at each use instead of being kept in a member, so the dialog holds no lasting
// reference to the data source. The result can be null, and the callers test it before asking for
// a dataset.
std::shared_ptr<engine::DataSource> UnderlayImportDialog::UnderlayDataSource() const
{
    engine::Workspace* ws = editor_.Workspace();
    return ws ? ws->Datasources().Item(editor_.State().UnderlayAlias) : nullptr;
}

// Has to run before the dialog is shown: showEvent adds layers to the map connected here, and the
// RemoveAll would throw them away if the order were reversed. canvasSide_ is not reset here but in
// showEvent.
void UnderlayImportDialog::Prepare()
{
    map_->Layers().RemoveAll();
    if (engine::Workspace* ws = editor_.Workspace())
        map_->Connect(ws);
    angle_ = measuredLength_ = realLength_ = 0.0;
    labelAngle_->setText(kNoAngle);
    labelLength_->setText(kNoLength);
}

// The dialog object outlives exec(), so ComputeRegistration can still read the lengths collected
// while it was open. On cancel or a failed placing the map is disconnected before false is
// returned, because the caller then discards the underlay that the map was showing.
bool UnderlayImportDialog::RegisterInteractively(project::Editor& editor)
{
    UnderlayImportDialog dialog(editor, editor.MainWindow());
    dialog.Prepare();
    if (dialog.exec() != QDialog::Accepted) {
        dialog.map_->Disconnect();
        return false;
    }
    if (!dialog.ComputeRegistration()) {
        dialog.map_->Disconnect();
        return false;
    }
    return true;
}

// A side of 0 tells RotateBitmap to work out the canvas from the next picture it gets, so a side
// left from an earlier picture is not reused.
void UnderlayImportDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    const WaitCursor wait;
    canvasSide_ = 0;
    ShowImportLayers();
}

void UnderlayImportDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    // The dialog and the main window go down and come back together. The dialog is never
    // hidden: a hidden modal dialog would end its own registration.
    QWidget* main = editor_.MainWindow();
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    // The tests of the other window's state keep the two handlers from answering each other. When
    // the dialog goes down it takes the main window along, and eventFilter ignores that change
    // because the main window's old state was not minimised.
    if (isMinimized()) {
        if (main && !main->isMinimized())
            main->showMinimized();
    } else if (change->oldState() & Qt::WindowMinimized) {
        // Clears just the minimised bit, so a main window that was maximised before comes back
        // maximised. A change from normal to maximised never gets here, since the old state must
        // have been minimised.
        if (main && main->isMinimized())
            main->setWindowState(main->windowState() & ~Qt::WindowMinimized);
        raise();
        activateWindow();
    }
}

bool UnderlayImportDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The old state tells a restore from other changes, such as maximising. Restoring the dialog
    // sends it through changeEvent, which finds the main window already up and leaves its state
    // alone.
    if (watched == editor_.MainWindow() && event->type() == QEvent::WindowStateChange) {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        if ((change->oldState() & Qt::WindowMinimized) && !editor_.MainWindow()->isMinimized() &&
            isMinimized())
            setWindowState(windowState() & ~Qt::WindowMinimized);
    }
    return QDialog::eventFilter(watched, event);
}

// Fills the map with the picture and the two mark layers. It does not clear the map first, so
// BRotateClick removes the layers before calling it again. It gives false at the first dataset or
// layer that is missing; layers added up to that point stay in the map.
bool UnderlayImportDialog::ShowImportLayers()
{
    const auto ds = UnderlayDataSource();
    if (!ds)
        return false;
    const engine::DatasetPtr picture = ds->Datasets().Item(QStringLiteral("imgfile"));
    const engine::DatasetPtr line = ds->Datasets().Item(QStringLiteral("line"));
    const engine::DatasetPtr length = ds->Datasets().Item(QStringLiteral("length"));
    if (!picture || !line)
        return false;
    if (!map_->Layers().Add(picture, false))
        return false;
    // Done while the picture is the sole layer just added, so the view is fitted before the mark
    // layers join.
    map_->ViewEntire();
    engine::Layer* lineLayer = map_->Layers().Add(line, true);
    if (!lineLayer)
        return false;
    lineLayer->Style().Color = 65535;
    lineLayer->Style().LineWidth = 10;
    engine::Layer* lengthLayer = length ? map_->Layers().Add(length, true) : nullptr;
    if (!lengthLayer)
        return false;
    lengthLayer->Style().Color = 255;
    lengthLayer->Style().LineWidth = 10;
    map_->Refresh();
    return true;
}

void UnderlayImportDialog::SetAction(int action)
{
    map_->SetAction(action);
}

// Sets the button and the map's action separately, because setChecked does not emit triggered and
// so would not reach SetAction through the button's connection.
void UnderlayImportDialog::SelectTool()
{
    toolSelect_->setChecked(true);
    SetAction(engine::kActionProgramSelect);
}

void UnderlayImportDialog::ShowAngle()
{
    labelAngle_->setText(QStringLiteral("Угол: ") + common::FloatToStrF(angle_, 10, 6) +
                         QStringLiteral(" °"));
}

// Reads a mark back from its dataset. Parts and points are counted from 1. The outputs are written
// only when true is returned. The coordinates are those of the first two points, while length is
// that of the whole geometry; for a mark of two points both describe the same segment.
bool UnderlayImportDialog::SegmentOf(const QString& dataset, qint64 id, double& x1, double& y1,
                                     double& x2, double& y2, double& length) const
{
    const auto ds = UnderlayDataSource();
    const engine::DatasetPtr d = ds ? ds->Datasets().Item(dataset) : nullptr;
    engine::RecordsetPtr rs = d ? d->Query(QStringLiteral("QmID=%1").arg(id), true) : nullptr;
    if (!rs || rs->RecordCount() < 1 || !rs->MoveFirst())
        return false;
    const engine::GeometryPtr g = rs->GetGeometry();
    const auto* line = dynamic_cast<const engine::GeoMultiPart*>(g.get());
    if (!line || line->PartCount() < 1 || line->GetPart(1).Count() < 2)
        return false;
    const engine::Points part = line->GetPart(1);
    x1 = part.Item(1).X;
    y1 = part.Item(1).Y;
    x2 = part.Item(2).X;
    y2 = part.Item(2).Y;
    length = g->Length();
    return true;
}

// The selection tells which mark was drawn: its dataset is "line" or "length", and id is looked up
// there. With nothing selected the event is ignored and the current tool stays. Otherwise the tool
// goes back to selection, so each button click draws one mark.
void UnderlayImportDialog::QuonMapImportAfterGeometryAdded(qint64 id)
{
    if (map_->Selection().Count() == 0 || !map_->Selection().Dataset())
        return;
    const QString name = map_->Selection().Dataset()->Name();
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, length = 0;
    if (!SegmentOf(name, id, x1, y1, x2, y2, length))
        return;
    if (name == QLatin1String("line")) {
        angle_ = common::PolarAngle(x1, y1, x2, y2);
        ShowAngle();
    } else if (name == QLatin1String("length")) {
        std::optional<double> typed;
        // Repeats until a positive number is typed or the question is cancelled; zero would later
        // make the scale impossible to compute. An unset AskLength counts as a cancel, which keeps
        // the loop from running forever.
        while (!typed) {
            const std::optional<QString> answer = AskLength ? AskLength() : std::nullopt;
            if (!answer) {
                // Cancelled: the segment goes again.
                const auto ds = UnderlayDataSource();
                if (const engine::DatasetPtr d = ds ? ds->Datasets().Item(name) : nullptr)
                    if (engine::RecordsetPtr rs = d->Query(QStringLiteral("QmID=%1").arg(id));
                        rs && rs->MoveFirst())
                        rs->Delete();
                map_->Selection().Clear();
                SelectTool();
                map_->Refresh();
                return;
            }
            QString text = *answer;
            // Accepts a decimal comma as well as a point: "2,5" becomes "2.5" before it is parsed.
            text.replace(QLatin1Char(','), QLatin1Char('.'));
            const std::optional<double> value = common::TryStrToFloat(text);
            if (value && *value > 0)
                typed = value;
        }
        // The two lengths are stored together and only after a valid answer, because
        // ComputeRegistration uses their ratio. The first is in the units of the dialog's map, the
        // second in metres as typed.
        measuredLength_ = length;
        realLength_ = *typed;
        labelLength_->setText(QStringLiteral("Длина: ") + common::FloatToStr(realLength_));
    }
    SelectTool();
}

void UnderlayImportDialog::QuonMapImportEndEditHandle()
{
    if (map_->Selection().Count() > 0 && map_->Selection().Dataset()) {
        const QString name = map_->Selection().Dataset()->Name();
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0, length = 0;
        if (SegmentOf(name, map_->Selection().IDs().front(), x1, y1, x2, y2, length)) {
            if (name == QLatin1String("line")) {
                angle_ = common::PolarAngle(x1, y1, x2, y2);
                ShowAngle();
            } else if (name == QLatin1String("length")) {
                // The typed length still belongs to the segment, so only the measured one changes.
                // With 10 m typed, stretching the segment from 200 to 240 units moves the scale
                // from 20 to 24 units per metre.
                measuredLength_ = length;
            }
        }
    }
    SelectTool();
}

// Drops the numbers that came from the mark being deleted. Without this BRotateClick could turn
// the picture by the angle of a vanished line, and BApplyClick would accept a length whose segment
// is gone.
void UnderlayImportDialog::QuonMapImportBeforeGeometryDeleted()
{
    if (map_->Selection().Count() == 0 || !map_->Selection().Dataset())
        return;
    const QString name = map_->Selection().Dataset()->Name();
    if (name == QLatin1String("line")) {
        labelAngle_->setText(kNoAngle);
        angle_ = 0;
    } else if (name == QLatin1String("length")) {
        labelLength_->setText(kNoLength);
        measuredLength_ = 0;
        realLength_ = 0;
    }
}

void UnderlayImportDialog::QuonMapImportMouseMove(const engine::MapMouseEvent& e)
{
    const QPointF p(e.X, e.Y);
    panels_[1]->setText(QStringLiteral("X: ") +
                        common::FormatFloat(QStringLiteral("0.00"), map_->PixelToMapX(p.x(), p.y())) +
                        QStringLiteral(" ,") + QStringLiteral("Y: ") +
                        common::FormatFloat(QStringLiteral("0.00"), map_->PixelToMapY(p.x(), p.y())));
    // ViewScale is a fraction, so its reciprocal is the number after "1:"; a scale of 0.002 is
    // shown as 1:500.
    panels_[3]->setText(QStringLiteral("Масштаб 1:") +
                        common::FormatFloat(QStringLiteral("0.#####"), 1.0 / map_->ViewScale()));
}

void UnderlayImportDialog::QuonMapImportMouseWheel(const engine::MapWheelEvent& e)
{
    if (e.zDelta == 0)
        return;
    // The sign of zDelta alone counts: each event halves or doubles the scale however far the
    // wheel was turned. The scale panel is rewritten here because the mouse need not move while
    // zooming.
    map_->Zoom(e.zDelta < 0 ? 0.5 : 2.0);
    panels_[3]->setText(QStringLiteral("Масштаб 1:") +
                        common::FormatFloat(QStringLiteral("0.#####"), 1.0 / map_->ViewScale()));
    map_->Refresh();
}

void UnderlayImportDialog::ScrollMap(Qt::Orientation bar, int action, int newPosition)
{
    const engine::Rect view = map_->ViewBounds();
    // A fifth of the distance from the centre to the edge, which is a tenth of the view. For a
    // view from 0 to 100 centred at 50, a single step moves the centre by 10 to 60, and a page
    // step puts it on the edge at 100, half a view away.
    const double stepX = (map_->CenterX() - view.Left) / 5;
    const double stepY = (view.Top - map_->CenterY()) / 5;
    QScrollBar* scroll = bar == Qt::Horizontal ? scrollHor_ : scrollVer_;
    const int current = scroll->value();
    bool moved = true;
    if (bar == Qt::Horizontal) {
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            map_->SetCenterX(map_->CenterX() - stepX);
            break;
        case QAbstractSlider::SliderSingleStepAdd:
            map_->SetCenterX(map_->CenterX() + stepX);
            break;
        case QAbstractSlider::SliderPageStepSub:
            map_->SetCenterX(view.Left);
            break;
        case QAbstractSlider::SliderPageStepAdd:
            map_->SetCenterX(view.Right);
            break;
        case QAbstractSlider::SliderMove:
            // Only the direction of the drag matters, not its distance: each move shifts the
            // centre by one step. An unchanged position counts as forward.
            map_->SetCenterX(map_->CenterX() + (newPosition >= current ? stepX : -stepX));
            break;
        default:
            moved = false;
        }
    } else {
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            // Map Y grows upwards while the scroll bar grows downwards, so the signs are the
            // reverse of the horizontal case: stepping up adds to Y.
            map_->SetCenterY(map_->CenterY() + stepY);
            break;
        case QAbstractSlider::SliderSingleStepAdd:
            map_->SetCenterY(map_->CenterY() - stepY);
            break;
        case QAbstractSlider::SliderPageStepSub:
            map_->SetCenterY(view.Top);
            break;
        case QAbstractSlider::SliderPageStepAdd:
            map_->SetCenterY(view.Bottom);
            break;
        case QAbstractSlider::SliderMove:
            map_->SetCenterY(map_->CenterY() + (newPosition >= current ? -stepY : stepY));
            break;
        default:
            moved = false;
        }
    }
    if (!moved)
        return;
    map_->Refresh();
    // The thumb goes back to the middle after every step, so that it never runs out of room.
    if (action != QAbstractSlider::SliderMove)
        scroll->setSliderPosition(scroll->maximum() / 2);
}

// Starts the drawing of the horizontal line. At most one line is kept: an existing one is deleted
// after a confirmation, and any answer but yes leaves it and its angle as they were. The angle
// itself is set later, in QuonMapImportAfterGeometryAdded.
void UnderlayImportDialog::BHorClick()
{
    const auto ds = UnderlayDataSource();
    const engine::DatasetPtr line = ds ? ds->Datasets().Item(QStringLiteral("line")) : nullptr;
    if (!line)
        return;
    if (line->RecordCount() > 0) {
        if (common::AskConfirm(QStringLiteral("Уже создана горизонталь. Переопределить?"),
                               common::mbYes | common::mbCancel) != common::mrYes)
            return;
        line->DeleteAllRecords();
        map_->Refresh();
        angle_ = 0;
        labelAngle_->setText(kNoAngle);
    }
    // A layer is addressed as dataset@alias. It must already be in the map, which is the work of
    // ShowImportLayers, for the new line to land in the right dataset.
    map_->Layers().SetEditableLayer(QStringLiteral("line@") + editor_.State().UnderlayAlias);
    SetAction(engine::kActionSelect);
    SetAction(engine::kActionDirection);
}

void UnderlayImportDialog::BLengthClick()
{
    const auto ds = UnderlayDataSource();
    const engine::DatasetPtr length =
        ds ? ds->Datasets().Item(QStringLiteral("length")) : nullptr;
    if (!length)
        return;
    if (length->RecordCount() > 0) {
        if (common::AskConfirm(QStringLiteral("Отрезок уже создан. Переопределить?"),
                               common::mbYes | common::mbCancel) != common::mrYes)
            return;
        length->DeleteAllRecords();
        map_->Refresh();
        // BApplyClick tests this number, so the picture cannot be applied until a new segment has
        // been drawn and its length typed; measuredLength_ is overwritten at that same moment.
        realLength_ = 0;
        labelLength_->setText(kNoLength);
    }
    map_->Layers().SetEditableLayer(QStringLiteral("length@") + editor_.State().UnderlayAlias);
    SetAction(engine::kActionSelect);
    SetAction(engine::kActionDirection);
}

QImage UnderlayImportDialog::RotateBitmap(const QImage& bitmap, QRgb backColour, double angle,
                                          int& canvasSide)
{
    if (bitmap.isNull())
        return {};
    // The diagonal is the smallest square side, apart from rounding, that holds the picture at any
    // angle: 300 by 400 pixels gives 500. A second turn receives the 500 by 500 result; keeping
    // the side at 500 stops the canvas from growing to 707, and the original picture still fits
    // because it lies within the circle of that diameter.
    if (canvasSide == 0)
        canvasSide = static_cast<int>(
            std::trunc(std::sqrt(double(bitmap.width()) * bitmap.width() +
                                 double(bitmap.height()) * bitmap.height())));
    QImage canvas(canvasSide, canvasSide, QImage::Format_RGB32);
    if (canvas.isNull())
        return {};
    canvas.fill(backColour);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Positive angles turn clockwise on the screen, so that a line marked at a
    // counter-clockwise map angle comes out level.
    const double half = canvasSide / 2.0;
    // Moves the origin to the centre of the canvas, turns, and moves it back, so the picture turns
    // about the centre and not about the top-left corner.
    painter.translate(half, half);
    painter.rotate(angle);
    painter.translate(-half, -half);
    // The division is between integers, which keeps the picture on whole pixels before the turn.
    // On a canvas of 500 a picture of 300 by 400 starts at 100, 50.
    painter.drawImage(QPointF((canvasSide - bitmap.width()) / 2, (canvasSide - bitmap.height()) / 2),
                      bitmap);
    painter.end();
    return canvas;
}

void UnderlayImportDialog::BRotateClick()
{
    // Zero stands for no angle set, which is also the state after a finished turn, so a second
    // click does not turn the picture again.
    if (angle_ == 0) {
        common::ShowMessage(QStringLiteral("Угол еще не задан."));
        return;
    }
    const WaitCursor wait;
    const auto ds = UnderlayDataSource();
    const engine::DatasetPtr picture =
        ds ? ds->Datasets().Item(QStringLiteral("imgfile")) : nullptr;
    const engine::DatasetRaster raster(picture);
    const QImage image = raster.ToImage();
    if (image.isNull()) {
        common::ShowMessage(QStringLiteral("Ошибка экспорта изображения во временный файл."));
        return;
    }
    // The picture's layer leaves the map before its dataset is rewritten. From here on each way
    // out has to call ShowImportLayers, or the dialog would be left with an empty map.
    map_->Layers().RemoveAll();
    raster.Operation15();
    // The turned picture replaces the old one only once it is made and stored, so that a
    // failure leaves the underlay with its picture.
    const QImage turned = RotateBitmap(image, 0xFFFFFFFF, angle_, canvasSide_);
    if (turned.isNull()) {
        common::ShowMessage(QStringLiteral("Ошибка поворота изображения в памяти."));
        ShowImportLayers();
        return;
    }
    // The bounds make one map unit equal to one pixel, with the lower left corner at 0, 0.
    // ComputeRegistration depends on that corner, since it takes the height from Top and the width
    // from Right alone.
    if (!engine::WriteRasterImage(picture, turned) ||
        !engine::DatasetRaster(picture).SetBounds(
            engine::Rect{0, static_cast<double>(turned.height()),
                         static_cast<double>(turned.width()), 0})) {
        common::ShowMessage(QStringLiteral("Ошибка повторной загрузки изображения в редактор."));
        ShowImportLayers();
        return;
    }
    ShowImportLayers();
    // The line was drawn on the picture as it lay before the turn, so it no longer marks anything;
    // its record, the angle and the label are cleared together.
    if (const engine::DatasetPtr line = ds->Datasets().Item(QStringLiteral("line"));
        line && line->RecordCount() > 0)
        line->DeleteAllRecords();
    angle_ = 0;
    labelAngle_->setText(kNoAngle);
    map_->Refresh();
    QCoreApplication::processEvents();
}

// The real length is the one mandatory input; the angle may stay unset. Accepting ends exec() in
// RegisterInteractively, which then places the picture.
void UnderlayImportDialog::BApplyClick()
{
    if (realLength_ != 0) {
        accept();
        return;
    }
    common::ShowMessage(QStringLiteral("Вы не указали длину отрезка."));
}

bool UnderlayImportDialog::ComputeRegistration()
{
    const auto ds = UnderlayDataSource();
    const engine::DatasetPtr picture =
        ds ? ds->Datasets().Item(QStringLiteral("imgfile")) : nullptr;
    if (!picture)
        return false;
    // Picture units per metre: a segment of 200 units typed as 10 m gives 20. A missing real
    // length and a measured length of zero both end as 0 and are refused, because the bounds below
    // divide by this number.
    const double k = realLength_ != 0 ? measuredLength_ / realLength_ : 0.0;
    if (k == 0) {
        common::ShowMessage(QStringLiteral("Нулевой коеффициент!"));
        return false;
    }
    engine::MapControl* main = editor_.QuonMap();
    const engine::Rect v = main ? main->ViewBounds() : engine::Rect{0, 0, 0, 0};
    engine::DatasetRaster raster(picture);
    const engine::Rect r = raster.Operation16().Extent;
    engine::Rect placed;
    // The top-left corner is pinned to that of the main view, and the size follows from the scale.
    // With 20 units per metre, an extent of 1000 by 500 becomes 50 m wide and 25 m high, reaching
    // right and down from the corner. Without a main map the corner is 0, 0.
    placed.Top = v.Top;
    placed.Bottom = v.Top - r.Top / k;
    placed.Left = v.Left;
    placed.Right = r.Right / k + v.Left;
    if (!raster.SetBounds(placed)) {
        common::ShowMessage(QStringLiteral("Ошибка регистрация изображения."));
        return false;
    }
    return true;
}

} // namespace output
