#pragma once

#include "project/action_names.h"

#include <QIcon>

namespace output {

// The tool-bar picture of a preview command (drawn, so that no picture files are needed); a
// null icon for a command shown by its caption.
QIcon PreviewIcon(project::ActionName action);

} // namespace output
