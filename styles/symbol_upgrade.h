#pragma once

namespace styles {

// The current code of a point symbol whose code older projects used; any other code is
// returned as it is. No new code is itself an old one, so one pass is final.
int UpgradedSymbolCode(int code);

} // namespace styles
