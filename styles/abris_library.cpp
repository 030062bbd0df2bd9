/*
 * Keeps the list of abris styles in an INI file and turns its entries into engine styles and back.
 * Each entry is stored as one value of four parts, so reading splits by the separator and writing
 * joins by it, while the keys are numbered afresh from the order of the list. The sorting,
 * searching and name checks work on entries already in memory and touch no file. The kind string
 * chooses which codec a style string goes through, in both directions.
 */
#include "styles/abris_library.h"

#include "common/ini_file.h"
#include "common/text_routines.h"
#include "styles/geometry_walk.h"
#include "styles/style_codec.h"

#include <QCollator>

#include <algorithm>

namespace styles {

namespace {

const QString kSection = QStringLiteral("STYLE");
const QString kSeparator = QStringLiteral("***");

QString ItemKey(int n)
{
    return QStringLiteral("item_") + QString::number(n);
}

} // namespace

std::vector<AbrisEntry> ReadAbrisLibrary(const QString& fileName)
{
    std::vector<AbrisEntry> entries;
    // Has no upper bound: the first empty value ends the list, so entries behind a gap in the
    // numbering are not reached.
    for (int n = 0;; ++n) {
        const QString value = common::IniReadString(fileName, kSection, ItemKey(n));
        if (value.isEmpty())
            break;
        AbrisEntry e;
        e.Name = common::TokenAt(value, kSeparator, QString(), 1);
        e.Kind = common::TokenAt(value, kSeparator, QString(), 2);
        e.Style = common::TokenAt(value, kSeparator, QString(), 3);
        e.Favourite = common::TokenAt(value, kSeparator, QString(), 4);
        entries.push_back(e);
    }
    return entries;
}

QString AbrisValue(const AbrisEntry& e)
{
    return e.Name + kSeparator + e.Kind + kSeparator + e.Style + kSeparator + e.Favourite;
}

bool WriteAbrisLibrary(const QString& fileName, const std::vector<AbrisEntry>& entries)
{
    QList<QPair<QString, QString>> values;
    for (std::size_t i = 0; i < entries.size(); ++i)
        values.append({ItemKey(static_cast<int>(i)), AbrisValue(entries[i])});
    // Erasing first drops keys left from a longer list. If five entries became three without it,
    // item_3 and item_4 would still be there and be read back.
    if (!common::IniEraseSection(fileName, kSection))
        return false;
    // An empty list is complete once the section is erased.
    return values.isEmpty() || common::IniWriteStrings(fileName, kSection, values);
}

void SortAbrisEntries(std::vector<AbrisEntry>& entries)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The collator compares names by locale rules, and the stable sort keeps equal names in place.
    std::stable_sort(entries.begin(), entries.end(), [&](const AbrisEntry& a, const AbrisEntry& b) {
        return collator.compare(a.Name, b.Name) < 0;
    });
}

QString AbrisNeedle(const QString& text)
{
    return text.trimmed().toLower();
}

int FindAbrisEntry(const std::vector<AbrisEntry>& entries, const QString& needle, int from)
{
    // An empty needle is contained in every name, so it is refused here instead of matching the
    // first entry.
    if (needle.isEmpty())
        return -1;
    // Only the names are lower-cased here, so the needle must have gone through AbrisNeedle. A
    // negative start counts as 0, and a start past the end finds nothing.
    for (int i = std::max(from, 0); i < static_cast<int>(entries.size()); ++i) {
        if (entries[static_cast<std::size_t>(i)].Name.toLower().contains(needle))
            return i;
    }
    return -1;
}

QString AbrisEntryProblem(const QString& name, int kindIndex)
{
    if (kindIndex < 0 || kindIndex > 2)
        return QString::fromUtf8("Тип стиля не указан.");
    if (name.isEmpty())
        return QString::fromUtf8("Имя стиля не указано.");
    // The separator of the file would cut such a name apart when it is read back.
    if (name.contains(kSeparator))
        return QString::fromUtf8("Имя стиля не может содержать \"***\".");
    return {};
}

// An entry of any other kind gives base back unchanged.
engine::Style AbrisEntryStyle(const AbrisEntry& entry, const engine::Style& base)
{
    engine::Style style = base;
    if (entry.Kind == QLatin1String("0"))
        StrToPointStyle(entry.Style, style);
    else if (entry.Kind == QLatin1String("1"))
        StrToLineStyle(entry.Style, style);
    else if (entry.Kind == QLatin1String("2"))
        StrToRegionStyle(entry.Style, style);
    return style;
}

std::optional<std::pair<QString, QString>> AbrisStyleOfGeometry(const engine::Geometry& geometry)
{
    const engine::Style* style = geometry.GetStyle();
    const int type = geometry.GeometryType();
    if (!style)
        return std::nullopt;
    if (IsPointType(type))
        return std::make_pair(QStringLiteral("0"), PointStyleToStr(style));
    if (IsLineType(type))
        return std::make_pair(QStringLiteral("1"), LineStyleToStr(style));
    if (IsRegionType(type))
        return std::make_pair(QStringLiteral("2"), RegionStyleToStr(style));
    return std::nullopt;
}

} // namespace styles
