#pragma once

// The edit step of the style controller, shared by its source files.

#include "engine/dataset.h"
#include "engine/datasource.h"
#include "engine/edit_history.h"
#include "project/editor.h"
#include "project/services.h"
#include "project/undo_step.h"
#include "styles/style_manager.h"

#include <optional>

namespace styles {

// One modify or add step of a style change, on the datasource of the changed dataset: a step of
// the main map's history when the writes go to the project, one transaction elsewhere (an
// underlay). Leaving the scope without End rolls everything back.
class StyleManager::Step {
public:
    Step(StyleManager& manager, const engine::Dataset& dataset) : manager_(manager)
    {
        if (const engine::DataSourcePtr target = dataset.DataSource())
            step_.emplace(*target, manager.History(), engine::kStepPlain);
    }

    bool End()
    {
        const bool ok = !step_ || step_->End();
        manager_.editor_.services().Project().UpdateUndoRedoActions();
        return ok;
    }

private:
    StyleManager& manager_;
    std::optional<project::UndoStep> step_;
};

} // namespace styles
