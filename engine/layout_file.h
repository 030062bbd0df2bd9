#pragma once

// The .lyt file of a print layout: an XML document of our own, described in
// engine/LAYOUT.md.

#include <QByteArray>
#include <QString>

namespace engine {

class LayoutDocument;

inline constexpr char kLayoutFormatName[] = "quonkvzru-layout";
inline constexpr int kLayoutFormatVersion = 1;

// The layout as .lyt text (UTF-8).
QByteArray WriteLayoutXml(const LayoutDocument& document);
// Replaces the page, the settings, the guide lines and the elements of document by those of
// the text; the selection is emptied. A text that is not a layout of a version this program
// reads changes nothing: false, and the reason in EngineError().
bool ReadLayoutXml(const QByteArray& xml, LayoutDocument& document);

// The same through a file; writing replaces the file only once the new one is complete.
bool SaveLayoutFile(const LayoutDocument& document, const QString& path);
bool LoadLayoutFile(const QString& path, LayoutDocument& document);

} // namespace engine
