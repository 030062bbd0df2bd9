#pragma once

// Label rows (type_ "label" in object_<n>) as the edits of other subsystems must keep them: a
// label's placement (field9) holds its two ends as plain coordinates, so an edit that moves
// the label row moves them too, and a copied label needs an id of its own.

#include "engine/geometry_types.h"

#include <QString>

#include <functional>
#include <map>
#include <vector>

namespace engine {
class DataSource;
class Dataset;
class Recordset;
struct Affine;
} // namespace engine

namespace project {

// Where an edit takes a point of the plan.
using PointMove = std::function<engine::Point(const engine::Point&)>;
[[nodiscard]] PointMove MoveBy(const engine::Affine& move);

// Items 3 to 6 of a placement text are the label end and the object end of its leader. Moves
// the label end by labelEnd and the object end by objectEnd (an empty move leaves that end).
// False, and the text as it was, when the text holds no such four numbers.
bool MoveLabelPlacement(QString& placement, const PointMove& labelEnd, const PointMove& objectEnd);

[[nodiscard]] bool IsLabelRow(const engine::Recordset& rs);
// The positions 1…RecordCount of rs with the label rows after every other record, so that a
// label's object is copied before the label.
[[nodiscard]] std::vector<int> LabelRowsLast(engine::Recordset& rs);
// A label id (field2) no label row of `labels` carries yet; empty when none turns up.
[[nodiscard]] QString NewLabelId(engine::DataSource& kvz, engine::Dataset& labels);

// The label rows among the records that one edit moves or copies. A label row's label end
// moves as the row does; its object end moves as its object (the record whose id_ is the
// label's field1) when that record is part of the edit, and otherwise stays where the object
// still is. A copied label takes an id of its own, shared by its text and line rows, and
// belongs to the copy of its object made in the same round.
class LabelRowsFollow {
public:
    // Before any label row is written: the move one record of the edit gets.
    void NoteMove(const engine::Recordset& record, PointMove move);
    // The row pending in `row` (after Edit or AddNew, its fields written) when it is a label's
    // text row: its placement takes `own` at the label end, and the move of its object at the
    // object end. False only when the engine refused the field: a row that is no label's text,
    // or a placement without its ends, has nothing to move.
    [[nodiscard]] bool MovePlacement(engine::Recordset& row, const PointMove& own) const;

    // The id_ the copy of an object got.
    void NoteCopy(const QString& oldId, const QString& newId);
    // The pending copy of a label row: field1 names its object's copy when there is one,
    // field2 a fresh label id. Why it could not be relinked (the free-id refusal, or the
    // engine's text for a refused field); empty when done.
    [[nodiscard]] QString RelinkCopy(engine::Recordset& row, engine::DataSource& kvz,
                                     engine::Dataset& labels);

    // The next round of the edit (the next step of a clone): its moves and copies are its own.
    void Clear();

private:
    std::map<QString, PointMove> moves_;
    std::map<QString, QString> copies_;
    std::map<QString, QString> labelIds_;
};

} // namespace project
