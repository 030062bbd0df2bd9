#pragma once

namespace styles {

// The current code of a point symbol whose code older projects used; any other code is
// returned as it is. No new code is itself an old one, so one pass is final.
int UpgradedSymbolCode(int code);
// True for a code that older codes are replaced by.
bool IsUpgradedSymbolCode(int code);

} // namespace styles

namespace engine {
class Dataset;
}

namespace styles {

// Gives every point record of the dataset that carries an old symbol code its current code
// and stores it, outside any edit-history step. Returns the number of records changed, or -1
// when the dataset cannot be read or written (engine error set).
int UpgradeSymbolCodesInDataset(engine::Dataset& dataset);

} // namespace styles
