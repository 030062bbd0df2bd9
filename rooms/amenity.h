#pragma once

// The amenity record of a site-plan object (blago_99) and the material clipboard that carries
// its values from one object to others.

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

namespace rooms {

// The dataset of the amenity records and the floor whose objects own them.
inline constexpr const char* kAmenityDataset = "blago_99";
inline constexpr const char* kSiteObjects = "object_99";

// The fields the material copy carries, in the order of the copy: onerow (which records made
// here lack), the utilities, the walls and foundation, then field1 … field20.
[[nodiscard]] const QStringList& MaterialClipboardFields();

// The copied values, field by field. A field the copied record lacks is not carried.
using MaterialClipboard = std::vector<std::pair<QString, QString>>;

// Reads the clipboard from a record: read gives the field's text ("NULL" for a null) and
// whether the record has the field.
[[nodiscard]] MaterialClipboard
CopyMaterials(const std::function<bool(const QString& field, QString& text)>& read);

// The value pasted into a field: cut to the field's own width (0: no limit).
[[nodiscard]] QString PastedValue(const QString& value, int fieldWidth);

} // namespace rooms
