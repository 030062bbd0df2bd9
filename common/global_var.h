#pragma once

#include <QString>

namespace common {

// The program-wide record filled by the main routine before any window exists.
struct TGlobalVar {
    QString ProductName;
    QString Version;
    QString ApplicationTitle;
    QString ProgramDir;
    QString TemplatesDir;
    QString SettingsFile;
    QString SessionDir;
};

TGlobalVar& GlobalVar();

inline constexpr const char* kProductName = "QuonКВЗ (российская версия)®";
inline constexpr const char* kApplicationTitle = "QuonКВЗ (российская версия)";
inline constexpr const char* kVersion = "1.5.220300";

// The main window caption: product name, " v" and the version.
QString MainCaption();

} // namespace common
