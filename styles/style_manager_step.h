#pragma once

// The edit step of the style controller, shared by its source files.

#include "engine/dataset.h"
#include "engine/datasource.h"
#include "engine/edit_history.h"
#include "project/editor.h"
#include "project/services.h"
#include "styles/style_manager.h"

#include <optional>

namespace styles {

// One modify or add step of a style change. The main map's history takes the writes when
// they go to its datasource (the project); writes elsewhere (an underlay) still go in one
// transaction. Leaving the scope without End rolls everything back.
class StyleManager::Step {
public:
    Step(StyleManager& manager, const engine::Dataset& dataset) : manager_(manager)
    {
        const engine::DataSourcePtr target = dataset.DataSource();
        engine::EditHistory* history = manager.History();
        if (history && target && history->DataSource() == target) {
            guard_.emplace(*history, engine::kStepPlain);
            if (!guard_->Ok())
                guard_.reset();
        }
        if (!guard_ && target)
            transaction_.emplace(*target);
    }

    bool End()
    {
        bool ok = true;
        if (guard_)
            ok = guard_->End();
        else if (transaction_)
            ok = transaction_->Commit();
        manager_.editor_.services().Project().UpdateUndoRedoActions();
        return ok;
    }

private:
    StyleManager& manager_;
    std::optional<engine::BatchGuard> guard_;
    std::optional<engine::WriteTransaction> transaction_;
};

} // namespace styles
