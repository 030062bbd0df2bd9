#pragma once

// A small project for the report fillers: a real datasource kvz in a temporary folder with
// the floors' datasets, the working .dat, the floor chooser's captions, and the wait window
// and questions recorded. Fake templates shaped like the real ones for the recording office.

#include "reports/report_environment.h"

#include "engine/workspace.h"
#include "office/fake_office.h"
#include "project/classifier_list.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <initializer_list>

#include <utility>
#include <vector>

namespace reports::test {

using Fields = std::vector<std::pair<QString, QString>>;

class ReportProject : public ReportEnvironment {
public:
    ReportProject();

    // A floor: its datasets, its LAYER_<n> section and its chooser caption (the special
    // floors first, as the chooser lists them).
    void AddFloor(int number, const QString& litera, const QString& etazh,
                  const QString& kvartira = QStringLiteral("1"));
    void SetCurrentFloor(int number) { current_ = QString::number(number); }
    void AddRoom(int floor, const Fields& fields);
    void AddObject(int floor, const Fields& fields);
    void AddAmenity(const Fields& fields);
    void SetData(const QString& key, const QString& value);
    void SetLayer(int floor, const QString& key, const QString& value);
    void DropDataset(const QString& name);

    // What the fillers did to the wait window and asked.
    QStringList Panels;
    int Steps = 0;
    int MessagePasses = 0;
    // "Стоп" is pressed at that pass of the message queue (1: the first); 0: never.
    int StopAtPass = 0;
    bool Stop = false;
    bool StopEnabled = false;
    bool GaugeShown = false;
    QStringList Questions;
    // The answers to the questions in turn; Answer once they are used up.
    QList<int> Answers;
    int Answer = common::mrNo;
    QString Template;

    QTemporaryDir Dir;
    engine::Workspace Workspace;
    engine::DataSourcePtr Kvz;
    QString Dat;
    QString Session;
    // The project file opened; none (a project never saved) unless a test sets one.
    QString ProjectFile;

    engine::DataSourcePtr ProjectSource() override { return Kvz; }
    QStringList FloorCaptions() override;
    QString FloorSuffix(const QString& caption) override;
    QString FloorLettersList() override;
    QString DatFilePath() override { return Dat; }
    QString SessionDir() override { return Session; }
    QString ProjectFilePath() override { return ProjectFile; }
    QString DictValue(const QString& value, const QString& dictName) override;
    project::TDinLetterRec BuildRoomOrder(engine::Recordset& rs) override;
    project::TDinLetterRec BuildLetterOrder(engine::Recordset& rs,
                                            const QString& orderText) override;
    void SetPanelInfo(const QString& text) override { Panels << text; }
    void ShowGauge(bool visible) override { GaugeShown = visible; }
    void SetGauge(int, int) override {}
    void StepGauge() override { ++Steps; }
    void EnableStop(bool enabled) override { StopEnabled = enabled; }
    void ProcessMessages() override;
    bool StopRequested() override { return Stop; }
    int AskQuestion(const QString& text, common::MsgButtons) override;
    QString ReportTemplate() override { return Template; }

private:
    void Add(const QString& dataset, const Fields& fields);

    struct Floor {
        QString Caption;
        QString Suffix;
        QString Litera;
    };
    std::vector<Floor> floors_;
    QString current_;
    project::ClassifierList classifiers_;
};

// A number format of a template: decimals of a column (1-based) of a sheet, in rows
// First..Last, or in the whole column when First is 0.
struct CellFormat {
    int Sheet;
    int Column;
    int Decimals;
    int First = 0;
    int Last = 0;
};
void SetFormats(office::FakeDocument& d, std::initializer_list<CellFormat> formats);
// The same decimals in the whole columns First..Last (1-based) of a sheet.
void SetColumnFormats(office::FakeDocument& d, int sheet, int first, int last, int decimals);

// Fake templates with the sheets, number formats and cell names of resources/Templ.
[[nodiscard]] office::FakeDocument FakeExplicationTemplate();
[[nodiscard]] office::FakeDocument FakeHousePassportTemplate();
[[nodiscard]] office::FakeDocument FakeFlatPassportTemplate();
[[nodiscard]] office::FakeDocument FakeCompositionTemplate();

} // namespace reports::test
