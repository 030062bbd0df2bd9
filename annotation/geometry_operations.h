#pragma once

// The object operations of the main form: conversions and the analysis target, join and
// remove against it, union, group and ungroup, flip, rotate and scale, the floor turn,
// duplicate removal, bring to foreground, traversal direction, the fixing switch and the
// ruler, and the object clipboard.

#include "engine/geometry.h"
#include "engine/recordset.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace engine {
class DataSource;
class Dataset;
class MapControl;
class Selection;
} // namespace engine

namespace project {
class Editor;
} // namespace project

namespace annotation {

// One entry of the object clipboard: a record's geometry and its fields as "name=value" texts.
struct ClipEntry {
    engine::GeometryPtr geometry; // null for an entry that holds nothing (a copied label row)
    QStringList attributes;
    QStringList amenities; // the linked amenity record's fields, or empty
    bool isLabel = false;  // a label row of the object entry before it
};

struct ObjectClipboard {
    std::vector<ClipEntry> entries;
    QString sourceTable;
    double viewCenterX = 0.0;
    double viewCenterY = 0.0;
};

// The fields of the current record as "name=value", leaving out the engine's own fields and
// nulls.
[[nodiscard]] QStringList AttributeList(const engine::Recordset& rs);
// Writes the "name=value" texts into the pending record where it has such a field; a write
// the engine refuses is skipped.
void WriteAttributes(engine::Recordset& target, const QStringList& attributes);
// The row copier: every field of the source's current record into the target's pending record
// (opened with AddNew or Edit), a fresh id_ for it and, with withLinked, a copy of the
// amenity record linked to the source in blago_<floor>. False when no free id could be drawn
// (LastError says so): the caller must not store the record.
[[nodiscard]] bool CopyRecordFields(project::Editor& editor, engine::Recordset& source,
                                    engine::Recordset& target, bool withLinked);

class GeometryOperations : public QObject {
    Q_OBJECT
public:
    explicit GeometryOperations(project::Editor& editor);
    ~GeometryOperations() override;

    void CreateActions();
    void RegisterTools();

    // Analysis target and conversions.
    void ACT_ANALYSE_TARGETExecute();
    void ACT_ANALYSE_TOLINEExecute();
    void ACT_ANALYSE_TOREGIONExecute();
    void ACT_ANALYSE_JOINExecute();
    void ACT_ANALYSE_REMOVEExecute();
    // Union, group, ungroup.
    void ACT_GEOBUILD_UNIONExecute();
    void ACT_GEOBUILD_GROUPExecute();
    void ACT_GEOBUILD_UNGROUPExecute();
    // Flip, rotate, scale, the floor turn.
    void ACT_GEOBUILD_FLIPExecute();
    void ACT_GEOBUILD_ROTATEExecute();
    void ACT_GEOBUILD_SCALEExecute();
    void ACT_FLOOR_ROTATE180Execute();
    // Whole-floor clean-up and draw order.
    void ACT_GEOBUILD_DEL_DUBExecute();
    void ACT_GEOBUILD_OBJS_FOREGROUNDExecute();
    // Traversal direction.
    void ACT_GEOBUILD_DIRECTIONExecute();
    void ACT_GEOBUILD_DIRECT_INVERTExecute();
    void ACT_INVERT_COMMONExecute();
    // Drawing switches.
    void ACT_GEOBUILD_FIX_XYExecute();
    void ACT_BUILD_RULERExecute();
    // The one selected shape becomes a typical object.
    void ACT_GEOBUILD_OBJCONVERTExecute();
    // The wording of the one selected text.
    void ACT_TEXT_EDITExecute();
    // The clipboard.
    void ACT_OBJ_COPYExecute(bool fromHistory = false);
    void ACT_OBJ_PASTEExecute();
    void ACT_OBJ_PASTE_CENTERExecute();
    void ACT_OBJ_DELExecute();

    [[nodiscard]] qint64 AnalysisTargetId() const { return targetId_; }
    [[nodiscard]] const ObjectClipboard& Clipboard() const { return clipboard_; }
    [[nodiscard]] int DirectionMode() const { return directionMode_; }

private:
    // The floor's dataset prefix + FloorSuffix in the project datasource; null when missing.
    [[nodiscard]] std::shared_ptr<engine::Dataset> FloorDataset(const QString& prefix) const;
    [[nodiscard]] std::shared_ptr<engine::DataSource> Project() const;
    [[nodiscard]] QString FloorSuffix() const;
    [[nodiscard]] engine::MapControl* Map() const;
    // The selection lies on the floor's object_ dataset.
    [[nodiscard]] bool OnFloor(const engine::Selection& selection) const;
    // The map when its selection is not empty and lies on the floor's objects; otherwise null,
    // after refusing with the reason for the case (an empty reason refuses silently).
    [[nodiscard]] engine::MapControl* FloorSelectionMap(const QString& emptyReason,
                                                        const QString& offFloorReason);
    [[nodiscard]] int Segments() const;
    void Refuse(const QString& reason);
    void RefreshPanels();
    // Fixes the target (0 unfixes it). It belongs to that very dataset of that project: a new,
    // opened or closed project unfixes it.
    void SetTarget(qint64 id, const std::shared_ptr<engine::Dataset>& dataset);
    void Paste(bool atCentre);
    void RunJoinOrRemove(bool join);
    // What an edit makes of one record's geometry: left as it was, written back, or the end of
    // the run (the records edited before it stay edited).
    enum class GeometryEdit { Keep, Write, Stop };
    // Runs edit over the geometry of every record of rs that has one, in one undo step;
    // alsoWrite writes more of a record whose geometry is written (false: refused). False when
    // the step could not begin, or a write was refused: the step then went back, and said so.
    bool EditGeometries(engine::Recordset& rs,
                        const std::function<GeometryEdit(engine::GeometryPtr&)>& edit,
                        const std::function<bool(engine::Recordset&)>& alsoWrite = {});
    // Converts every selected record on the floor with convert, in one undo step.
    void ConvertSelection(bool toRecordsetFlag,
                          engine::GeometryPtr (*convert)(const engine::Geometry&, int));
    bool InvertParts(engine::Geometry& g) const;
    // The wording editor on the text's first part; false when cancelled. old and edited get
    // the wording before and after.
    bool EditText(engine::Geometry& text, QString& old, QString& edited);

    project::Editor& editor_;
    qint64 targetId_ = 0;
    std::weak_ptr<engine::Dataset> targetDataset_;
    QMetaObject::Connection targetWatch_;
    int directionMode_ = 0;
    int lastConvKind_ = -1;
    int lastConvItem_ = -1;
    bool flipMakeCopy_ = false;
    ObjectClipboard clipboard_;
};

} // namespace annotation
