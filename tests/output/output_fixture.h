/*
 * Tests run the output commands against OutputEditor, which answers from code what a user would
 * answer by hand. A test queues replies in answers and files before it starts a command; the
 * message and file interceptors take them from the front, so they must be queued in the order the
 * command will ask. What the command did is left in public lists and counters to be checked
 * afterwards. Interceptors, settings and services are set in the constructor and withdrawn in the
 * destructor, so two of these editors must not overlap. OgrFile reads a written vector file back,
 * and WriteMapInfoTable puts a ready-made table on disk.
 */
#pragma once

// The editor of the map view tests with what the output commands use besides: the floor
// chooser, a progress window that counts, the project services they call, answers for the
// message boxes and file dialogs, and the program and working folders in a temporary folder.

#include "tests/common/scoped_env.h"
#include "tests/engine/engine_fixture.h"
#include "tests/project/view_fixture.h"

#include "common/global_var.h"
#include "common/messages.h"
#include "common/program_paths.h"
#include "engine/ogr_bridge.h"
#include "output/export_file_dialog.h"
#include "output/output_manager.h"

#include <QComboBox>
#include <QFile>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <deque>
#include <memory>

namespace kvz::test {

class OutputProjectServices : public FloorProjectServices {
public:
    // Keeps a reference to the editor's pointer, not a copy of it, so a map that is set, replaced
    // or cleared later is what SetMapScale sees.
    explicit OutputProjectServices(engine::MapControl*& map) : map_(map) {}
    // The request is recorded even when there is no map. The view takes the reciprocal: a
    // denominator of 200 becomes a view scale of 0.005.
    void SetMapScale(double denominator) override
    {
        scales.push_back(denominator);
        if (map_)
            map_->SetViewScale(1.0 / denominator);
    }
    void ZoomToLayer(const QString& name) override { zoomed << name; }
    // Counts the calls that ask for a reset; a call with false leaves no trace.
    void UpdateUnderlayActions(bool reset) override { underlayUpdates += reset ? 1 : 0; }
    void StartCreateTool() override { ++armed; }
    std::vector<double> scales;
    QStringList zoomed;
    int underlayUpdates = 0;
    int armed = 0;

private:
    engine::MapControl*& map_;
};

class OutputEditor : public ViewEditor {
public:
    // dir and map come from the base class, so they exist by the time the members that use them
    // are initialised.
    OutputEditor()
        : programDir(common::kProgramDirVariable, QFile::encodeName(dir.path())),
          outputServices(map)
    {
        services().Install(&outputServices);
        combo = new QComboBox(&window);
        map->resize(800, 600);
        // A hidden map takes its size when it is first drawn.
        map->MapImage();
        common::GlobalVar().Settings.SessionDir = dir.path();
        // Every text is kept, but a reply is used up only by a confirmation or a question. With
        // the queue empty these get mrCancel, so a test that expects a command to go on has to
        // queue its answer; other kinds get mrOk.
        common::SetMessageInterceptor([this](const common::MessageRequest& r) {
            messages << r.text;
            if (r.kind == common::MessageKind::Confirmation ||
                r.kind == common::MessageKind::Question) {
                if (answers.empty())
                    return int(common::mrCancel);
                const int a = answers.front();
                answers.pop_front();
                return a;
            }
            return int(common::mrOk);
        });
        // The request is stored before the answer is chosen, so its contents can be checked either
        // way. With no file queued the dialog returns a default-built answer.
        output::SetExportFileInterceptor([this](const output::ExportFileRequest& r) {
            requests.push_back(r);
            output::ExportFileAnswer a;
            if (!files.empty()) {
                a = files.front();
                files.pop_front();
            }
            return a;
        });
    }
    ~OutputEditor() override
    {
        // The manager was built on this editor, so it goes first, while the services and
        // interceptors are still in place.
        manager.reset();
        output::SetExportFileInterceptor({});
        common::SetMessageInterceptor({});
        common::GlobalVar().Settings.SessionDir.clear();
        // outputServices is destroyed right after this body, before the base class, so the pointer
        // to it has to be withdrawn here.
        services().Install(static_cast<project::ProjectServices*>(nullptr));
    }

    // The output controller with its commands.
    output::OutputManager& Manager()
    {
        // Built on the first call, so a test can arrange the editor before the commands exist;
        // later calls return the same manager.
        if (!manager) {
            manager = std::make_unique<output::OutputManager>(*this);
            manager->CreateActions();
            manager->InstallServices();
        }
        return *manager;
    }

    QString Path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    void ChooseFile(const QString& path, int filter = 1) { files.push_back({path, filter}); }

    QComboBox* ComboFloor() override { return combo; }
    void ShowProgress(int maximum, const QString& caption) override
    {
        progressCaptions << caption;
        progressMaximum = maximum;
        progressShown = true;
    }
    bool StepProgress() override
    {
        // The step is counted before the test: with stopAfter at 3 the calls return true, true,
        // false. A negative value never stops, and 0 stops at the first step. ShowProgress does
        // not reset the count, so it runs on over several progress windows.
        ++steps;
        return stopAfter < 0 || steps < stopAfter;
    }
    void HideProgress() override { progressShown = false; }
    void RefreshWorkspaceViews() override { ++workspaceRefreshes; }

    ScopedEnv programDir;
    OutputProjectServices outputServices;
    QComboBox* combo = nullptr;
    std::unique_ptr<output::OutputManager> manager;
    QStringList messages;
    std::deque<int> answers;
    std::deque<output::ExportFileAnswer> files;
    std::vector<output::ExportFileRequest> requests;
    QStringList progressCaptions;
    int progressMaximum = 0;
    bool progressShown = false;
    int steps = 0;
    int stopAfter = -1;
    int workspaceRefreshes = 0; // the legend and the workspace manager
};

// A vector file opened with GDAL, features read in order.
struct OgrFile {
    explicit OgrFile(const QString& path)
    {
        // GDAL can open a file only with drivers that are registered, so this comes before the
        // open. If opening fails ds stays null and Features returns an empty list.
        engine::ogr::EnsureDrivers();
        ds = static_cast<GDALDataset*>(GDALOpenEx(QFile::encodeName(path).constData(),
                                                  GDAL_OF_VECTOR, nullptr, nullptr, nullptr));
    }
    ~OgrFile()
    {
        // Features refer to the definition of their layer, so they are destroyed before the
        // dataset that holds the layer is closed.
        for (OGRFeature* f : features)
            OGRFeature::DestroyFeature(f);
        if (ds)
            GDALClose(ds);
    }
    // A copy would destroy the features and close the dataset a second time.
    OgrFile(const OgrFile&) = delete;
    OgrFile& operator=(const OgrFile&) = delete;

    const std::vector<OGRFeature*>& Features()
    {
        // Reads the first layer once and keeps the features, which GetNextFeature hands over to
        // the caller to destroy. A layer without features is simply read again on the next call.
        if (features.empty() && ds && ds->GetLayerCount() > 0) {
            OGRLayer* layer = ds->GetLayer(0);
            layer->ResetReading();
            while (OGRFeature* f = layer->GetNextFeature())
                features.push_back(f);
        }
        return features;
    }
    QString Field(OGRFeature* f, int i) const { return QString::fromUtf8(f->GetFieldAsString(i)); }
    QString Style(OGRFeature* f) const
    {
        return QString::fromUtf8(f->GetStyleString() ? f->GetStyleString() : "");
    }

    GDALDataset* ds = nullptr;
    std::vector<OGRFeature*> features;
};

// A MapInfo table written by GDAL, as another program leaves it: one text column and a point
// per feature; its .dat is a dBase file.
inline void WriteMapInfoTable(const QString& tabPath, int features)
{
    engine::ogr::EnsureDrivers();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("MapInfo File");
    ASSERT_TRUE(driver);
    // Zero sizes and bands with an unknown type ask GDAL for a dataset that holds vectors only.
    GDALDataset* ds =
        driver->Create(QFile::encodeName(tabPath).constData(), 0, 0, 0, GDT_Unknown, nullptr);
    ASSERT_TRUE(ds) << tabPath.toStdString();
    OGRLayer* layer = ds->CreateLayer("old", nullptr, wkbPoint, nullptr);
    ASSERT_TRUE(layer);
    OGRFieldDefn name("name", OFTString);
    name.SetWidth(20);
    layer->CreateField(&name);
    for (int i = 0; i < features; ++i) {
        OGRFeature* f = OGRFeature::CreateFeature(layer->GetLayerDefn());
        f->SetField(0, "old");
        // Each point lies at its own index, so three features stand at (0, 0), (1, 1) and (2, 2).
        // SetGeometry copies the point, which may therefore be local.
        OGRPoint p(i, i);
        f->SetGeometry(&p);
        // EXPECT rather than ASSERT, since an early return would skip destroying the feature and
        // closing the dataset.
        EXPECT_EQ(layer->CreateFeature(f), OGRERR_NONE);
        OGRFeature::DestroyFeature(f);
    }
    // Closing writes out what is still buffered; the table is complete on disk only after this.
    GDALClose(ds);
}

} // namespace kvz::test
