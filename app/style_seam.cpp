/*
 * Offers colour conversion and library loading under signatures that stay the same in every build,
 * so callers need no conditional code. Each macro selects the real body or a stub, and the stubs
 * answer with nothing, an empty text or a null pointer.
 */
#include "app/style_seam.h"

#if KVZ_HAVE_STYLECORE
#include "styles/color_names.h"
#endif
#if KVZ_HAVE_RESOURCE_LIBRARY
#include "engine/resource_library.h"
#endif

#include <QDir>
#include <QFileInfo>

namespace app {

// Fixed at compile time; the macro must be defined as a number, 0 included, for this to compile.
bool HaveColorCodec()
{
    return KVZ_HAVE_STYLECORE != 0;
}

std::optional<engine::ColorRef> ColorFromSettingsText(const QString& text)
{
#if KVZ_HAVE_STYLECORE
    return styles::StringToColor(text);
#else
    Q_UNUSED(text);
    return std::nullopt;
#endif
}

QString ColorToSettingsText(engine::ColorRef color)
{
#if KVZ_HAVE_STYLECORE
    return styles::ColorToString(color);
#else
    Q_UNUSED(color);
    return {};
#endif
}

// Load results are not looked at: a non-null result may hold empty libraries, while null means
// only that the build has none.
std::shared_ptr<engine::Resources> LoadDefaultResources(const QString& folder)
{
#if KVZ_HAVE_RESOURCE_LIBRARY
    auto resources = std::make_shared<engine::Resources>();
    const QDir dir(folder);
    // Each library on its own: a missing file is skipped, a failing one leaves its library
    // empty.
    if (const QString f = dir.filePath(QString::fromLatin1(engine::kDefaultSymbolLibraryFile));
        QFileInfo::exists(f))
        resources->SymbolLibrary().LoadFromFile(f, true);
    if (const QString f = dir.filePath(QString::fromLatin1(engine::kDefaultLineLibraryFile));
        QFileInfo::exists(f))
        resources->LineLibrary().LoadFromFile(f, true);
    if (const QString f = dir.filePath(QString::fromLatin1(engine::kDefaultFillLibraryFile));
        QFileInfo::exists(f))
        resources->FillLibrary().LoadFromFile(f, true);
    return resources;
#else
    Q_UNUSED(folder);
    return nullptr;
#endif
}

} // namespace app
