#include "common/global_var.h"

namespace common {

TGlobalVar& GlobalVar()
{
    static TGlobalVar g{QString::fromUtf8(kProductName), QString::fromUtf8(kVersion),
                        QString::fromUtf8(kApplicationTitle), {}, {}, {}, {}};
    return g;
}

QString MainCaption()
{
    return GlobalVar().ProductName + QStringLiteral(" v") + GlobalVar().Version;
}

} // namespace common
