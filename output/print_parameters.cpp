/*
 * Collects the texts a print template can show and writes them into a layout. ReadPrintParameters
 * fills the struct from the project file and the floor caption. RefreshParameters then works out
 * the scale from the layout itself, sets the text elements named by a parameter mark, and on a
 * full refresh replaces placeholder words inside the texts. Values are paired with the name arrays
 * by position, so an array and its value list must change together.
 */
#include "output/print_parameters.h"

#include "common/date_routines.h"
#include "common/ini_file.h"
#include "common/number_text.h"
#include "common/text_routines.h"
#include "engine/layout_model.h"

namespace output {

namespace {

QString Literal(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// The values in the order of kPlaceholderWords.
std::array<const QString*, 7> PlaceholderValues(const PrintParameters& p)
{
    return {&p.Litera,      &p.Address,  &p.FloorTitle, &p.ProektOrgan,
            &p.Rukovoditel, &p.Kvartira, &p.DateInv};
}

// An empty part adds neither text nor separator, so gaps in the data leave no doubled commas.
void Append(QString& address, const QString& separator, const QString& part)
{
    if (part.isEmpty())
        return;
    if (!address.isEmpty())
        address += separator;
    address += part;
}

} // namespace

// The result points into p and lasts no longer than p. RefreshParameters also relies on its
// address to recognise the scale.
const QString* ParameterValue(const PrintParameters& p, const QString& name)
{
    const std::array<const QString*, 11> values = {
        &p.ScaleText, &p.Litera,      &p.Kvartira, &p.DateInv,     &p.FloorTitle, &p.Podgotovil,
        &p.Proveril,  &p.Rukovoditel, &p.Address,  &p.ProektOrgan, &p.Comment};
    for (size_t i = 0; i < kParameterNames.size(); ++i)
        if (name == Literal(kParameterNames[i]))
            return values[i];
    return nullptr;
}

QString AssembleAddress(const QString& oblast, const QString& raion, const QString& gorod,
                        const QString& raionGoroda, const QString& ulica, const QString& dom,
                        const QString& stroenie, const QString& inoyAdres)
{
    const QString comma = QStringLiteral(", ");
    const QString lineBreak = QStringLiteral(",  \r\n ");
    QString a = oblast;
    Append(a, comma, raion);
    Append(a, lineBreak, gorod);
    Append(a, comma, raionGoroda);
    // A street that contains "ул." anywhere is taken as it is; otherwise the prefix is added. With
    // just gorod X, ulica Y and dom 5 the result is X, the line break, then "ул. Y, Д.5".
    if (!ulica.isEmpty()) {
        const QString street =
            ulica.contains(QStringLiteral("ул.")) ? ulica : QStringLiteral("ул. ") + ulica;
        Append(a, lineBreak, street);
    }
    if (!dom.isEmpty())
        Append(a, QStringLiteral(", "), QStringLiteral("Д.") + dom);
    Append(a, comma, stroenie);
    Append(a, comma, inoyAdres);
    return a;
}

QString PrintFloorTitle(const QString& floorCaption)
{
    // No second piece gives the empty text.
    // The words are looked for in the caption's title; a later rule wins over an earlier one.
    const QString piece =
        common::TokenAt(floorCaption, QStringLiteral(";"), QString(), 2).trimmed();
    // This default keeps the piece as it stands: "А; 2 этаж; 5 кв" gives "2 этаж".
    QString title = piece;
    // "полуподвал" contains "подвал", so without this flag the next rule would overwrite the
    // half-basement title.
    const bool semi = piece.contains(QStringLiteral("полуподвал"));
    if (semi)
        title = QStringLiteral("Полуподвальный этаж");
    if (!semi && piece.contains(QStringLiteral("подвал")))
        title = QStringLiteral("Подвальный этаж");
    if (piece.contains(QStringLiteral("мансарда")))
        title = QStringLiteral("Мансарда");
    if (piece.contains(QStringLiteral("мезонин")))
        title = QStringLiteral("Мезонин");
    if (piece.contains(QStringLiteral("цоколь")))
        title = QStringLiteral("Цокольный этаж");
    if (piece.contains(QStringLiteral("технический")))
        title = QStringLiteral("Технический этаж");
    return title;
}

PrintParameters ReadPrintParameters(const QString& datFile, const QString& floorSuffix,
                                    const QString& floorCaption)
{
    auto data = [&](const char* key) {
        return common::IniReadString(datFile, QStringLiteral("DATA"), QString::fromLatin1(key));
    };
    const QString layer = QStringLiteral("LAYER_") + floorSuffix;
    PrintParameters p;
    // The date, Litera and Kvartira have fallbacks. Litera and Kvartira come from the floor's own
    // section, the other stored values from DATA.
    p.DateInv = common::IniReadString(datFile, QStringLiteral("DATA"), QStringLiteral("DateInv"),
                                      common::TodayText());
    p.Litera = common::IniReadString(datFile, layer, QStringLiteral("Litera"), QStringLiteral("А"));
    p.Kvartira =
        common::IniReadString(datFile, layer, QStringLiteral("Kvartira"), QStringLiteral("1"));
    p.Address = AssembleAddress(data("Oblast"), data("Raion"), data("Gorod"), data("RaionGoroda"),
                                data("Ulica"), data("Dom"), data("Stroenie"), data("InoyAdres"));
    p.Podgotovil = data("Podgotovil");
    p.Proveril = data("Proveril");
    p.Rukovoditel = data("Rukovoditel");
    p.ProektOrgan = data("ProektOrgan");
    p.FloorTitle = PrintFloorTitle(floorCaption);
    return p;
}

bool RefreshParameters(engine::LayoutDocument& layout, PrintParameters& p, bool full)
{
    engine::LytElements& elements = layout.Elements();
    p.ScaleText.clear();
    // Elements are counted from 1. The first map element decides the scale: 0.005 gives 1 / 0.005
    // = 200, shown as 1:200.
    for (int i = 1; i <= elements.Count(); ++i) {
        if (const auto* map = dynamic_cast<const engine::LytMap*>(elements.Item(i))) {
            // A scale that is not positive would divide by zero: no scale then.
            if (map->Scale() > 0)
                p.ScaleText = common::FormatFloat(QStringLiteral("0"), 1.0 / map->Scale());
            break;
        }
    }
    const QString scale = QStringLiteral("1:") + p.ScaleText;
    const auto placeholders = PlaceholderValues(p);
    bool replaced = false;
    for (int i = 1; i <= elements.Count(); ++i) {
        auto* text = dynamic_cast<engine::LytText*>(elements.Item(i));
        if (!text)
            continue;
        // The pointer comparison singles out the scale mark, which is shown with the "1:" prefix
        // while p.ScaleText holds just the number.
        if (const QString* value = ParameterValue(p, text->Name()))
            text->SetText(value == &p.ScaleText ? scale : *value);
        if (text->Text().isEmpty())
            text->SetText(QStringLiteral("  "));
        if (!full)
            continue;
        QString t = text->Text();
        // Words are replaced one after another in the same string, so a value that itself contains
        // a later word has that word replaced too.
        for (size_t w = 0; w < kPlaceholderWords.size(); ++w) {
            const QString word = Literal(kPlaceholderWords[w]);
            if (t.contains(word))
                t = common::ReplaceAll(t, word, *placeholders[w]);
        }
        // The comparison is with the text after the mark's value and the blanks were set, so
        // neither of these counts as a replacement.
        if (t != text->Text())
            replaced = true;
        text->SetText(t);
    }
    return replaced;
}

} // namespace output
