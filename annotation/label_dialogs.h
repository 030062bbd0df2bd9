#pragma once

// The label dialogs: the template builder, the label editor and the labels of one object.

#include "engine/recordset.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class QTreeWidget;

namespace annotation {

class LabelTools;

// "Редактирование формулы": a template with field names chosen from a list.
class TFormQueryBuild : public QDialog {
public:
    explicit TFormQueryBuild(QWidget* parent = nullptr);

    // The memo's text without leading and trailing line breaks.
    [[nodiscard]] QString Template() const;
    // Closing the list on item index: "{" + name + "}" at the caret; item 0 does nothing.
    void ComboBoxColumnsCloseUp(int index);

    QPlainTextEdit* EBody = nullptr;
    QComboBox* ComboBoxColumns = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;

private:
    void EBodyChange();
};

class TFormLabelEdit : public QDialog {
public:
    TFormLabelEdit(LabelTools& tools, QWidget* parent = nullptr);

    void LoadLabel(const QString& kind, const QString& labelId);
    void BSaveClick();
    void BEditStyleUpClick(bool secondLine);
    void BEditStyleLineClick();
    // The template builder for the first or second line.
    void EditTemplate(bool secondLine);

    QLineEdit* ELabelName = nullptr;
    QLineEdit* EUp = nullptr;
    QLineEdit* EDown = nullptr;
    QPushButton* BEditUpperText = nullptr;
    QPushButton* BEditDownText = nullptr;
    QPushButton* BEditClearUp = nullptr;
    QPushButton* BEditClearDown = nullptr;
    QPushButton* BEditStyleUp = nullptr;
    QPushButton* BEditStyleDown = nullptr;
    QPushButton* BEditStyleLine = nullptr;
    QCheckBox* CheckBoxMiddle = nullptr;
    QFrame* Shape1 = nullptr;
    QFrame* Shape2 = nullptr;
    QToolButton* SBLine = nullptr;
    QToolButton* SBArrow = nullptr;
    QCheckBox* CheckBoxCenter = nullptr;
    QCheckBox* CheckBoxNear = nullptr;
    QRadioButton* RadioButtonDraw1 = nullptr;
    QRadioButton* RadioButtonDraw2 = nullptr;
    QRadioButton* RadioButtonDraw3 = nullptr;
    QPushButton* BSave = nullptr;
    QPushButton* BCancel = nullptr;

protected:
    // A double click on EUp or EDown opens its template builder.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LabelTools& tools_;
    QString LabelId;
    QStringList PlaceholderNames;
};

// "Метки объекта".
class TFormLabels : public QDialog {
public:
    TFormLabels(LabelTools& tools, QWidget* parent = nullptr);

    void LoadLabelList(engine::Recordset& record, const QString& datasetName, const QString& kind);
    void BAddLabelClick();
    void BEditLabelClick();
    void BDeleteLabelClick();
    void BDeleteAllLabelClick();
    // A row chosen (or none) in the list.
    void ListViewLabelsSelectItem();

    QTreeWidget* ListViewLabels = nullptr;
    QPushButton* BAddLabel = nullptr;
    QPushButton* BEditLabel = nullptr;
    QPushButton* BDeleteLabel = nullptr;
    QPushButton* BDeleteAllLabel = nullptr;
    QPushButton* BCancel = nullptr;

private:
    [[nodiscard]] QString SelectedLabelId() const;
    void SelectLabelled();
    void Fill();

    LabelTools& tools_;
    engine::RecordsetPtr LabelledRecord;
    QString LabelledDataset;
    QString LabelledKind;
};

} // namespace annotation
