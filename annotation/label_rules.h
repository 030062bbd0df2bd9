#pragma once

// The stored forms of labels and the rules that turn templates into label texts: pure
// functions of plain values.

#include "styles/program_codes.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

namespace annotation {

// Fixed values of the label rows.
inline constexpr char kLabelType[] = "label";
inline constexpr char kPartText[] = "text";
inline constexpr char kPartLine[] = "line";
inline constexpr char kCarriageReturn = '\r';
// The leader kind drawn as an arrow.
inline constexpr int kLeaderArrow = styles::kArrowLine;

// field9 of a label's text row: eight items joined by ";".
struct LabelPlacement {
    std::array<QString, 8> Items;

    // Missing items read empty.
    static LabelPlacement Parse(const QString& text);
    // leader;kind;lx;ly;ox;oy;anchor;layout with the numbers in shortest general form.
    static LabelPlacement Make(bool leader, const QString& kind, double lx, double ly, double ox,
                               double oy, const QString& anchor, const QString& layout);
    [[nodiscard]] QString ToText() const;

    // Item 1..8.
    [[nodiscard]] const QString& Item(int i) const
    {
        return Items.at(static_cast<std::size_t>(i - 1));
    }
    [[nodiscard]] bool Leader() const { return Item(1) == QLatin1String("1"); }
    // Item 2 as a number; a text that is not a number counts as the plain line.
    [[nodiscard]] int LeaderKind() const;
    // Item i read as a number after "," became "."; empty for a text that is not a number.
    [[nodiscard]] std::optional<double> Number(int i) const;
    [[nodiscard]] const QString& Anchor() const { return Item(7); }
    [[nodiscard]] const QString& Layout() const { return Item(8); }
};

// A label row number text: "," read as ".".
[[nodiscard]] std::optional<double> ReadLabelNumber(const QString& text);

// The value of a field of the labelled record as the engine gives it ("NULL" for null).
using FieldReader = std::function<QString(const char* field)>;

// The template with the placeholders of the kind replaced by the record's values, case
// ignored, in table order; placeholders the kind does not have stay as typed.
[[nodiscard]] QString ExpandLabelTemplate(const QString& kind, const FieldReader& field,
                                          const QString& labelTemplate);

// The first and second line templates a new label of the kind gets without a template;
// roomWithFlat false while the room tab says not to add the flat.
[[nodiscard]] std::array<QString, 2> LabelDefaultTemplates(const QString& kind, bool roomWithFlat);

// The field names the template builder offers for the kind, in order.
[[nodiscard]] QStringList LabelPlaceholderNames(const QString& kind);

// A creation template cut at carriage returns: the first two pieces.
[[nodiscard]] std::array<QString, 2> SplitLabelTemplate(const QString& labelTemplate);

// The room template with the flat put in front of the room number ("addkv") or taken away
// ("delkv"); the other text of the template stays. Empty when nothing changes.
[[nodiscard]] std::optional<QString> ChangeRoomTemplate(const QString& firstTemplate,
                                                        const QString& op);

// The map-label tool's flags for an object of that letter and name.
struct MapLabelFlags {
    QString PlusHeight;
    QString PlusLeader;
};
[[nodiscard]] MapLabelFlags MapLabelFlagsFor(const QString& letter, const QString& objectName);

// What a click of the map-label tool makes for the chosen row caption.
struct MapLabelChoice {
    QString Template;
    bool Leader = false;
    bool Separator = true;
    bool Italic = false;
};
// letter: the record's letter; linear: the object is of a linear kind.
[[nodiscard]] MapLabelChoice MapLabelFor(const QString& caption, const QString& plusHeight,
                                         const QString& plusLeader, const QString& letter,
                                         bool linear, bool roomWithFlat);

// Text sizes: 3.5 height units per point; halves round to even.
[[nodiscard]] double TextSizeToMapUnits(double points, double viewScale);
[[nodiscard]] int TextSizeToFixedHeight(double points);
[[nodiscard]] int MapUnitsToTextSize(bool fixed, int fixedHeight, double mapHeight,
                                     double viewScale);

} // namespace annotation
