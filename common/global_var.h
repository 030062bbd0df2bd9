#pragma once

#include <QString>

namespace common {

// The program-wide folders.
struct TSettings {
    QString ProgramDir;   // the program folder, no trailing "/"
    QString TemplatesDir; // ProgramDir + "/Templ": report templates and print layouts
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

TGlobalVar& GlobalVar();

// Fills the folders of GlobalVar from the program folder (ProgramDir); SessionDir is cleared.
void InitGlobalVar();

// The main window caption: product name, " v" and the version.
[[nodiscard]] QString MainCaption();

// Text of the last failure of an operation that reports by its result; such operations empty it
// when they start.
QString& LastError();

} // namespace common
