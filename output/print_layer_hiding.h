#pragma once

// The auxiliary layers of the current floor that printing and the picture exports leave out:
// the grid frame with its dimensions, the reference points, the cosmetic layer, and the room
// borders unless they are to be printed. Remembered and hidden together, and put back as they
// were when the output is done (also when it fails).

#include <QString>
#include <QStringList>

#include <vector>

namespace engine {
class MapControl;
} // namespace engine

namespace output {

class OutputLayerHiding {
public:
    OutputLayerHiding() = default;
    ~OutputLayerHiding() { Restore(); }
    OutputLayerHiding(const OutputLayerHiding&) = delete;
    OutputLayerHiding& operator=(const OutputLayerHiding&) = delete;

    // The layers the floor must have: the four grid and four dimension layers, x_ and room_.
    static QStringList RequiredLayers(const QString& floor);

    // Remembers and hides the layers; roomPrint keeps the room layer shown. False, with
    // nothing hidden, when one of the required layers is missing (its name in missing); a
    // missing cosmetic layer is passed over.
    bool Hide(engine::MapControl& map, const QString& floor, bool roomPrint,
              QString* missing = nullptr);
    // The same for the picture exports, which go on without the layers the map lacks.
    void HideAvailable(engine::MapControl& map, const QString& floor, bool roomPrint);
    // Puts every layer back: a side's dimension layer as its grid layer was (the two are
    // switched together), every other layer as it was. Nothing when not hidden.
    void Restore();
    bool Active() const { return map_ != nullptr; }

private:
    bool HideLayers(engine::MapControl& map, const QString& floor, bool roomPrint, bool strict,
                    QString* missing);

    struct Entry {
        QString name;
        bool restore = true;
    };
    engine::MapControl* map_ = nullptr;
    std::vector<Entry> entries_;
};

} // namespace output
