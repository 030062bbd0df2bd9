#pragma once

// The manager of one library of the workspace (symbols, lines or fills): every code with its
// sample and name; an entry taken out of the library file the program loaded, and entries
// taken over from another library file of the same kind. The file is written whole by rename
// and the library loaded again from it, so that the program and its next start see the same.

#include <QDialog>
#include <QStringList>

#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

namespace engine {
class Resources;
}

namespace styles {

// The caption of a library's manager ("Редактор библиотеки символов" …).
[[nodiscard]] QString LibraryManagerCaption(int library);

class TFormLibraryManager : public QDialog {
    Q_OBJECT
public:
    // What the manager needs of the program.
    struct Hooks {
        // Who draws with the code (they would draw the fallback without its entry), one text
        // each ("объектами проекта: 3" …); empty when nobody does.
        std::function<QStringList(int code)> CodeUsers;
        // After the library changed: redraw with it.
        std::function<void()> LibraryChanged;
        // The entries of another file the user takes over (all of them by default, in a list
        // to tick otherwise); empty when cancelled.
        std::function<std::vector<int>(const engine::Resources& source, int library)> ChooseEntries;
    };

    // library: 0 symbols, 1 lines, 2 fills.
    TFormLibraryManager(int library, engine::Resources* resources, Hooks hooks = {},
                        QWidget* parent = nullptr);

    [[nodiscard]] int EntryCount() const { return count_; }
    [[nodiscard]] QTableWidget* Table() const { return table_; }
    [[nodiscard]] QPushButton* RemoveButton() const { return remove_; }
    [[nodiscard]] QPushButton* AddButton() const { return add_; }

    // "Удалить запись": the entry of the selected row, after the questions.
    void RemoveSelected();
    // "Добавить из файла...": a library file chosen, its entries chosen and taken over.
    void AddFromFile();

private:
    void FillTable();
    // The file a change goes to: the one the library was loaded from, or for the program's
    // own library the user's copy. Empty when it cannot be written (the user is told).
    [[nodiscard]] QString WritableFile() const;
    // That file, the user's copy made from the program's on the first change.
    [[nodiscard]] QString FileToChange() const;
    // Loads the library again from its file and redraws.
    void Reload(const QString& path);

    int library_;
    engine::Resources* resources_;
    Hooks hooks_;
    QTableWidget* table_ = nullptr;
    QLabel* info_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* add_ = nullptr;
    int count_ = 0;
};

// The list of a library file's entries to tick: code, sample and name. The ticked codes.
[[nodiscard]] std::vector<int> ChooseLibraryEntries(const engine::Resources& source, int library,
                                                    QWidget* parent);

} // namespace styles
