#pragma once

#include <QColor>
#include <QLabel>

namespace common {

enum TTextStyle { tsNone, tsRaised, tsRecessed, tsShadow, tsBorder };

// A label whose text can be drawn raised, recessed, with a shadow or with an outline (the
// splash and about windows). Not opaque unless autoFillBackground is set.
class TYuLabel : public QLabel {
    Q_OBJECT
public:
    explicit TYuLabel(QWidget* parent = nullptr);

    [[nodiscard]] QColor BorderColor() const { return borderColor_; }
    [[nodiscard]] int BorderWidth() const { return borderWidth_; }
    [[nodiscard]] TTextStyle TextStyle() const { return textStyle_; }
    [[nodiscard]] QColor ShadowColor() const { return shadowColor_; }
    [[nodiscard]] int ShadowWidth() const { return shadowWidth_; }

    void SetBorderColor(const QColor& c);
    void SetBorderWidth(int width); // 0..255
    void SetTextStyle(TTextStyle style);
    void SetShadowColor(const QColor& c);
    // Values of 10 and more are refused (the previous value stays).
    void SetShadowWidth(int width);

    // The offsets at which the effect copies of the text are drawn, with their colours.
    struct Copy {
        QPoint offset;
        QColor color;
    };
    [[nodiscard]] std::vector<Copy> EffectCopies() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor borderColor_ = Qt::white;
    int borderWidth_ = 0;
    TTextStyle textStyle_ = tsNone;
    QColor shadowColor_ = Qt::black;
    int shadowWidth_ = 0;
};

} // namespace common
