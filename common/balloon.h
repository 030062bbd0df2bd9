#pragma once

#include <QPoint>
#include <QPointer>
#include <QPolygon>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QTimer;

namespace common {

enum TBalloonType { blnInfo, blnError, blnWarning };
enum TBalloonHoriz { blnLeft, blnMiddle, blnRight };
enum TBalloonVert { blnTop, blnCenter, blnBottom };
enum TBalloonPosition {
    blnArrowTopLeft,
    blnArrowTopRight,
    blnArrowBottomLeft,
    blnArrowBottomRight,
};

// The point a balloon aims at on a control's screen rectangle: its left edge, the middle
// (left + half the width, halves rounded to even) or the right edge (left + width);
// likewise vertically.
[[nodiscard]] QPoint BalloonAnchor(const QRect& screenRect, TBalloonHoriz horizontal,
                                   TBalloonVert vertical);

// Where the title, the text and the picture sit in a balloon of that position, and the size
// of the balloon, from the sizes of the title and text labels.
struct BalloonLayout {
    QPoint title;
    QPoint text;
    QPoint picture;
    QSize size;
};
[[nodiscard]] BalloonLayout LayoutBalloon(QSize titleSize, QSize textSize,
                                          TBalloonPosition position);

// The window of a balloon of size size whose tail tip is on the screen point tip: its
// top-left corner, and its shape in window coordinates (a rounded body and a tail).
struct BalloonShape {
    QPoint origin;
    QRect body; // corner ellipse 7 × 7
    QPolygon tail;
};
[[nodiscard]] BalloonShape ShapeBalloon(QPoint tip, QSize size, TBalloonPosition position);

class TBalloonControl;

// One balloon window: frameless, on top, never takes the focus; it closes itself after its
// duration or on a click.
class TBalloon : public QWidget {
    Q_OBJECT
public:
    explicit TBalloon(TBalloonControl* owner);
    ~TBalloon() override;

    void ShowAt(int x, int y, TBalloonPosition position, int durationSeconds, TBalloonType type,
                const QString& text, const QString& title);

    [[nodiscard]] const BalloonShape& Shape() const { return shape_; }
    [[nodiscard]] QLabel* TitleLabel() const { return title_; }
    [[nodiscard]] QLabel* TextLabel() const { return text_; }
    [[nodiscard]] int DurationMs() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void Release();

    QLabel* title_;
    QLabel* text_;
    QLabel* picture_;
    QTimer* timer_;
    BalloonShape shape_;
};

// What the next balloon shows and where; at most one balloon is shown at a time.
class TBalloonControl : public QObject {
    Q_OBJECT
public:
    explicit TBalloonControl(QObject* parent = nullptr);
    ~TBalloonControl() override;

    QStringList Text;
    QString Title;
    int Duration = 2; // seconds
    TBalloonPosition Position = blnArrowBottomRight;
    QPointer<QWidget> Control;
    TBalloonHoriz ControlAlignHorizontal = blnLeft;
    TBalloonVert ControlAlignVertical = blnTop;
    int PixelCoordinateX = 0;
    int PixelCoordinateY = 0;
    TBalloonType BalloonType = blnInfo;

    // Closes the balloon now shown, then shows one at Control (aligned) or at the screen
    // point.
    void ShowAtControl();
    void ShowAtPoint();
    void HideBalloon();

    // The balloon now shown, or null.
    [[nodiscard]] TBalloon* Balloon() const { return balloon_.data(); }

private:
    void ShowAt(QPoint tip);
    [[nodiscard]] QString JoinedText() const;

    QPointer<TBalloon> balloon_;
};

// The balloon control of the program.
TBalloonControl& BalloonControl();

// Closes the balloon shown and shows one: kind 1 information at the control's top-left
// corner; kind 2 a warning at the control's bottom-left corner (at the current cell's bottom-
// left corner for a grid, at the mouse without a control); kind 3 a warning at the control's
// centre (at the mouse without one). Each for 2 seconds.
void ShowBalloonHint(const QString& title, const QString& text, int kind, QWidget* control);

} // namespace common
