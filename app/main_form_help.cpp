// The help commands of the main window and the keyboard shortcut list.

#include "app/main_form.h"

#include "app/resource_paths.h"
#include "common/contacts.h"
#include "common/global_var.h"
#include "common/messages.h"
#include "common/shell_routines.h"
#include "common/small_dialogs.h"
#include "project/action_names.h"
#include "project/action_registry.h"

#include <QAction>
#include <QDir>
#include <QStyle>

namespace app {

// Returns the rows of the shortcut window in display order. The table is text only and binds no
// key, so a shortcut changed elsewhere must be changed here by hand as well.
QStringList HotkeyList()
{
    // A row that starts with spaces continues the key named above it, as Del and the right mouse
    // button do, so such rows must stay together. The empty entry parts the keyboard rows from the
    // mouse rows.
    static const char* const lines[] = {
        "F1 - линейка",
        "F2 - смена инструментов",
        "F3 - смена способа построения, поворота (при постр.)",
        "F4 - редактрировать вершины",
        "F5 - редактировать текст",
        "F10 - полупрозрачный режим (для подложки)",
        "F11 - черновой режим (для подложки)",
        "F12 - черновой режим (для стен)",
        "Ctrl+O - открыть проект",
        "Ctrl+I - информация про объект",
        "Ctrl+C - копировать",
        "Ctrl+V - вставить",
        "Del - удалить объект,",
        "     - удалить узел (при ред.вершин),",
        "     - удалить последний узел (при построении)",
        "Tab - смена направления текста или линии",
        "X(на рус. Ч) - создание объекта по параметрам (при постр.)",
        "Alt+Enter - редактировать стиль объекта",
        "Esc - отмена построения",
        "BaskSpace - расстояние по двум точкам",
        "Пробел - перейти на инструмент Выделение",
        "Insert - изменить геометрию стены визуально",
        "",
        "левая кн.мышки - выделение",
        "левая кн.мышки + Shift - выделение многих",
        "левая кн.мышки + Ctrl - выделение с частичным захватом объекта",
        "правая кн.мышки - завершение создания объекта",
        "     - убрать выделение объектов",
        "колесико мышки - масштабирование карты",
        "щелчок колесиком - точное перемещение объектов",
        "двойной щелчок лев.кн. - редактировать текст или метки",
        "двойной щелчок прав.кн. - переход на инструмент Ладошка",
    };
    QStringList list;
    for (const char* line : lines)
        list.append(QString::fromUtf8(line));
    return list;
}

// Registers the help commands in actions_, which must exist by then. The lambdas read settings and
// paths when the command runs, not when it is registered, so a folder or settings file changed in
// between is picked up.
void MainForm::CreateHelpActions()
{
    // SP_CustomBase stands for "no icon" here: it marks the start of Qt's custom range and is no
    // picture of its own, so entry.icon is left unset for it.
    const auto add = [this](ActionName name, const char* caption, QStyle::StandardPixmap icon,
                            std::function<void()> command) {
        project::ActionEntry entry{.name = name, .caption = QString::fromUtf8(caption)};
        if (icon != QStyle::SP_CustomBase)
            entry.icon = style()->standardIcon(icon);
        actions_->Add(entry, std::move(command));
    };
    add(ACT_ABOUT, "О программе", QStyle::SP_MessageBoxInformation,
        [] { common::ShowAboutBox(common::MainCaption()); });
    add(ACT_HOTKEY, "Сочетание клавиш", QStyle::SP_CustomBase, [] {
        // The rows are joined with a carriage return, so no row may contain one itself.
        common::ShowTextDialog(QString::fromUtf8("Сочетания клавиш программы"),
                               HotkeyList().join(QLatin1Char('\r')), false, true);
    });
    add(ACT_MANUAL, "Руководство", QStyle::SP_DialogHelpButton, [this] {
        // The manual is looked up at every call, through the same resource rule as other read-only
        // files.
        common::ShellOpen(this, ReadOnlyResource(QString::fromUtf8("quonkvzru, руководство.pdf")));
    });
    add(ACT_SETT_TEMPL_PATH, "Открыть папку с шаблонами", QStyle::SP_DirOpenIcon,
        [this] { common::ShellOpen(this, common::TemplatesFolder()); });
    // The maker's download pages, as the settings file gives them.
    add(ACT_UPDATE, "Обновить программу", QStyle::SP_CustomBase, [this] {
        // Differs from the Ukrainian download below only in the contact field it opens and in the
        // text that goes with it.
        common::OpenContactAddress(
            this, common::ReadContacts(common::GlobalVar().Settings.SettingsFile).UpdatePage,
            common::UpdatePageNotSetText());
    });
    add(ACT_INSTALL_UA, "Скачать украинскую версию", QStyle::SP_CustomBase, [this] {
        common::OpenContactAddress(
            this, common::ReadContacts(common::GlobalVar().Settings.SettingsFile).UkrainianPage,
            common::UkrainianPageNotSetText());
    });
    add(ACT_FILE_SINC_STYLE_QUONMAP_MAPINFO, "Синхронизация стилей Quonmap-Mapinfo",
        QStyle::SP_CustomBase, [] {
            // Started without waiting; a failure to start is not reported.
            common::RunProgram(
                QDir(common::GlobalVar().Settings.ProgramDir).filePath(QStringLiteral("morvane")),
                QString());
        });
}

} // namespace app
