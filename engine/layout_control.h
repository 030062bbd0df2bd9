#pragma once

// The layout control: one printed page of a print layout on the screen, its elements drawn
// and edited with the mouse and the keyboard, printed, and written as pictures. The layout
// itself is engine/layout_model.h; its file engine/layout_file.h; how it is drawn
// engine/layout_render.h. Notes in engine/LAYOUT.md.

#include "engine/layout_model.h"
#include "engine/layout_render.h"

#include <QAbstractScrollArea>
#include <QPointF>
#include <QStringList>

#include <functional>
#include <memory>

class QPrinter;

namespace engine {

class Workspace;

// The tools of the left button (LytAction).
enum LytActionCode : int {
    kLytActionSelect = 1,
    kLytActionZoomOut = 2,
    kLytActionZoomIn = 3,
    kLytActionPan = 4,
    kLytActionLine = 5,
    kLytActionRectangle = 6,
    kLytActionEllipse = 8,
    kLytActionRegion = 10,
    kLytActionPolyline = 11,
    kLytActionText = 12,
    kLytActionMap = 13,
    kLytActionDirection = 19,
    kLytActionPoint = 20,
    kLytActionPicture = 21,
};

// The map tools of a map element in navigation (LytMap::Option13).
enum LytMapTool : int {
    kLytMapPan = 1,
    kLytMapZoomIn = 2,
    kLytMapZoomOut = 3,
    kLytMapZoomFree = 4,
};

// Picture formats of OutputToFile.
inline constexpr int kLytFileBmp = 104;
inline constexpr int kLytFilePng = 108;

class LayoutControl : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit LayoutControl(QWidget* parent = nullptr);
    ~LayoutControl() override;

    LayoutDocument& Document() { return document_; }
    const LayoutDocument& Document() const { return document_; }
    LytElements& Elements() { return document_.Elements(); }
    LytSelection& Selection() { return document_.Selection(); }
    LytPage& Page() { return document_.Page(); }
    LytRulerLines& RulerLines() { return document_.RulerLines(); }

    // The .lyt file. A load that fails leaves the layout as it was.
    bool SaveLayout(const QString& path) const;
    bool LoadLayout(const QString& path);

    // The workspace whose stored map views the map elements show, and whose libraries draw.
    bool Connect(Workspace* workspace);
    Workspace* ConnectedWorkspace() const { return document_.ConnectedWorkspace(); }
    // The stored views or their data changed: map elements are drawn afresh.
    void UpdateMaps();
    // Draws the page again.
    void Refresh();

    // The view: ViewScale 1 shows the page at its real size.
    void ViewEntire();
    double ViewScale() const { return zoom_; }
    bool SetViewScale(double scale);
    // One zoom step in or out keeping the page point under the viewport pixel.
    void ZoomStep(bool in, QPointF viewportPixel);

    engine::Style& DefaultStyle() { return document_.DefaultStyle(); }
    double GridSpacing() const { return document_.GridSpacing(); }
    void SetGridSpacing(double mm);
    bool PageBreak() const { return document_.PageBreak(); }
    void SetPageBreak(bool on) { document_.SetPageBreak(on); }
    bool GridSnapable() const { return document_.GridSnapable(); }
    void SetGridSnapable(bool on);

    // The tool of the left button; false (and the tool kept) for a code the control does not
    // know. Setting it drops a shape being drawn.
    int LytAction() const { return action_; }
    bool SetLytAction(int action);

    // Names offered by the element dialogs (the print templates' parameter marks).
    void SetNameSuggestions(const QStringList& names) { nameSuggestions_ = names; }
    // Asks for the file of a new picture (tool 21); empty cancels. The default is a file
    // dialog.
    void SetPictureChooser(std::function<QString()> chooser)
    {
        pictureChooser_ = std::move(chooser);
    }

    // The element's own dialog (texts, styles, map settings, frame); true when it was
    // accepted.
    bool PropertiesDialog(LytElement& element);

    // Printing. The printer keeps its settings for the program run.
    QPrinter& Printer();
    // The printer's paper, orientation and margins set from the page.
    void ApplyPageTo(QPrinter& printer) const;
    // The print dialog first when asked; false when it is cancelled (the engine error then
    // empty) or printing fails.
    bool Print(bool showDialog);
    // Prints the page on a printer as it is set up: the paper takes the page's size and
    // orientation; on a smaller paper the page is printed in parts with PageBreak, else
    // shrunk to fit.
    bool PrintTo(QPrinter& printer);
    // The printer's paper and margins; the page follows the paper chosen.
    bool PrintSetupDialog();
    // The page's own settings: format, orientation, size, margins, grid.
    bool PageSetupDialog();

    // The page as a picture at 96 dpi: 104 BMP, 108 PNG.
    bool OutputToFile(const QString& path, int format);
    // Draws a part of the page (page units) over the whole of image. scale is the factor the
    // image was sized with against a 96 dpi picture (positive); screenExtras adds the guides
    // and the grid.
    bool OutputToImage(QImage& image, const LytRect& pageRect, double scale, bool screenExtras);

    // Page point under a viewport pixel, and back.
    QPointF ToPage(QPointF viewportPixel) const;
    QPointF ToViewport(QPointF pagePoint) const;
    // The top-level element under a viewport pixel, topmost first; null when none.
    LytElement* ElementAt(QPointF viewportPixel) const;
    // Device pixels per page unit on the screen.
    double PixelsPerUnit() const;

Q_SIGNALS:
    // The control changed the layout by itself: a drag, a resize, a drawn element, a key, a
    // map navigated.
    void LayoutEdited();
    void SelectionChanged();
    void ViewChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class Drag { None, Move, Resize, Band, Box, Pan, MapPan, MapBox };

    LytPaintOptions PaintOptions() const;
    void UpdateScrollBars();
    QPointF PageOrigin() const;
    QPointF Snap(QPointF page) const;
    int HandleAt(QPointF viewportPixel, LytElement** element) const;
    LytMap* NavigatedMap() const;
    void ZoomAt(double factor, QPointF viewportPixel);
    void FinishBox(QPointF from, QPointF to);
    void FinishPoly();
    void CancelDrawing();
    void Edited();
    void PaintSelection(QPainter& painter) const;
    void PaintInteraction(QPainter& painter) const;
    void SelectOnly(LytElement* element);
    void MapClick(LytMap& map, QPointF viewportPixel);

    LayoutDocument document_;
    mutable LytMapImageCache mapCache_;
    std::unique_ptr<QPrinter> printer_;
    double zoom_ = 1.0;
    int action_ = kLytActionSelect;
    QStringList nameSuggestions_;
    std::function<QString()> pictureChooser_;

    // The interaction of the left button.
    Drag drag_ = Drag::None;
    QPointF pressPixel_;
    QPointF pressPage_;
    QPointF currentPage_;
    QPointF lastPixel_;
    bool moved_ = false;
    LytElement* resized_ = nullptr;
    int handle_ = 0;
    LytRect resizeFrom_;
    std::vector<std::pair<LytElement*, LytRect>> moveFrom_;
    std::vector<QPointF> polyPoints_;
};

} // namespace engine
