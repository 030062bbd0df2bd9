/*
 * Moves a StyleSet to and from one section of an INI file. A table ties each style key to its kind
 * and to the member that holds the style, and loading, saving, reloading and the search by library
 * code work from its entries, the kind choosing the codec. Wall colours and the ruler size do not
 * fit the table, so they have steps of their own between the table and kPiket, which comes last.
 * An empty style or colour value leaves the member as the caller had it, so defaults must be in
 * the set before loading.
 */
#include "styles/style_settings.h"

#include "common/ini_file.h"
#include "styles/color_names.h"
#include "styles/program_codes.h"
#include "styles/style_codec.h"

#include <iterator>

namespace styles {

namespace {

enum class Kind { Point, Line, Region, Text };

// One of the two member pointers is set and the other is null: text for Kind::Text, style for the
// other kinds. The kind decides which one is followed, so the two must agree in every entry.
struct KeyedStyle {
    const char* key;
    Kind kind;
    engine::Style StyleSet::*style;
    engine::TextStyle StyleSet::*text;
};

// The style keys before the wall colours, in load and save order.
const KeyedStyle kKeyedStyles[] = {
    {STYLE_ROOM_BORDER_LINE, Kind::Region, &StyleSet::StyleRoomBorderLine, nullptr},
    {STYLE_ROOM_SQUARE_TEXT, Kind::Text, nullptr, &StyleSet::StyleRoomSquareText},
    {STYLE_ROOM_DISTANCE_TEXT, Kind::Text, nullptr, &StyleSet::StyleRoomDistanceText},
    {STYLE_ROOM_DISTANCE_TEXT500, Kind::Text, nullptr, &StyleSet::StyleRoomDistanceText500},
    {STYLE_SETKA_LINE, Kind::Line, &StyleSet::StyleSetkaLine, nullptr},
    {STYLE_SETKA_TEXT, Kind::Text, nullptr, &StyleSet::StyleSetkaText},
    {STYLE_OPPT, Kind::Point, &StyleSet::StyleOppt, nullptr},
    {STYLE_DEF_SYMBOL, Kind::Point, &StyleSet::StyleDefSymbol, nullptr},
    {STYLE_DEF_LINE, Kind::Line, &StyleSet::StyleDefLine, nullptr},
    {STYLE_DEF_REGION, Kind::Region, &StyleSet::StyleDefRegion, nullptr},
    {STYLE_DEF_TEXT, Kind::Text, nullptr, &StyleSet::StyleDefText},
    {STYLE_DEF_TEXT500, Kind::Text, nullptr, &StyleSet::StyleDefText500},
    {STYLE_LABEL_TEXT, Kind::Text, nullptr, &StyleSet::StyleLabelText},
    {STYLE_LABEL_TEXT500, Kind::Text, nullptr, &StyleSet::StyleLabelText500},
    {STYLE_LABEL_LINE, Kind::Line, &StyleSet::StyleLabelLine, nullptr},
};

// Read and written after the ruler size.
const KeyedStyle kPiket{STYLE_PIKET, Kind::Point, &StyleSet::StylePiket, nullptr};

const QString kSection = QLatin1String(STYLE_SECTION);

// k is the number in the key, counted from 1, not an index into WallMaterialColors; SlotOfKey
// turns one into the other. For k = 3 the key is the stem followed by "_3".
QString wallKey(int k)
{
    return QStringLiteral("%1_%2").arg(QLatin1String(STYLE_WALL_MATERIAL)).arg(k);
}

// The empty default makes a missing key look like an empty one, so callers need a single isEmpty()
// test for both.
QString read(const QString& file, const QString& key)
{
    return common::IniReadString(file, kSection, key, QString());
}

// The text is converted straight into the live member, without a temporary copy, and the codec's
// outcome is not passed on to the caller.
void readStyle(StyleSet& set, const KeyedStyle& entry, const QString& file)
{
    const QString value = read(file, QLatin1String(entry.key));
    if (value.isEmpty())
        return;
    switch (entry.kind) {
    case Kind::Point:
        StrToPointStyle(value, set.*entry.style);
        break;
    case Kind::Line:
        StrToLineStyle(value, set.*entry.style);
        break;
    case Kind::Region:
        StrToRegionStyle(value, set.*entry.style);
        break;
    case Kind::Text:
        StrToTextStyle(value, set.*entry.text);
        break;
    }
}

// Counterpart of the switch in readStyle: both must pair a kind with the same codec, or a saved
// value would not read back.
QString styleText(const StyleSet& set, const KeyedStyle& entry)
{
    switch (entry.kind) {
    case Kind::Point:
        return PointStyleToStr(set.*entry.style);
    case Kind::Line:
        return LineStyleToStr(set.*entry.style);
    case Kind::Region:
        return RegionStyleToStr(set.*entry.style);
    case Kind::Text:
        return TextStyleToStr(set.*entry.text, false);
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new Kind lacks its branch.
    return {};
}

bool writeStyle(const StyleSet& set, const KeyedStyle& entry, const QString& file)
{
    return common::IniWriteString(file, kSection, QLatin1String(entry.key), styleText(set, entry));
}

// The write stands left of && so that it runs even when ok is already false; one failed colour
// does not keep the later ones from being written.
bool writeWallColours(const StyleSet& set, const QString& file)
{
    bool ok = true;
    for (int k = 1; k <= WallColors::KeyCount; ++k)
        ok = common::IniWriteString(
                 file, kSection, wallKey(k),
                 ColorToString(set.WallMaterialColors[WallColors::SlotOfKey(k)])) &&
             ok;
    return ok;
}

bool writeRulerSize(const StyleSet& set, const QString& file)
{
    return common::IniWriteString(file, kSection, QLatin1String(STYLE_RULER_SIZE),
                                  set.StyleRulerSize);
}

// Gives null for the wall colour stem and the ruler size as well as for unknown text, because
// neither is a KeyedStyle.
const KeyedStyle* styleEntry(const QString& key)
{
    for (const KeyedStyle& entry : kKeyedStyles)
        if (key == QLatin1String(entry.key))
            return &entry;
    if (key == QLatin1String(kPiket.key))
        return &kPiket;
    return nullptr;
}

} // namespace

void LoadStyleSettings(StyleSet& set, const QString& settingsFile)
{
    for (const KeyedStyle& entry : kKeyedStyles)
        readStyle(set, entry, settingsFile);
    for (int k = 1; k <= WallColors::KeyCount; ++k) {
        const QString value = read(settingsFile, wallKey(k));
        if (value.isEmpty())
            continue;
        if (const auto color = StringToColor(value))
            set.WallMaterialColors[WallColors::SlotOfKey(k)] = *color;
    }
    // Unlike the styles, an absent ruler size does not keep the member's earlier value.
    const QString ruler = read(settingsFile, QLatin1String(STYLE_RULER_SIZE));
    set.StyleRulerSize = ruler.isEmpty() ? RulerSizeStandard() : ruler;
    readStyle(set, kPiket, settingsFile);
}

bool SaveStyleSetting(const StyleSet& set, const QString& key, const QString& settingsFile)
{
    if (key.isEmpty()) {
        bool ok = true;
        for (const KeyedStyle& entry : kKeyedStyles)
            ok = writeStyle(set, entry, settingsFile) && ok;
        ok = writeWallColours(set, settingsFile) && ok;
        ok = writeRulerSize(set, settingsFile) && ok;
        return writeStyle(set, kPiket, settingsFile) && ok;
    }
    // Only the bare stem is accepted: a single numbered wall key matches nothing below and ends in
    // the final false.
    if (key == QLatin1String(STYLE_WALL_MATERIAL))
        return writeWallColours(set, settingsFile);
    if (key == QLatin1String(STYLE_RULER_SIZE))
        return writeRulerSize(set, settingsFile);
    if (const KeyedStyle* entry = styleEntry(key))
        return writeStyle(set, *entry, settingsFile);
    return false;
}

void ReloadDrawingStyles(StyleSet& set, const QString& settingsFile)
{
    // The result of styleEntry is dereferenced unchecked, which holds because all five keys are
    // rows of kKeyedStyles. A key removed from that table must be removed here too.
    for (const char* key :
         {STYLE_DEF_SYMBOL, STYLE_DEF_LINE, STYLE_DEF_REGION, STYLE_DEF_TEXT, STYLE_DEF_TEXT500})
        readStyle(set, *styleEntry(QLatin1String(key)), settingsFile);
}

QStringList StyleKeysDrawingWith(const StyleSet& set, int library, int code)
{
    QStringList keys;
    const auto test = [&](const KeyedStyle& entry) {
        // Turns the kind into the library number. Text becomes -1 and is stopped by the kind >= 0
        // test before its null style pointer can be followed.
        const int kind = entry.kind == Kind::Point    ? 0
                         : entry.kind == Kind::Line   ? 1
                         : entry.kind == Kind::Region ? 2
                                                      : -1;
        if (kind >= 0 && StyleDrawsWith(set.*entry.style, kind, library, code))
            keys << QLatin1String(entry.key);
    };
    for (const KeyedStyle& entry : kKeyedStyles)
        test(entry);
    test(kPiket);
    return keys;
}

} // namespace styles
