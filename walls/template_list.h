#pragma once

// The template lists of the side panel's pages (walls, stairs): one row per template or
// parameter with its picture and text, a value column that shows the parameter or "*" on the
// armed tool and on the active choices.

#include <QColor>
#include <QIcon>
#include <QString>
#include <QTreeWidget>

namespace project {
class Editor;
} // namespace project

namespace walls {

class TemplateList : public QTreeWidget {
    Q_OBJECT
public:
    // name: the object name the tool state finds the list by (ListViewWall, ListViewStairs).
    TemplateList(const QString& name, QWidget* parent = nullptr);

    void AddRow(const QIcon& icon, const QString& text, const QString& value = {});
    [[nodiscard]] int RowCount() const { return topLevelItemCount(); }
    [[nodiscard]] QString Text(int row) const;
    [[nodiscard]] QString Value(int row) const;
    void SetValue(int row, const QString& value);
    // Chooses a row as a double click does (tests, the keyboard).
    void Choose(int row);

Q_SIGNALS:
    // A double click or Enter on a row.
    void RowChosen(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The pictures of the template rows, drawn in 16 × 16.
enum class TemplateIcon {
    None,
    Wall,
    FourWalls,
    Thickness,
    DiffWall,
    RoundWall,
    RoundWallDiameter,
    Conventional,
    ConventionalHidden,
    Balcony,
    Kind,
    Material,
    ColumnSquare,
    ColumnRound,
    Size,
    WallEnd,
    // A command's row, which shows the command's own picture (project/action_pictures.h).
    Command,
    Flight,
    Platform,
    Turned,
    Truncated,
    Join,
};
// colour: the swatch of a material row.
[[nodiscard]] QIcon TemplateIconImage(TemplateIcon kind, const QColor& colour = QColor());

// Puts "*" into the value column of the row of the named list in the main window (the mark
// of the armed template; ResetTool clears it).
void MarkTemplateRow(project::Editor& editor, const char* list, int row);


// Places the widget into the named side page, or leaves it without a parent when there is
// none (it is then the caller's to keep).
void PlaceOnSidePage(project::Editor& editor, const char* page, QWidget* widget);

} // namespace walls
