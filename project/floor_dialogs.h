#pragma once

// The two floor dialogs: "Добавить этаж" for one new ordinary floor, and "Управление слоями",
// the grid of every ordinary floor where descriptions and order are changed.

#include "project/main_state.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <vector>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace project {

class TFormFloorAdd : public QDialog {
    Q_OBJECT
public:
    explicit TFormFloorAdd(QWidget* parent = nullptr);

    // 0 "Этаж", 1 … 6 the floor kind words.
    [[nodiscard]] int Kind() const;
    void SetKind(int kind);
    // Etazh for AddFloor: the typed floor for kind 0, the kind word otherwise.
    [[nodiscard]] QString Etazh() const;

    // "ОК": the checks in order; the first failure gets a warning balloon at its edit and the
    // dialog stays. The failure text, empty when the dialog closed with OK.
    QString BOkClick();

    [[nodiscard]] QLineEdit* ELitera() const { return litera_; }
    [[nodiscard]] QLineEdit* EEtazhei() const { return etazhei_; }
    [[nodiscard]] QLineEdit* EPostroen() const { return postroen_; }
    [[nodiscard]] QLineEdit* EEtazh() const { return etazh_; }
    [[nodiscard]] QLineEdit* EKvartira() const { return kvartira_; }
    [[nodiscard]] QLabel* LabelEtazh() const { return etazhLabel_; }

protected:
    // Every showing starts at the kind, so that the dialog reads the same each time.
    void showEvent(QShowEvent* event) override;

private:
    void KindChanged();

    QButtonGroup* kinds_;
    QLineEdit* litera_;
    QLineEdit* etazhei_;
    QLineEdit* postroen_;
    QLineEdit* etazh_;
    QLineEdit* kvartira_;
    QLabel* etazhLabel_;
};

// The floor grid's columns.
enum FloorGridColumn : int {
    kColNumber = 0,
    kColLitera,
    kColEtazhei,
    kColPostroen,
    kColEtazh,
    kColKvartira,
    kColTip,
    kColBuildName,
    kColComment,
    kColScale,
    kColColor,
    kColIndex,
    kFloorGridColumns
};

// Two rows with the same letter, floor and flat: the index of the later one; -1 when none.
[[nodiscard]] int FindDuplicateFloorRow(const std::vector<FLOORREC>& rows);
// The floor list after the grid was saved: the special floors of the old list with only Etazh,
// ScaleFix and IndexSloya, in the order 99, 98, 97, then the grid rows in order.
[[nodiscard]] std::vector<FLOORREC> RebuildFloorList(const std::vector<FLOORREC>& old,
                                                     const std::vector<FLOORREC>& rows);

class TFormFloorOption : public QDialog {
    Q_OBJECT
public:
    explicit TFormFloorOption(QWidget* parent = nullptr);

    // One row per ordinary floor in list order.
    void LoadFloors(const std::vector<FLOORREC>& floors);
    [[nodiscard]] std::vector<FLOORREC> Rows() const;

    void MoveUp();
    void MoveDown();
    // "Сохранить": refuses duplicates (the later row selected and named), else closes with OK.
    bool BSaveClick();

    [[nodiscard]] QTableWidget* StringGridFloors() const { return grid_; }

private:
    void SwapRows(int a, int b);

    QTableWidget* grid_;
};

} // namespace project
