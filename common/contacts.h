#pragma once

// The maker's addresses and numbers that the shell's commands open and show: section CONTACTS
// of settings.dat. The settings file that ships with the program holds them, so that a bureau
// can put its own.

#include <QString>

class QWidget;

namespace common {

inline constexpr const char* kContactsSection = "CONTACTS";

struct TContacts {
    QString SupportMail;   // the address "Написать нам письмо" writes to
    QString Site;          // the about window's "Сайт"
    QString UpdatePage;    // the download page of "Обновить программу"
    QString UkrainianPage; // the download page of "Скачать украинскую версию"
    QString Phone1;
    QString Phone2;
    QString Author; // the about window's author line
};

// The contacts of settingsFile; when it has no such section (a user's settings file older than
// the shipped one), those of the settings file that ships with the program.
[[nodiscard]] TContacts ReadContacts(const QString& settingsFile);

// Opens address with the desktop's handler (ShellOpen, which says so when nothing can open it);
// an address that is not set gets the information box notSetText instead.
void OpenContactAddress(QWidget* owner, const QString& address, const QString& notSetText);

// The "mailto:" address of an e-mail address; empty for an empty one.
[[nodiscard]] QString MailToAddress(const QString& mail);

// The texts of addresses the settings file does not give.
[[nodiscard]] QString SupportMailNotSetText();
[[nodiscard]] QString SiteNotSetText();
[[nodiscard]] QString UpdatePageNotSetText();
[[nodiscard]] QString UkrainianPageNotSetText();

} // namespace common
