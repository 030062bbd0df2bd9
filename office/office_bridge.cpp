/*
 * Builds and searches the property lists of loads and stores, and carries failure messages as
 * exceptions.
 */
#include "office/office_bridge.h"

namespace office {

// toStdString encodes as UTF-8, which Message() decodes again, so non-ASCII text survives.
OfficeError::OfficeError(const QString& message) : std::runtime_error(message.toStdString()) {}

VariantData::~VariantData() = default;

PropertyValue MakePropertyValue(const QString& name, const QVariant& value)
{
    return PropertyValue{name, value};
}

QVariant PropertyOf(const PropertyList& properties, const QString& name)
{
    // With duplicate names the first entry wins.
    for (const PropertyValue& p : properties)
        if (p.Name == name)
            return p.Value;
    return {};
}

} // namespace office
