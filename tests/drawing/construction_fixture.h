#pragma once

// The construction controller on the real main map of a project of floor 1, with the tool
// controller and the map view of the project frame, answering the length dialog and copying
// record fields as the label subsystem does.

#include "common/messages.h"
#include "drawing/construction_tools.h"
#include "engine/filter.h"
#include "styles/style_set.h"
#include "tests/project/tool_fixture.h"

#include <QDialog>

#include <optional>

namespace drawing::test {

class AnsweringWalls : public kvz::test::RecordingWallUpdates {
public:
    bool AskLength(const QString& prompt, bool positiveOnly, double& value) override
    {
        prompts << prompt;
        shown.push_back(value);
        EXPECT_TRUE(positiveOnly);
        if (!answer)
            return false;
        value = *answer;
        return true;
    }
    std::optional<double> answer;
    QStringList prompts;
    std::vector<double> shown;
};

// Copies the fields that are set, with a fresh id_, as the label subsystem's copier does.
class CopyingLabels : public kvz::test::RecordingLabels {
public:
    bool CopyRecordFields(engine::Recordset& source, engine::Recordset& destination,
                          bool withLinked) override
    {
        EXPECT_TRUE(withLinked);
        const engine::FieldInfos fields = source.GetFieldInfos();
        for (const engine::FieldInfo& f : fields.Data()) {
            if (f.IsSystem)
                continue;
            QString value = source.GetFieldValueText(f.Name);
            if (value == QLatin1String("NULL"))
                continue;
            if (f.Name == QLatin1String("id_"))
                value = QString::number(9000000 + ++copies);
            destination.SetFieldValue(f.Name, value);
        }
        // The engine refusing that copy: the pending record is gone, so it cannot be stored.
        if (refuseCopy != 0 && copies == refuseCopy)
            destination.CancelUpdate();
        return true;
    }
    int copies = 0;
    int refuseCopy = 0;
};

class ConstructionTest : public kvz::test::ToolTest {
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        styles::InitDefaultStyles(State().StyleSet);
        // The history of the floor's object layer, as the main window has it once a floor shows.
        Map().Layers().SetEditableLayer(QStringLiteral("object_1@kvz"));
        editor.services().Install(&answeringWalls);
        editor.services().Install(&copyingLabels);
        construction = std::make_unique<ConstructionTools>(editor);
        construction->CreateActions();
        editor.services().Install(static_cast<project::ConstructionServices*>(construction.get()));
        construction->RegisterTools();
        construction->DialogRunner = [this](QDialog& d) { return dialogAnswer(d); };
        common::SetMessageInterceptor([this](const common::MessageRequest& r) {
            messages << r.text;
            return messageAnswer;
        });
    }
    void TearDown() override
    {
        common::SetMessageInterceptor(nullptr);
        editor.services().Install(static_cast<project::ConstructionServices*>(nullptr));
        construction.reset();
        ToolTest::TearDown();
    }

    // The re-arm the 100 ms timer would do.
    void Rearm() { view.TimerTrackerClearTimer(); }
    engine::TrackingLayer& Tracking() { return Map().TrackingLayer(); }
    // The symbol codes on the tracking layer, in order.
    std::vector<int> MarkerCodes()
    {
        std::vector<int> codes;
        for (int i = 1; i <= Tracking().Count(); ++i) {
            const std::optional<engine::Style> s = Tracking().ItemStyle(i);
            const engine::Geometry* g = Tracking().Item(i);
            if (s && g && g->GeometryType() == engine::kGeoPoint)
                codes.push_back(s->SymbolCode);
        }
        return codes;
    }
    std::vector<engine::Point> Points(const char* dataset)
    {
        std::vector<engine::Point> pts;
        auto rs = editor.Dataset(QString::fromLatin1(dataset))->Query(QString());
        for (int k = 1; rs && k <= rs->RecordCount(); ++k) {
            rs->MoveTo(k);
            if (auto g = rs->GetGeometry(); g && g->GeometryType() == engine::kGeoPoint)
                pts.push_back(g->InnerPoint());
        }
        return pts;
    }
    void Undo() { ASSERT_TRUE(Map().EditHistory() && Map().EditHistory()->Undo()); }

    std::unique_ptr<ConstructionTools> construction;
    AnsweringWalls answeringWalls;
    CopyingLabels copyingLabels;
    std::function<int(QDialog&)> dialogAnswer = [](QDialog&) { return QDialog::Rejected; };
    QStringList messages;
    int messageAnswer = common::mrYes;
};

} // namespace drawing::test
