#pragma once

#include <QString>

namespace common {

// The program-wide folders.
struct TSettings {
    QString ProgramDir;   // the program folder, no trailing "/"
    QString TemplatesDir; // Templ, where it is found: report templates and print layouts
    QString SettingsFile; // settings.dat: beside the program, or in the user's folder
    QString SessionDir;   // working folder of the open project; empty until one is opened
};

// The program-wide record filled by the main routine before any window exists.
struct TGlobalVar {
    QString ProductName;
    QString Version;
    TSettings Settings;
};

inline constexpr const char* kProductName = "QuonКВЗ (российская версия)®";
inline constexpr const char* kApplicationTitle = "QuonКВЗ (российская версия)";
inline constexpr const char* kVersion = "1.5.220300";
inline constexpr const char* kSettingsFileName = "settings.dat";
inline constexpr const char* kTemplatesFolderName = "Templ";

TGlobalVar& GlobalVar();

// Fills the folders of GlobalVar from the program folder (ProgramDir); SessionDir is cleared.
void InitGlobalVar();

// The folder the report and print templates are read from: TemplatesDir, or the program's
// Templ where it is found (ResolveProgramFolder) while that is not set.
[[nodiscard]] QString TemplatesFolder();
// The folder a template is made, saved, renamed or deleted in. For the program's own Templ
// that is its writable copy (the shipped folder copied in first), which then becomes
// TemplatesDir, so that the list and the reports show what was changed; any other folder is
// changed where it is.
[[nodiscard]] QString TemplatesFolderToChange();

// The main window caption: product name, " v" and the version.
[[nodiscard]] QString MainCaption();

// Text of the last failure of an operation that reports by its result; such operations empty it
// when they start.
QString& LastError();

} // namespace common
