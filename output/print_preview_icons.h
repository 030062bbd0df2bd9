#pragma once

#include <QIcon>
#include <QString>

namespace output {

// The tool-bar picture of a preview command (drawn, so that no picture files are needed); a
// null icon for a command shown by its caption.
QIcon PreviewIcon(const QString& actionName);

} // namespace output
