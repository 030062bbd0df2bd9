/*
 * Loads, edits and saves a fixed set of text values about a surveyed object, kept in one section
 * of an ini-style data file. The plain functions do the file work on a HouseProp, and the dialog
 * moves values between that struct and its controls: loading goes from file to struct to controls,
 * applying goes the other way. LoadHouseProp has to run before applying, since it sets the path
 * that is written. A few values also live in a settings file, which is read when the dialog is
 * built and written when it is destroyed.
 */
#include "project/house_prop.h"

#include "common/date_routines.h"
#include "common/file_routines.h"
#include "common/form_font.h"
#include "common/ini_file.h"
#include "common/messages.h"
#include "common/small_dialogs.h"
#include "common/text_routines.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>

namespace project {
namespace {

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// A key's position here is also its index in HouseProp::values and in the dialog's edits_, so
// "Dom" is 5 in all three. A new key needs kHouseKeyCount raised with it; a count larger than the
// list would leave null pointers at the end, which strcmp in IndexOf cannot take.
constexpr std::array<const char*, kHouseKeyCount> kKeys = {
    "Oblast",   "Raion",     "Gorod",       "RaionGoroda", "Ulica",    "Dom",
    "Stroenie", "InoyAdres", "ProektOrgan", "Podgotovil",  "Proveril", "Rukovoditel",
    "DateInv",  "InvNo",     "Fio",         "ProjectPath", "InvType",  "InvObjName"};

// Linear search by exact, case-sensitive text: "Dom" gives 5, "dom" gives -1. The result must be
// checked before it is used as an index unless the key is known to be in the table.
int IndexOf(const char* key)
{
    for (int i = 0; i < kHouseKeyCount; ++i)
        if (std::strcmp(kKeys[static_cast<std::size_t>(i)], key) == 0)
            return i;
    return -1;
}

const QString kData = QStringLiteral("DATA");
const QString kInterface = QStringLiteral("INTERFACE");
constexpr int kInoyAdresLimit = 1000;

struct FieldEntry {
    const char* key;
    const char* label;
};

} // namespace

const std::array<const char*, kHouseKeyCount>& HouseKeys()
{
    return kKeys;
}

const QStringList& RememberedHouseKeys()
{
    // Every entry must also stand in kKeys: the loops over this list go through Value and
    // SetValue, which pass over an unknown key without a sign.
    static const QStringList keys = {QStringLiteral("Oblast"),     QStringLiteral("Raion"),
                                     QStringLiteral("Gorod"),      QStringLiteral("ProektOrgan"),
                                     QStringLiteral("Podgotovil"), QStringLiteral("Proveril"),
                                     QStringLiteral("Rukovoditel")};
    return keys;
}

const QStringList& InvTypeList()
{
    // The position is what gets saved, so "Квартира" is stored as 4. Inserting or reordering
    // entries would change the meaning of files already written; new types belong at the end.
    static const QStringList types = {U("Жилой дом"),
                                      U("Нежилое строение"),
                                      U("Инженерное сооружение"),
                                      U("Незавершенное строительство"),
                                      U("Квартира"),
                                      U("Нежилое помещение")};
    return types;
}

QString HouseProp::Value(const char* key) const
{
    // An unknown key reads as an empty string, so a misspelt key looks the same as a value that
    // was not filled in.
    const int i = IndexOf(key);
    return i < 0 ? QString() : values[static_cast<std::size_t>(i)];
}

void HouseProp::SetValue(const char* key, const QString& value)
{
    const int i = IndexOf(key);
    if (i >= 0)
        values[static_cast<std::size_t>(i)] = value;
}

HouseProp LoadHousePropValues(const QString& datPath, const QString& settingsFile)
{
    HouseProp prop;
    // The temporary byte array lives until the whole SetValue call ends, which keeps the char
    // pointer valid inside it. Keeping that pointer in a variable for later use would leave it
    // dangling.
    for (const QString& key : RememberedHouseKeys())
        prop.SetValue(key.toLatin1().constData(),
                      common::IniReadString(settingsFile, kInterface, key));
    prop.SetValue("DateInv", common::TodayText());
    prop.invType = 0;
    // Without a file or its section the result is the remembered defaults, today's date and type
    // 0, as for a new project.
    if (!QFileInfo::exists(datPath) || !common::IniSectionExists(datPath, kData))
        return prop;
    // From here the file replaces every value, also with empty text. A remembered "Oblast"
    // therefore does not show through when the section lacks that key; only an empty date is
    // filled in again below.
    for (const char* key : kKeys) {
        const QString value = common::IniReadString(datPath, kData, QLatin1String(key));
        prop.SetValue(key, value);
    }
    // "\n" in the stored text is a line break.
    QString place = common::UnescapeNewlines(prop.Value("InoyAdres"));
    place.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    prop.SetValue("InoyAdres", place);
    if (prop.Value("DateInv").isEmpty())
        prop.SetValue("DateInv", common::TodayText());
    const QString type = prop.Value("InvType");
    // The text "3" gives 3, while an empty or non-numeric text gives -1. The upper bound is not
    // checked here but in SetValues, which knows the length of the list.
    prop.invType = common::IsIntegerText(type) ? type.toInt() : -1;
    return prop;
}

bool SaveHousePropValues(const QString& datPath, const HouseProp& prop)
{
    QList<QPair<QString, QString>> values;
    for (const char* key : kKeys) {
        QString value = prop.Value(key);
        if (std::strcmp(key, "InoyAdres") == 0) {
            // The pair has to be replaced before the single '\r', or one "\r\n" would become two
            // breaks. The last step turns each break into a backslash and an "n", because an ini
            // value has to stay on one line.
            value.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            value.replace(QLatin1Char('\r'), QLatin1Char('\n'));
            value.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        } else if (std::strcmp(key, "ProjectPath") == 0) {
            value = value.isEmpty() ? value : common::ExcludeTrailingBackslashes(value);
        } else if (std::strcmp(key, "InvType") == 0) {
            // The number comes from invType and not from the text stored under this key, which
            // Values() leaves empty.
            value = QString::number(prop.invType);
        }
        values.append({QLatin1String(key), value});
    }
    return common::IniWriteStrings(datPath, kData, values);
}

void RememberHouseDefaults(const QString& settingsFile, const HouseProp& prop)
{
    QList<QPair<QString, QString>> values;
    for (const QString& key : RememberedHouseKeys()) {
        const QString value = prop.Value(key.toLatin1().constData());
        // Skipping empty values keeps what was remembered earlier: clearing a field in one project
        // does not erase its default for the next.
        if (!value.isEmpty())
            values.append({key, value});
    }
    if (!values.isEmpty())
        common::IniWriteStrings(settingsFile, kInterface, values);
}

TFormHouseProp::TFormHouseProp(const QString& settingsFile, QWidget* parent)
    : QDialog(parent), settingsFile_(settingsFile)
{
    setObjectName(QStringLiteral("FormHouseProp"));
    setWindowTitle(U("Описание объекта недвижимости"));
    common::SetFormFont(this, QStringLiteral("Tahoma"), 8);

    auto* layout = new QVBoxLayout(this);
    // Builds one titled box with a row for each field. Ordinary keys get a line edit stored in
    // edits_ at the key's index; InoyAdres and InvType get their own members, so their places in
    // edits_ stay null and the loops in SetValues and Values skip them.
    const auto group = [&](const char* title, std::initializer_list<FieldEntry> fields) {
        auto* box = new QGroupBox(U(title));
        auto* form = new QFormLayout(box);
        for (const FieldEntry& f : fields) {
            const int i = IndexOf(f.key);
            QWidget* control = nullptr;
            if (std::strcmp(f.key, "InoyAdres") == 0) {
                inoyAdres_ = new QPlainTextEdit;
                inoyAdres_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
                inoyAdres_->setFixedHeight(60);
                connect(inoyAdres_, &QPlainTextEdit::textChanged, this, [this] {
                    // setPlainText emits textChanged again, so this handler runs nested once. A
                    // text of 1005 characters is cut to 1000, and the nested call then finds
                    // nothing over the limit and stops.
                    const QString text = inoyAdres_->toPlainText();
                    if (text.size() > kInoyAdresLimit)
                        inoyAdres_->setPlainText(text.left(kInoyAdresLimit));
                });
                control = inoyAdres_;
            } else if (std::strcmp(f.key, "InvType") == 0) {
                invType_ = new QComboBox;
                invType_->addItems(InvTypeList());
                control = invType_;
            } else {
                auto* edit = new QLineEdit;
                edits_[static_cast<std::size_t>(i)] = edit;
                control = edit;
            }
            control->setObjectName(QStringLiteral("E") + QLatin1String(f.key));
            if (std::strcmp(f.key, "ProjectPath") == 0) {
                auto* row = new QWidget;
                auto* h = new QHBoxLayout(row);
                h->setContentsMargins(0, 0, 0, 0);
                h->addWidget(control, 1);
                auto* dots = new QPushButton(QStringLiteral("..."));
                dots->setObjectName(QStringLiteral("BProjectPath"));
                dots->setFixedWidth(28);
                connect(dots, &QPushButton::clicked, this, &TFormHouseProp::BProjectPathClick);
                h->addWidget(dots);
                form->addRow(U(f.label), row);
            } else {
                form->addRow(U(f.label), control);
            }
            if (std::strcmp(f.key, "InvObjName") == 0) {
                auto* note = new QLabel(U("Для нежилых зданий и линейных (для титулки):"));
                QPalette pal = note->palette();
                pal.setColor(QPalette::WindowText, Qt::gray);
                note->setPalette(pal);
                // The field's row has already been appended, so inserting at the last index puts
                // the note above it: with four rows the note goes in at 3 and the field moves to
                // 4.
                form->insertRow(form->rowCount() - 1, QString(), note);
            }
        }
        layout->addWidget(box);
    };
    group("Адрес", {{"Oblast", "Субъект (область):"},
                    {"Raion", "Админ. округ (район):"},
                    {"Gorod", "Город (поселок):"},
                    {"RaionGoroda", "Район города:"},
                    {"Ulica", "Улица:"},
                    {"Dom", "Дом:"},
                    {"Stroenie", "Строение:"},
                    // The third letter is a Latin "c".
                    {"InoyAdres", "Меcтоположение: (иное)"}});
    group("Исполнение", {{"ProektOrgan", "Организация:"},
                         {"Podgotovil", "Подготовил:"},
                         {"Proveril", "Проверил:"},
                         {"Rukovoditel", "Руководитель:"},
                         {"DateInv", "Дата инвент.:"},
                         {"InvNo", "Инвент.№:"}});
    group("Заказчик", {{"Fio", "ФИО:"},
                       {"ProjectPath", "Папка проекта:"},
                       {"InvType", "Тип инвент.:"},
                       {"InvObjName", "Назв. объекта:"}});

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    apply_ = new QPushButton(U("Применить"));
    apply_->setObjectName(QStringLiteral("BApply"));
    apply_->setDefault(true);
    auto* cancel = new QPushButton(U("Отмена"));
    cancel->setObjectName(QStringLiteral("BCancel"));
    buttons->addWidget(apply_);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(apply_, &QPushButton::clicked, this, [this] { BApplyClick(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The remembered defaults.
    HouseProp defaults;
    for (const QString& key : RememberedHouseKeys())
        defaults.SetValue(key.toLatin1().constData(),
                          common::IniReadString(settingsFile_, kInterface, key));
    defaults.SetValue("DateInv", common::TodayText());
    // This must come after the group calls, because SetValues uses inoyAdres_ and invType_ without
    // a null check.
    SetValues(defaults);
    common::EnlargeFontIfBig(this);
    resize(460, sizeHint().height());
}

// Reading the controls is still possible here, since Qt deletes child widgets in the base class
// destructor, after this body has run.
TFormHouseProp::~TFormHouseProp()
{
    // After OK and Cancel alike.
    RememberHouseDefaults(settingsFile_, Values());
}

void TFormHouseProp::LoadHouseProp(const QString& datPath)
{
    datPath_ = datPath;
    SetValues(LoadHousePropValues(datPath, settingsFile_));
}

void TFormHouseProp::SetValues(const HouseProp& prop)
{
    for (int i = 0; i < kHouseKeyCount; ++i)
        if (QLineEdit* e = edits_[static_cast<std::size_t>(i)])
            e->setText(prop.values[static_cast<std::size_t>(i)]);
    inoyAdres_->setPlainText(prop.Value("InoyAdres"));
    // A position outside the list leaves the combo box without a selection: with six types, 7 is
    // shown as -1.
    invType_->setCurrentIndex(prop.invType >= 0 && prop.invType < invType_->count() ? prop.invType
                                                                                    : -1);
}

HouseProp TFormHouseProp::Values() const
{
    HouseProp prop;
    for (int i = 0; i < kHouseKeyCount; ++i)
        if (const QLineEdit* e = edits_[static_cast<std::size_t>(i)])
            prop.values[static_cast<std::size_t>(i)] = e->text();
    prop.SetValue("InoyAdres", inoyAdres_->toPlainText());
    prop.invType = invType_->currentIndex();
    return prop;
}

bool TFormHouseProp::BApplyClick()
{
    if (!SaveHousePropValues(datPath_, Values())) {
        common::ShowError(QString(), U("Не удалось записать данные объекта в файл ") + datPath_);
        return false;
    }
    accept();
    return true;
}

void TFormHouseProp::BProjectPathClick()
{
    // IndexOf needs no check here: the key is in the table, and the constructor has made a line
    // edit for it.
    QLineEdit* edit = edits_[static_cast<std::size_t>(IndexOf("ProjectPath"))];
    QString folder = edit->text();
    if (common::SelectDirectory(folder, U("Укажите путь:")))
        edit->setText(folder);
}

QWidget* TFormHouseProp::Control(const char* key) const
{
    // These two controls have no entry in edits_, so looking them up by index would give null.
    if (std::strcmp(key, "InoyAdres") == 0)
        return inoyAdres_;
    if (std::strcmp(key, "InvType") == 0)
        return invType_;
    const int i = IndexOf(key);
    return i < 0 ? nullptr : edits_[static_cast<std::size_t>(i)];
}

} // namespace project
