#pragma once

#include "stylesync/mapinfo_style.h"
#include "stylesync/style_mapping.h"

#include <QImage>
#include <QListWidget>
#include <QMainWindow>
#include <QStringList>
#include <QStyledItemDelegate>

#include <array>
#include <memory>

class QLabel;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace engine {
class MapControl;
class Resources;
class Workspace;
} // namespace engine

namespace stylesync {

// Item data of a row: the kind ("0", "1", "2"), the engine StyleString, the MapXStyleString.
inline constexpr int kRowKindRole = Qt::UserRole;
inline constexpr int kRowQuonRole = Qt::UserRole + 1;
inline constexpr int kRowMapXRole = Qt::UserRole + 2;

// Every row holds a 300 × 30 sample area: the engine style on its left half, the MapInfo
// style on its right half.
inline constexpr int kSampleAreaWidth = 300;
inline constexpr int kSampleAreaHeight = 30;

// The list of one page; it keeps where the last mouse button went down.
class StyleListView : public QListWidget {
    Q_OBJECT
public:
    explicit StyleListView(int kind, QWidget* parent = nullptr);
    [[nodiscard]] int Kind() const { return kind_; }
    [[nodiscard]] int ClickX() const { return clickX_; }

Q_SIGNALS:
    void DoubleClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int kind_;
    int clickX_ = 0;
};

// Draws the rows of the three lists.
class StyleRowDelegate : public QStyledItemDelegate {
public:
    StyleRowDelegate(const engine::Resources* resources, QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const override;

    // The two samples of a row into the sample area at origin.
    void DrawSamples(QPainter& painter, QPoint origin, int kind, const QString& quonStyle,
                     const QString& mapxStyle) const;

private:
    const engine::Resources* resources_;
    // The bitmap each half of a sample is drawn on before it goes to the list.
    mutable QImage sampleBitmap_;
};

// The main window of the style synchronisation tool.
class FormMain : public QMainWindow {
    Q_OBJECT
public:
    explicit FormMain(QWidget* parent = nullptr);
    ~FormMain() override;

    // Creates the engine objects, reads the mapping file and loads the default libraries;
    // false (after the message) when the engine cannot be used.
    bool CreateEngines();
    void LoadDefaultLibraries();
    void FillListsFromMapping();

    void BNewClick();
    void BDelClick();
    void BStyleQuonClick();
    void BStyleMapinfoClick();
    void BSaveClick();
    void ListView1DblClick(StyleListView* list);

    // The symbol picker on a copy of style; true and the picked style on OK.
    bool PickMapXSymbol(MapInfoStyle& style);

    [[nodiscard]] QTabWidget* PageControl() const { return pageControl_; }
    [[nodiscard]] StyleListView* List(int kind) const { return lists_[kind]; }
    [[nodiscard]] StyleListView* ActiveList() const;
    [[nodiscard]] StyleLists Rows() const;
    [[nodiscard]] const QStringList& StyleMapLines() const { return styleMapLines_; }
    [[nodiscard]] const engine::Resources& Resources() const;
    [[nodiscard]] QString StyleMapFile() const;
    // True when the lists would write another file than the one loaded or saved last.
    [[nodiscard]] bool RowsChanged() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void AppendRow(StyleListView* list, const StyleRow& row);
    void BuildWindow();

    QString programDir_;
    std::unique_ptr<engine::Workspace> workspace_;
    std::unique_ptr<engine::MapControl> quonMap_;
    QStringList styleMapLines_;
    QStringList savedLines_;
    bool centred_ = false;

    QTabWidget* pageControl_ = nullptr;
    std::array<StyleListView*, kStyleKindCount> lists_{};
    std::array<QLabel*, kStyleKindCount> heads_{};
    StyleRowDelegate* delegate_ = nullptr;
    QToolButton* bNew_ = nullptr;
    QToolButton* bDel_ = nullptr;
    QToolButton* bStyleQuon_ = nullptr;
    QToolButton* bStyleMapinfo_ = nullptr;
    QPushButton* bSave_ = nullptr;
};

// The caption of the tool's window and of the application.
[[nodiscard]] QString ToolCaption();

// The fonts the tool's forms name, stood in for by installed ones.
void InstallFontSubstitutions();

} // namespace stylesync
