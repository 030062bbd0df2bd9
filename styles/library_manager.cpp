/*
 * Shows a symbol, line or fill library as a table and lets the user remove entries or add them
 * from another library file. Both commands follow one path: check that the file can be changed,
 * ask the user, obtain the path to change, let the engine edit the file, then reload it. The edit
 * is made in the file and not in the loaded resources, so Reload is what brings the resources, the
 * table and the owner of the hooks up to date. The library number given to the constructor selects
 * the kind throughout.
 */
#include "styles/library_manager.h"

#include "common/file_dialogs.h"
#include "common/form_font.h"
#include "common/messages.h"
#include "common/program_paths.h"
#include "engine/engine_error.h"
#include "engine/library_file.h"
#include "engine/resource_library.h"
#include "styles/style_preview.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace styles {

namespace {

const QSize kSample(60, 30);

// Numbers other than 0 and 1 mean fills here, as in the other helpers, so they all agree on the
// same library.
engine::LibraryKind KindOf(int library)
{
    return library == 0   ? engine::LibraryKind::Symbols
           : library == 1 ? engine::LibraryKind::Lines
                          : engine::LibraryKind::Fills;
}

QString Quoted(const QString& text)
{
    return QLatin1Char('"') + QDir::toNativeSeparators(text) + QLatin1Char('"');
}

// Runs f on the symbol (0), line (1) or fill (2) library of r.
template <typename R, typename F> decltype(auto) WithLibrary(R& r, int library, F&& f)
{
    // The three libraries are reached through different accessors, so f is a generic lambda that
    // is compiled for each. Every branch must return the same type, as the return type is deduced
    // from all of them.
    switch (library) {
    case 0:
        return f(r.SymbolLibrary());
    case 1:
        return f(r.LineLibrary());
    default:
        return f(r.FillLibrary());
    }
}

// The library's own entries, in file order.
std::vector<int> LibraryCodes(const engine::Resources& r, int library)
{
    return WithLibrary(r, library, [](const auto& entries) {
        std::vector<int> codes;
        // Positions run from 1 to Count, while the codes found there need not be consecutive.
        for (int i = 1; i <= entries.Count(); ++i)
            codes.push_back(entries.CodeAt(i));
        return codes;
    });
}

// The styles built into the engine, listed before the library's entries.
int LastBuiltinCode(int library)
{
    // Symbols have no built-in codes, and -1 expresses that without a special case: a loop from 0
    // up to it runs zero times, and every code from 0 on counts as the library's own.
    return library == 0   ? -1
           : library == 1 ? static_cast<int>(engine::kLastBuiltinLineStyle)
                          : static_cast<int>(engine::kLastBuiltinFillStyle);
}

QString EntryName(const engine::Resources& r, int library, int code)
{
    return WithLibrary(r, library, [code](const auto& entries) { return entries.Name(code); });
}

// A folder that exists and is writable, or can be made below the nearest one that is.
bool CanCreate(const QString& folder)
{
    QFileInfo info(folder);
    // Climbs to the nearest existing ancestor: if only /a exists, /a/b/c is judged by /a. At the
    // root the parent equals the path itself, which ends the climb if even the root is missing.
    while (!info.exists()) {
        const QString parent = info.absolutePath();
        if (parent == info.absoluteFilePath())
            return false;
        info = QFileInfo(parent);
    }
    // The ancestor found may be a plain file, below which no folder can be made.
    return info.isDir() && info.isWritable();
}

QString LibraryFile(const engine::Resources& r, int library)
{
    return WithLibrary(r, library, [](const auto& entries) { return entries.FilePath(); });
}

bool LoadLibrary(engine::Resources& r, int library, const QString& path)
{
    return WithLibrary(r, library,
                       [&path](auto& entries) { return entries.LoadFromFile(path, true); });
}

// One row of a list of entries: code, sample, name.
void PutRow(QTableWidget* table, int row, int code, const QString& name, int library,
            const engine::Resources* resources)
{
    const PreviewKind kind = library == 0   ? PreviewKind::Symbol
                             : library == 1 ? PreviewKind::Line
                                            : PreviewKind::Region;
    const engine::Style style = library == 0   ? SymbolSampleStyle(code)
                                : library == 1 ? LineSampleStyle(code)
                                               : FillSampleStyle(code);
    auto* codeItem = new QTableWidgetItem(QString::number(code));
    // The code is kept as a number too, because the selection handler and RemoveSelected read it
    // from this role and not from the text.
    codeItem->setData(Qt::UserRole, code);
    table->setItem(row, 0, codeItem);
    auto* preview = new QTableWidgetItem;
    // The sample is rendered once into an icon, so a changed library shows only after the rows are
    // built again.
    preview->setIcon(QIcon(QPixmap::fromImage(StylePreviewImage(style, kind, kSample, resources))));
    table->setItem(row, 1, preview);
    table->setItem(row, 2, new QTableWidgetItem(name));
    table->setRowHeight(row, kSample.height() + 4);
}

// Sets up the columns that PutRow fills, for both the manager and the choice dialog. The table has
// no parent until it is added to a layout.
QTableWidget* EntryTable(const QString& name)
{
    auto* table = new QTableWidget;
    table->setObjectName(name);
    table->setColumnCount(3);
    table->setHorizontalHeaderLabels(
        {QString::fromUtf8("Код"), QString::fromUtf8("Образец"), QString::fromUtf8("Название")});
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->setIconSize(kSample);
    table->setColumnWidth(1, kSample.width() + 12);
    return table;
}

} // namespace

// The window title for a library number, with fills for anything but 0 and 1.
QString LibraryManagerCaption(int library)
{
    switch (library) {
    case 0:
        return QString::fromUtf8("Редактор библиотеки символов");
    case 1:
        return QString::fromUtf8("Редактор библиотеки линий");
    default:
        return QString::fromUtf8("Редактор библиотеки заливки");
    }
}

// The resources are borrowed and may be null; then only the built-in styles are listed, and both
// commands return without doing anything.
TFormLibraryManager::TFormLibraryManager(int library, engine::Resources* resources, Hooks hooks,
                                         QWidget* parent)
    : QDialog(parent), library_(library), resources_(resources), hooks_(std::move(hooks))
{
    setObjectName(QStringLiteral("FormLibraryManager"));
    setWindowTitle(LibraryManagerCaption(library));
    common::EnlargeFontIfBig(this);
    resize(480, 560);
    auto* layout = new QVBoxLayout(this);
    table_ = EntryTable(QStringLiteral("LibraryEntries"));
    layout->addWidget(table_);
    info_ = new QLabel;
    layout->addWidget(info_);
    auto* buttons = new QHBoxLayout;
    remove_ = new QPushButton(QString::fromUtf8("Удалить запись"));
    remove_->setObjectName(QStringLiteral("BLibraryRemove"));
    add_ = new QPushButton(QString::fromUtf8("Добавить из файла..."));
    add_->setObjectName(QStringLiteral("BLibraryAdd"));
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close);
    close->button(QDialogButtonBox::Close)->setText(QString::fromUtf8("Закрыть"));
    buttons->addWidget(remove_);
    buttons->addWidget(add_);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(remove_, &QPushButton::clicked, this, &TFormLibraryManager::RemoveSelected);
    connect(add_, &QPushButton::clicked, this, &TFormLibraryManager::AddFromFile);
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Removal is offered only for codes above the last built-in one. Without a current row the
    // item is null and the button is off.
    connect(table_, &QTableWidget::itemSelectionChanged, this, [this] {
        const int row = table_->currentRow();
        const QTableWidgetItem* item = row >= 0 ? table_->item(row, 0) : nullptr;
        remove_->setEnabled(item && item->data(Qt::UserRole).toInt() > LastBuiltinCode(library_));
    });
    // Comes last because it uses the table, the label and the remove button created above.
    FillTable();
}

void TFormLibraryManager::FillTable()
{
    std::vector<int> codes;
    // Built-in codes run without gaps from 0 to the last one, which is included.
    for (int c = 0; c <= LastBuiltinCode(library_); ++c)
        codes.push_back(c);
    if (resources_) {
        const std::vector<int> own = LibraryCodes(*resources_, library_);
        codes.insert(codes.end(), own.begin(), own.end());
    }
    table_->clearContents();
    table_->setRowCount(static_cast<int>(codes.size()));
    for (int row = 0; row < static_cast<int>(codes.size()); ++row) {
        const int code = codes[static_cast<std::size_t>(row)];
        PutRow(table_, row, code, resources_ ? EntryName(*resources_, library_, code) : QString(),
               library_, resources_);
    }
    count_ = static_cast<int>(codes.size());
    info_->setText(QString::fromUtf8("Записей: ") + QString::number(count_));
    // Refilling turns removal off; a later selection change turns it on again if the row allows
    // it.
    remove_->setEnabled(false);
}

// Tells whether the library can be changed at all, and shows the reason if not. An empty result
// means that the user has been told, so callers just return. Both commands call it before their
// questions, so nobody answers them in vain.
QString TFormLibraryManager::WritableFile() const
{
    const QString loaded = resources_ ? LibraryFile(*resources_, library_) : QString();
    if (loaded.isEmpty()) {
        common::ShowMessage(
            QString::fromUtf8("Библиотека не загружена из файла, изменить ее нельзя."));
        return {};
    }
    const QString path = common::ProgramFileToChange(loaded, false);
    // A file nobody may write is read-only whoever runs the program; the rename needs the
    // folder too. A copy still to be made needs a folder it can be made in.
    const QFileInfo file(path);
    constexpr auto kAnyWrite =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    // An existing file must pass three tests: writable for this user, at least one write bit set,
    // and a writable folder around it. A file that does not exist yet depends only on CanCreate.
    const bool writable = file.exists() ? file.isWritable() && (file.permissions() & kAnyWrite) &&
                                              QFileInfo(file.absolutePath()).isWritable()
                                        : CanCreate(file.absolutePath());
    if (!writable) {
        common::ShowMessage(QString::fromUtf8("Файл библиотеки ") + Quoted(path) +
                            QString::fromUtf8(" доступен только для чтения.\rИзменения не "
                                              "сохранены."));
        return {};
    }
    return path;
}

// Called only after the user has agreed, just before the engine writes. It uses the resources
// without a check, so callers must have made sure that they are not null.
QString TFormLibraryManager::FileToChange() const
{
    return common::ProgramFileToChange(LibraryFile(*resources_, library_), true);
}

// Takes over the file just written. Even when loading fails, the table is refilled and the hook
// called, so the display and the owner follow whatever the resources hold now.
void TFormLibraryManager::Reload(const QString& path)
{
    if (!LoadLibrary(*resources_, library_, path))
        common::ShowMessage(QString::fromUtf8("Не удалось загрузить библиотеку ") + Quoted(path) +
                            QStringLiteral(":\r") + engine::EngineError().Description());
    FillTable();
    // The hooks are optional, so each is tested before it is called.
    if (hooks_.LibraryChanged)
        hooks_.LibraryChanged();
}

void TFormLibraryManager::RemoveSelected()
{
    const int row = table_->currentRow();
    const QTableWidgetItem* item = row >= 0 ? table_->item(row, 0) : nullptr;
    if (!item || !resources_)
        return;
    const int code = item->data(Qt::UserRole).toInt();
    // The button is off for these codes, but the rule is checked here as well and does not depend
    // on the state of the button.
    if (code <= LastBuiltinCode(library_)) {
        common::ShowMessage(
            QString::fromUtf8("Стиль %1 встроен в программу, его нельзя удалить.").arg(code));
        return;
    }
    if (WritableFile().isEmpty())
        return;
    // Without the hook the code counts as unused, and the plain question is asked.
    const QStringList users = hooks_.CodeUsers ? hooks_.CodeUsers(code) : QStringList();
    QString question;
    if (users.isEmpty()) {
        // The name is put in last, so a "%1" inside it stays as it is and is not taken for a
        // placeholder.
        question = QString::fromUtf8("Удалить запись %1 \"%2\" из библиотеки?")
                       .arg(code)
                       .arg(EntryName(*resources_, library_, code));
    } else {
        // One user on the line, several as a list.
        const QString who = users.size() == 1
                                ? QString(QLatin1Char(' ') + users.front())
                                : QStringLiteral(":\r- ") + users.join(QStringLiteral(";\r- "));
        // For code 70 with users A and B the text reads "Код 70 используется:" followed by the
        // lines "- A;" and "- B.", while a single user A stays on the first line.
        question = QString::fromUtf8("Код %1 используется").arg(code) + who + QLatin1Char('.') +
                   QString::fromUtf8("\rБез записи библиотеки они будут показаны условным знаком "
                                     "пурпурного цвета.\rУдалить запись?");
    }
    // Any answer but Yes leaves the file as it is.
    if (common::AskConfirm(question, common::mbYes | common::mbNo) != common::mrYes)
        return;
    const QString path = FileToChange();
    // Only the file is edited here. On failure the method returns without reloading, so the
    // resources and the table keep their state.
    if (!engine::RemoveLibraryFileEntry(path, KindOf(library_), code)) {
        common::ShowMessage(QString::fromUtf8("Не удалось записать файл библиотеки ") +
                            Quoted(path) + QStringLiteral(":\r") +
                            engine::EngineError().Description());
        return;
    }
    Reload(path);
}

void TFormLibraryManager::AddFromFile()
{
    // Null resources are tested first, as WritableFile would report them as a library that is not
    // loaded.
    if (!resources_ || WritableFile().isEmpty())
        return;
    const QString filter = library_ == 0 ? QString::fromUtf8("Библиотеки символов (*.sym)")
                           : library_ == 1 ? QString::fromUtf8("Библиотеки линий (*.lsl)")
                                           : QString::fromUtf8("Библиотеки заливки (*.bru)");
    // The dialog starts in the folder of the loaded library.
    const QString source =
        common::AskOpenFileName(this, QString::fromUtf8("Добавить записи из библиотеки"), filter,
                                QFileInfo(LibraryFile(*resources_, library_)).absolutePath());
    if (source.isEmpty())
        return;
    // The source is loaded into resources of its own, so looking through it does not disturb the
    // library in use. They also supply the names and samples for the choice.
    engine::Resources other;
    if (!LoadLibrary(other, library_, source)) {
        common::ShowMessage(QString::fromUtf8("Файл ") + Quoted(source) +
                            QString::fromUtf8(" не является библиотекой того же вида.\r") +
                            engine::EngineError().Description());
        return;
    }
    // The hook, if set, replaces the dialog. An empty result covers both a cancelled choice and
    // one with nothing ticked.
    std::vector<int> chosen = hooks_.ChooseEntries ? hooks_.ChooseEntries(other, library_)
                                                   : ChooseLibraryEntries(other, library_, this);
    if (chosen.empty())
        return;
    // Codes the library has already: their entries are replaced only when the user says so.
    QStringList present;
    const std::vector<int> own = LibraryCodes(*resources_, library_);
    // If the library has codes 70 and 71 and the user chose 71 and 75, only 71 is named in the
    // question. Yes then passes on both, while No leaves just 75.
    for (int code : chosen)
        if (std::ranges::find(own, code) != own.end())
            present << QString::number(code);
    if (!present.isEmpty()) {
        const int answer = common::AskConfirm(
            QString::fromUtf8("В библиотеке уже есть записи с кодами: %1.\rЗаменить их записями "
                              "из файла?")
                .arg(present.join(QStringLiteral(", "))),
            common::mbYes | common::mbNo | common::mbCancel);
        // Cancel gives up the whole addition, whereas No only drops the codes already present.
        if (answer == common::mrCancel)
            return;
        if (answer == common::mrNo)
            std::erase_if(chosen,
                          [&](int code) { return present.contains(QString::number(code)); });
    }
    // After No, nothing may be left, and then the file is not touched.
    if (chosen.empty())
        return;
    const QString path = FileToChange();
    // The engine gets the source path and the codes, not the resources loaded above, which served
    // only for the choice.
    if (!engine::AddLibraryFileEntries(path, source, KindOf(library_), chosen)) {
        common::ShowMessage(QString::fromUtf8("Не удалось записать файл библиотеки ") +
                            Quoted(path) + QStringLiteral(":\r") +
                            engine::EngineError().Description());
        return;
    }
    Reload(path);
}

// Runs a modal dialog with the entries of source and returns the ticked codes in file order. The
// dialog lives on the stack and takes its widgets with it when the function returns.
std::vector<int> ChooseLibraryEntries(const engine::Resources& source, int library, QWidget* parent)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("FormLibraryChoose"));
    dialog.setWindowTitle(QString::fromUtf8("Добавить записи из библиотеки"));
    common::EnlargeFontIfBig(&dialog);
    dialog.resize(460, 480);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QString::fromUtf8("Отметьте записи, которые нужно добавить:")));
    QTableWidget* table = EntryTable(QStringLiteral("LibraryChooseEntries"));
    // Row i of the table shows codes[i], and the collection at the end relies on this. Sorting the
    // table would break the match.
    const std::vector<int> codes = LibraryCodes(source, library);
    table->setRowCount(static_cast<int>(codes.size()));
    for (int row = 0; row < static_cast<int>(codes.size()); ++row) {
        const int code = codes[static_cast<std::size_t>(row)];
        PutRow(table, row, code, EntryName(source, library, code), library, &source);
        // The tick box sits in the code cell and works although editing is off for the table,
        // because ticking needs no editor.
        table->item(row, 0)->setFlags(table->item(row, 0)->flags() | Qt::ItemIsUserCheckable);
        table->item(row, 0)->setCheckState(Qt::Unchecked);
    }
    layout->addWidget(table);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QString::fromUtf8("Добавить"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QString::fromUtf8("Отмена"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // A row clicked anywhere is ticked or unticked.
    QObject::connect(table, &QTableWidget::cellClicked, table, [table](int row, int column) {
        // The tick box in this column already reacts to the click itself, and toggling again here
        // would undo it.
        if (column == 0)
            return;
        QTableWidgetItem* item = table->item(row, 0);
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
    layout->addWidget(buttons);
    // Cancelling returns the same empty list as accepting with no row ticked.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    std::vector<int> chosen;
    for (int row = 0; row < table->rowCount(); ++row)
        if (table->item(row, 0)->checkState() == Qt::Checked)
            chosen.push_back(codes[static_cast<std::size_t>(row)]);
    return chosen;
}

} // namespace styles
