#pragma once

// The address and inventory data of the surveyed object: section DATA of the project .dat and
// the dialog "Описание объекта недвижимости" that edits them.

#include <QDialog>
#include <QString>
#include <QStringList>

#include <array>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace project {

// The keys of section DATA in the order they are written.
inline constexpr int kHouseKeyCount = 18;
[[nodiscard]] const std::array<const char*, kHouseKeyCount>& HouseKeys();
// The keys remembered in settings.dat INTERFACE as defaults for the next project.
[[nodiscard]] const QStringList& RememberedHouseKeys();
// The object types of InvType, by list position.
[[nodiscard]] const QStringList& InvTypeList();

// The values of the dialog, by key; InoyAdres with "\n" line breaks, InvType as the position
// (-1 for none).
struct HouseProp {
    std::array<QString, kHouseKeyCount> values{};
    int invType = 0;

    [[nodiscard]] QString Value(const char* key) const;
    void SetValue(const char* key, const QString& value);
};

// The dialog's start: the remembered defaults of settings.dat, today's date, type 0; then the
// DATA section of datPath when the file has one (missing keys empty, DateInv today when
// empty, InvType -1 when not an integer, "\n" in InoyAdres as line breaks).
[[nodiscard]] HouseProp LoadHousePropValues(const QString& datPath, const QString& settingsFile);
// Writes all eighteen keys in order: InoyAdres with "\n" for its line breaks, ProjectPath
// without trailing separators, InvType as a number. False when the file cannot be written.
bool SaveHousePropValues(const QString& datPath, const HouseProp& prop);
// Writes each non-empty remembered value to INTERFACE.
void RememberHouseDefaults(const QString& settingsFile, const HouseProp& prop);

class TFormHouseProp : public QDialog {
    Q_OBJECT
public:
    TFormHouseProp(const QString& settingsFile, QWidget* parent = nullptr);
    ~TFormHouseProp() override;

    // Fills the controls from a data file and keeps it for saving.
    void LoadHouseProp(const QString& datPath);
    [[nodiscard]] HouseProp Values() const;
    // "Применить": saves and closes with OK; a file that cannot be written is reported and the
    // dialog stays.
    bool BApplyClick();
    // "...": the folder chooser at the current project folder.
    void BProjectPathClick();

    [[nodiscard]] QWidget* Control(const char* key) const;
    [[nodiscard]] QComboBox* EInvType() const { return invType_; }
    [[nodiscard]] QPlainTextEdit* EInoyAdres() const { return inoyAdres_; }
    [[nodiscard]] QPushButton* BApply() const { return apply_; }

private:
    void SetValues(const HouseProp& prop);

    QString settingsFile_;
    QString datPath_;
    std::array<QLineEdit*, kHouseKeyCount> edits_{};
    QPlainTextEdit* inoyAdres_ = nullptr;
    QComboBox* invType_ = nullptr;
    QPushButton* apply_ = nullptr;
};

} // namespace project
