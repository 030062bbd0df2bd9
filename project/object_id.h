#pragma once

#include "engine/datasource.h"

#include <QString>

#include <functional>

namespace project {

// True when some record of room_*, object_* (id_) or blago_99 (id_, objid) carries the id.
bool IsObjectIdUsed(engine::DataSource& kvz, const QString& id);

// A new 7-digit id_ that no record of the project carries: random digits drawn again until
// unused. draw replaces the digit source; empty string with LastError (NoFreeObjectIdText) only
// when no unused id turns up in many draws.
QString NewObjectId(engine::DataSource& kvz, const std::function<QString()>& draw = {});

// What a build that found no free id says: "Не найден свободный идентификатор объекта."
[[nodiscard]] QString NoFreeObjectIdText();

class Editor;
// NewObjectId for a record a command is about to write; without one the command is refused
// on the refusal panel, so that it never ends without a word, and the id is empty.
[[nodiscard]] QString NewObjectIdOrRefuse(Editor& editor, engine::DataSource& kvz);

// Replaces the digit source of every NewObjectId without a draw of its own while it lives, as
// a project whose ids are all taken would behave (tests).
class ScopedObjectIdDraw {
public:
    explicit ScopedObjectIdDraw(std::function<QString()> draw);
    ~ScopedObjectIdDraw();
    ScopedObjectIdDraw(const ScopedObjectIdDraw&) = delete;
    ScopedObjectIdDraw& operator=(const ScopedObjectIdDraw&) = delete;

private:
    std::function<QString()> previous_;
};

} // namespace project
