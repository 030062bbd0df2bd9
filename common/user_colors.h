#pragma once

#include <QString>

namespace common {

// The custom colours of the colour dialogs, shared by the programs of the program folder:
// sixteen lines "ColorA=BBGGRR" … "ColorP=BBGGRR", the Windows colour value in hexadecimal.
inline constexpr char kUserColorsFile[] = "usercolors.dat";

// The colour dialog's custom colours in the file's form, and back; lines of another form are
// passed over.
[[nodiscard]] QString UserColorsText();
void ApplyUserColorsText(const QString& text);

// Reads the file into the colour dialog's custom colours; false when it cannot be read.
bool LoadUserColors(const QString& path);
// Writes the custom colours to the file (replaced by rename); false when that fails.
bool SaveUserColors(const QString& path);

} // namespace common
