/*
 * Reads the contact entries from one settings file and opens an address or explains that it is not
 * set. An empty string stands for "not set" throughout, from ReadContacts through MailToAddress to
 * OpenContactAddress.
 */
#include "common/contacts.h"

#include "common/global_var.h"
#include "common/ini_file.h"
#include "common/messages.h"
#include "common/program_paths.h"
#include "common/shell_routines.h"

namespace common {

TContacts ReadContacts(const QString& settingsFile)
{
    const QString section = QLatin1String(kContactsSection);
    // A settings file with the section is the bureau's word, an empty key included.
    QString file = settingsFile;
    // The choice is made once for the whole section, so values of the two files are never mixed.
    if (!IniSectionExists(file, section))
        file = ShippedProgramFile(QString::fromUtf8(kSettingsFileName));
    const auto read = [&](const char* key) {
        // An empty file name leaves every contact empty. Trimming makes a value of blanks alone
        // count as not set.
        return file.isEmpty() ? QString()
                              : IniReadString(file, section, QLatin1String(key)).trimmed();
    };
    TContacts c;
    c.SupportMail = read("SupportMail");
    c.Site = read("Site");
    c.UpdatePage = read("UpdatePage");
    c.UkrainianPage = read("UkrainianPage");
    c.Phone1 = read("Phone1");
    c.Phone2 = read("Phone2");
    c.Author = read("Author");
    return c;
}

void OpenContactAddress(QWidget* owner, const QString& address, const QString& notSetText)
{
    if (address.isEmpty()) {
        ShowInfo(notSetText);
        return;
    }
    ShellOpen(owner, address);
}

QString MailToAddress(const QString& mail)
{
    // A bare "mailto:" would pass the empty check in OpenContactAddress and be opened instead of
    // giving the notice.
    return mail.isEmpty() ? QString() : QStringLiteral("mailto:") + mail;
}

QString SupportMailNotSetText()
{
    return QString::fromUtf8(
        "Адрес электронной почты службы поддержки не указан в файле настроек.");
}

QString SiteNotSetText()
{
    return QString::fromUtf8("Адрес сайта разработчика не указан в файле настроек.");
}

QString UpdatePageNotSetText()
{
    return QString::fromUtf8("Адрес страницы обновления программы не указан в файле настроек.");
}

QString UkrainianPageNotSetText()
{
    return QString::fromUtf8(
        "Адрес страницы украинской версии программы не указан в файле настроек.");
}

} // namespace common
