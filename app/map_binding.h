#pragma once

#include "engine/style.h"

#include <QFrame>

namespace app {

// The engine controls the start-up binds to the workspace.
enum class BoundControl { Map, Manager, Legend };
// The message of a failed binding: the control's text, a line break and the engine's error.
[[nodiscard]] QString BindingErrorText(BoundControl control);

// Stand-in for a map control until the engine's map widget exists: a plain drawing surface
// with the map's background colour. The binding step of the main window makes it; the map
// control replaces it there.
class MapPlaceholder : public QFrame {
    Q_OBJECT
public:
    explicit MapPlaceholder(const QString& name, QWidget* parent = nullptr);

    [[nodiscard]] engine::ColorRef BackColor() const { return backColor_; }
    void SetBackColor(engine::ColorRef color);

    // The engine's default background (white).
    static constexpr engine::ColorRef kDefaultBackColor = 0xFFFFFF;

private:
    engine::ColorRef backColor_ = kDefaultBackColor;
};

} // namespace app
