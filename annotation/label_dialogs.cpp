/*
 * Lets the user list, add, edit and delete the labels of one map object, and edit the two text
 * lines of a label. The list dialog keeps its own recordset for the object and asks the shared
 * LabelTools to open a label for editing; the editor finds the label's text row by its id and
 * opens the template builder for either line. What is typed in the editor reaches that row only on
 * saving, which updates the row first and rebuilds the label after. Styles take another path: they
 * go into override slots of the shared style set, announced by flags on LabelTools.
 */
#include "annotation/label_dialogs.h"

#include "annotation/label_geometry.h"
#include "annotation/label_rules.h"
#include "annotation/label_tools.h"
#include "common/form_font.h"
#include "common/text_routines.h"
#include "engine/filter.h"
#include "engine/geometry_group.h"
#include "engine/map_control.h"
#include "engine/selection.h"
#include "project/editor.h"
#include "project/main_state.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace annotation {

namespace {

// The literals passed here hold Cyrillic text as UTF-8 bytes, so they have to be decoded as UTF-8;
// fromLatin1 would turn each byte into a separate character.
QString U(const char* s)
{
    return QString::fromUtf8(s);
}

// Builds a column name from its number, so F(4) gives "field4".
QString F(int n)
{
    return QStringLiteral("field") + QString::number(n);
}

QPushButton* Button(const char* name, const char* text, const char* hint, QWidget* parent)
{
    auto* b = new QPushButton(U(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    // A null hint leaves the button without a tooltip.
    if (hint)
        b->setToolTip(U(hint));
    return b;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Template builder

TFormQueryBuild::TFormQueryBuild(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(U("Редактирование формулы"));
    auto* layout = new QVBoxLayout(this);
    ComboBoxColumns = new QComboBox(this);
    ComboBoxColumns->setObjectName(QStringLiteral("ComboBoxColumns"));
    ComboBoxColumns->setMaxVisibleItems(15);
    layout->addWidget(ComboBoxColumns);
    EBody = new QPlainTextEdit(this);
    EBody->setObjectName(QStringLiteral("EBody"));
    QFont font(QStringLiteral("Courier New"));
    font.setBold(true);
    EBody->setFont(font);
    // A wrapped line would look like a line break, and line breaks matter here because each one
    // starts a new line in the label.
    EBody->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(EBody);
    auto* note = new QLabel(
        U("Формула состоит из произвольных символов, которые не меняются, например, = Также из "
          "полей свойств объекта, заключенные в {}, которые выбираются из списка и "
          "автоматически обновляются при их изменении в свойствах объекта. Каждая строка "
          "означает новую строку и в метке."),
        this);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* buttons = new QHBoxLayout;
    BOk = Button("BOk", "Oк", nullptr, this);
    BCancel = Button("BCancel", "Отменить", nullptr, this);
    buttons->addStretch();
    buttons->addWidget(BOk);
    buttons->addWidget(BCancel);
    layout->addLayout(buttons);
    connect(BOk, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(BCancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    // activated fires only for a choice made by the user, even when the same item is chosen again.
    // Resetting the index from code therefore doesn't re-enter the handler, and one field can be
    // inserted several times.
    connect(ComboBoxColumns, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { ComboBoxColumnsCloseUp(index); });
    connect(EBody, &QPlainTextEdit::textChanged, this, [this] { EBodyChange(); });
    common::EnlargeFontIfBig(this);
}

QString TFormQueryBuild::Template() const
{
    // Only the ends are trimmed: "A\nB\n" gives "A\nB", and the break between the two lines stays.
    return common::TrimCharset(EBody->toPlainText(), QStringLiteral("\r\n"));
}

// Item 0 is the prompt that EditTemplate puts above the field names, so a real field has an index
// of 1 or more.
void TFormQueryBuild::ComboBoxColumnsCloseUp(int index)
{
    if (index > 0) {
        // insertText replaces the selected text, if there is any; otherwise the name goes in at
        // the caret.
        EBody->textCursor().insertText(QLatin1Char('{') + ComboBoxColumns->itemText(index) +
                                       QLatin1Char('}'));
        EBody->setFocus();
    }
    // Going back to the prompt makes the list ready for the next choice.
    ComboBoxColumns->setCurrentIndex(0);
}

void TFormQueryBuild::EBodyChange()
{
    // "@" joins the two templates in the labels list; it cannot be part of one.
    const QString text = EBody->toPlainText();
    if (!text.contains(QLatin1Char('@')))
        return;
    // The caret has to be worked out before the text is replaced, because setPlainText moves it to
    // the start. Each "@" in front of it shifts it left by one: in "a@b" with the caret at 2, one
    // "@" is removed before it, so it ends at 1, still between "a" and "b".
    QTextCursor cursor = EBody->textCursor();
    const int removedBefore = text.left(cursor.position()).count(QLatin1Char('@'));
    const int position = cursor.position() - removedBefore;
    // Without the blocker setPlainText would emit textChanged and call this method again from
    // inside itself.
    const QSignalBlocker block(EBody);
    EBody->setPlainText(QString(text).remove(QLatin1Char('@')));
    cursor = EBody->textCursor();
    cursor.setPosition(position);
    EBody->setTextCursor(cursor);
}

// ---------------------------------------------------------------------------------------------
// Label editor

TFormLabelEdit::TFormLabelEdit(LabelTools& tools, QWidget* parent) : QDialog(parent), tools_(tools)
{
    setWindowTitle(U("Настройка метки"));
    auto* layout = new QGridLayout(this);
    int row = 0;
    layout->addWidget(new QLabel(U("Имя метки:"), this), row, 0);
    ELabelName = new QLineEdit(this);
    ELabelName->setObjectName(QStringLiteral("ELabelName"));
    layout->addWidget(ELabelName, row++, 1, 1, 4);

    // Builds one text line's row: the edit, the formula button, the clear button and the font
    // button. The widget pointers are taken by reference because the lambda fills in the dialog's
    // own fields, and row moves on only with the last widget so that all four share a grid row.
    const auto lineRow = [&](QLineEdit*& edit, QPushButton*& builder, QPushButton*& clear,
                             QPushButton*& style, const char* e, const char* b, const char* c,
                             const char* s) {
        edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(e));
        builder = Button(b, "...", "Редактор формулы", this);
        clear = Button(c, "X", "Очистить поле", this);
        style = Button(s, "Шрифт", "Шрифт", this);
        layout->addWidget(edit, row, 0, 1, 2);
        layout->addWidget(builder, row, 2);
        layout->addWidget(clear, row, 3);
        layout->addWidget(style, row++, 4);
    };
    lineRow(EUp, BEditUpperText, BEditClearUp, BEditStyleUp, "EUp", "BEditUpperText",
            "BEditClearUp", "BEditStyleUp");
    auto* middle = new QHBoxLayout;
    Shape1 = new QFrame(this);
    Shape2 = new QFrame(this);
    for (QFrame* f : {Shape1, Shape2}) {
        f->setFrameShape(QFrame::HLine);
        f->setLineWidth(2);
        f->setStyleSheet(QStringLiteral("color: black"));
    }
    CheckBoxMiddle = new QCheckBox(this);
    CheckBoxMiddle->setObjectName(QStringLiteral("CheckBoxMiddle"));
    CheckBoxMiddle->setToolTip(U("Разделитель линия есть\\нет"));
    BEditStyleLine = Button("BEditStyleLineClick", "Стиль разделителя", "Стиль разделителя", this);
    middle->addWidget(Shape1);
    middle->addWidget(CheckBoxMiddle);
    middle->addWidget(Shape2);
    middle->addWidget(BEditStyleLine);
    layout->addLayout(middle, row++, 0, 1, 5);
    lineRow(EDown, BEditDownText, BEditClearDown, BEditStyleDown, "EDown", "BEditDownText",
            "BEditClearDown", "BEditStyleDown");

    auto* leaders = new QHBoxLayout;
    leaders->addWidget(new QLabel(U("Направляющие:"), this));
    SBLine = new QToolButton(this);
    SBLine->setObjectName(QStringLiteral("SBLine"));
    SBLine->setText(U("—"));
    SBLine->setToolTip(U("Направляющая линия"));
    SBArrow = new QToolButton(this);
    SBArrow->setObjectName(QStringLiteral("SBArrow"));
    SBArrow->setText(U("→"));
    SBArrow->setToolTip(U("Направляющая стрелка"));
    for (QToolButton* b : {SBLine, SBArrow}) {
        b->setCheckable(true);
        leaders->addWidget(b);
    }
    // At most one is down; both may be up.
    connect(SBLine, &QToolButton::toggled, this, [this](bool on) {
        if (on)
            SBArrow->setChecked(false);
    });
    connect(SBArrow, &QToolButton::toggled, this, [this](bool on) {
        if (on)
            SBLine->setChecked(false);
    });
    leaders->addStretch();
    layout->addLayout(leaders, row++, 0, 1, 5);
    CheckBoxCenter = new QCheckBox(U("Привязка к центру объекта"), this);
    CheckBoxCenter->setObjectName(QStringLiteral("CheckBoxCenter"));
    CheckBoxNear = new QCheckBox(U("Привязка к ближней стороне"), this);
    CheckBoxNear->setObjectName(QStringLiteral("CheckBoxNear"));
    // The two anchor boxes exclude each other in the same way, and both may be off; a radio group
    // would not allow that.
    connect(CheckBoxCenter, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            CheckBoxNear->setChecked(false);
    });
    connect(CheckBoxNear, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            CheckBoxCenter->setChecked(false);
    });
    layout->addWidget(CheckBoxCenter, row++, 0, 1, 5);
    layout->addWidget(CheckBoxNear, row++, 0, 1, 5);

    auto* place = new QGroupBox(U("Расположение:"), this);
    auto* placeLayout = new QVBoxLayout(place);
    RadioButtonDraw1 = new QRadioButton(U("Литера --------- Высота"), place);
    RadioButtonDraw1->setToolTip(U("Обычная метка"));
    RadioButtonDraw2 = new QRadioButton(U("Литера / Высота"), place);
    RadioButtonDraw2->setToolTip(U("Вытянутая метка"));
    RadioButtonDraw3 = new QRadioButton(U("Поворот на 90°"), place);
    RadioButtonDraw3->setToolTip(U("Развернутая метка"));
    for (QRadioButton* r : {RadioButtonDraw1, RadioButtonDraw2, RadioButtonDraw3})
        placeLayout->addWidget(r);
    // One placement is checked from the start, so the group has a value even if no label row is
    // loaded.
    RadioButtonDraw1->setChecked(true);
    layout->addWidget(place, row++, 0, 1, 5);

    auto* buttons = new QHBoxLayout;
    BSave = Button("BSave", "Oк", nullptr, this);
    BSave->setDefault(true);
    BCancel = Button("BCancel", "Отмена", nullptr, this);
    buttons->addStretch();
    buttons->addWidget(BSave);
    buttons->addWidget(BCancel);
    layout->addLayout(buttons, row++, 0, 1, 5);

    // toggled fires only when the state changes. The box starts unchecked, so the constructor
    // hides both lines itself further down; loading a label that has a separator then shows them.
    connect(CheckBoxMiddle, &QCheckBox::toggled, this, [this](bool on) {
        Shape1->setVisible(on);
        Shape2->setVisible(on);
    });
    connect(BSave, &QPushButton::clicked, this, [this] { BSaveClick(); });
    connect(BCancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(BEditClearUp, &QPushButton::clicked, EUp, &QLineEdit::clear);
    connect(BEditClearDown, &QPushButton::clicked, EDown, &QLineEdit::clear);
    connect(BEditUpperText, &QPushButton::clicked, this, [this] { EditTemplate(false); });
    connect(BEditDownText, &QPushButton::clicked, this, [this] { EditTemplate(true); });
    connect(BEditStyleUp, &QPushButton::clicked, this, [this] { BEditStyleUpClick(false); });
    connect(BEditStyleDown, &QPushButton::clicked, this, [this] { BEditStyleUpClick(true); });
    connect(BEditStyleLine, &QPushButton::clicked, this, [this] { BEditStyleLineClick(); });
    // The line edits have no double click signal, so the dialog watches their events in
    // eventFilter.
    EUp->installEventFilter(this);
    EDown->installEventFilter(this);
    Shape1->setVisible(false);
    Shape2->setVisible(false);
    ELabelName->setFocus();
    common::EnlargeFontIfBig(this);
}

bool TFormLabelEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick && (watched == EUp || watched == EDown)) {
        EditTemplate(watched == EDown);
        // Returning true stops the event here, so the line edit doesn't also select the word under
        // the pointer.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Has to run before the dialog is used: it sets the label id that saving and the style buttons
// look rows up by, and the field names offered by the template builder. If the row isn't found,
// the id and names are still set but the controls keep their initial state.
void TFormLabelEdit::LoadLabel(const QString& kind, const QString& labelId)
{
    LabelId = labelId;
    PlaceholderNames = LabelPlaceholderNames(kind);
    const engine::RecordsetPtr row = tools_.LabelRow(labelId, kPartText, false);
    if (!row)
        return;
    ELabelName->setText(row->GetFieldValueText(F(4)));
    EUp->setText(row->GetFieldValueText(F(5)));
    EDown->setText(row->GetFieldValueText(F(6)));
    CheckBoxMiddle->setChecked(row->GetFieldValueText(F(8)) == QLatin1String("1"));
    // One text column packs several placement settings: leader, leader kind, anchor and layout. An
    // anchor other than "1" or "2" leaves both boxes off.
    const LabelPlacement pl = LabelPlacement::Parse(row->GetFieldValueText(F(9)));
    CheckBoxCenter->setChecked(pl.Anchor() == QLatin1String("1"));
    CheckBoxNear->setChecked(pl.Anchor() == QLatin1String("2"));
    // The stored kind decides which button is down: "0" for the line, "142" for the arrow. With
    // the leader off both stay up, even though the kind may also read "0".
    SBLine->setChecked(pl.Leader() && pl.Item(2) == QLatin1String("0"));
    SBArrow->setChecked(pl.Leader() && pl.Item(2) == QLatin1String("142"));
    // The first layout is set before the others are tested, so an empty or unknown value falls
    // back to it. The radio buttons share a parent, so checking another one clears it.
    RadioButtonDraw1->setChecked(true);
    if (pl.Layout() == QLatin1String("2"))
        RadioButtonDraw2->setChecked(true);
    else if (pl.Layout() == QLatin1String("3"))
        RadioButtonDraw3->setChecked(true);
}

// Writes the controls back to the label's text row and rebuilds the label. The dialog closes only
// after a successful update; when there is no project, no row, or Edit or Update fails, it stays
// open with the user's input intact.
void TFormLabelEdit::BSaveClick()
{
    if (!tools_.Project())
        return;
    const engine::RecordsetPtr row = tools_.LabelRow(LabelId, kPartText, false);
    if (!row || !row->Edit())
        return;
    row->SetFieldValue(F(4), ELabelName->text());
    row->SetFieldValue(F(5), EUp->text());
    row->SetFieldValue(F(6), EDown->text());
    row->SetFieldValue(F(8),
                       CheckBoxMiddle->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    // The stored placement is parsed again and only four of its items are replaced, so the
    // settings this dialog doesn't show survive the save. The values must match those LoadLabel
    // tests for.
    LabelPlacement pl = LabelPlacement::Parse(row->GetFieldValueText(F(9)));
    const bool leader = SBLine->isChecked() || SBArrow->isChecked();
    pl.Items[0] = leader ? QStringLiteral("1") : QStringLiteral("0");
    // With neither button down the kind is written as "0", the same as for a plain line; item 0
    // alone tells the two cases apart.
    pl.Items[1] = SBArrow->isChecked() ? QStringLiteral("142") : QStringLiteral("0");
    pl.Items[6] = CheckBoxNear->isChecked()     ? QStringLiteral("2")
                  : CheckBoxCenter->isChecked() ? QStringLiteral("1")
                                                : QStringLiteral("0");
    pl.Items[7] = RadioButtonDraw3->isChecked()   ? QStringLiteral("3")
                  : RadioButtonDraw2->isChecked() ? QStringLiteral("2")
                                                  : QStringLiteral("1");
    row->SetFieldValue(F(9), pl.ToText());
    if (!row->Update())
        return;
    // The leader is kept as a separate row of the label. When it has been switched off that row is
    // deleted, but only after the text row was updated, so a failed update leaves the old leader
    // in place.
    if (!leader) {
        const engine::RecordsetPtr line = tools_.LabelRow(LabelId, kPartLine, false);
        if (line)
            line->DeleteRecords();
    }
    // The rebuild comes last so that it works from the saved fields.
    tools_.RebuildLabel(LabelId, false);
    done(QDialog::Accepted);
}

// Opens the builder on a copy of the line's text. Accepting it changes only the edit field; the
// label's row stays as it is until BSaveClick.
void TFormLabelEdit::EditTemplate(bool secondLine)
{
    QLineEdit* edit = secondLine ? EDown : EUp;
    TFormQueryBuild builder(this);
    builder.EBody->setPlainText(edit->text());
    builder.ComboBoxColumns->addItems(PlaceholderNames);
    // The prompt is inserted after the names so that it gets index 0, which the builder ignores.
    // Inserting it pushes the current item down by one, hence the explicit reset that follows.
    builder.ComboBoxColumns->insertItem(0, U("Выбрать поле..."));
    builder.ComboBoxColumns->setCurrentIndex(0);
    if (tools_.Exec(builder) != QDialog::Rejected)
        edit->setText(builder.Template());
}

// Lets the user change the text style of one line, but always stores the styles of both. The other
// line's current style goes along unchanged, because the override flag covers the pair. Each style
// starts from the label default and is replaced by the best source found.
void TFormLabelEdit::BEditStyleUpClick(bool secondLine)
{
    styles::StyleSet& set = tools_.Editor().State().StyleSet;
    engine::TextStyle w1 = tools_.LabelTextStyle();
    engine::TextStyle w2 = w1;
    // An override already chosen wins over the stored geometry, so opening the font dialog again
    // continues from the last choice.
    if (tools_.LabelTextOverride) {
        w1 = set.LabelOverrideTextStyle1();
        w2 = set.LabelOverrideTextStyle2();
    } else if (const engine::RecordsetPtr row = tools_.LabelRow(LabelId, kPartText)) {
        const engine::GeometryPtr g = row->GetGeometry();
        if (g && g->GeometryType() == engine::kGeoCompound) {
            const auto& c = static_cast<const engine::GeoCompound&>(*g);
            // Member 1 holds the first line and member 2 the second. The styles are copied at
            // once, since the returned pointers lead into the geometry.
            if (const engine::TextStyle* a = FirstTextStyle(c.Member(1)))
                w1 = *a;
            if (const engine::TextStyle* b = FirstTextStyle(c.Member(2)))
                w2 = *b;
        }
    }
    engine::MapControl* map = tools_.Editor().QuonMap();
    // Cancelling leaves here, before the override styles or the flag are touched.
    if (!map || !map->TextStyleDialog(secondLine ? w2 : w1))
        return;
    set.LabelOverrideTextStyle1() = w1;
    set.LabelOverrideTextStyle2() = w2;
    tools_.LabelTextOverride = true;
}

// Offers one line style for both the separator and the leader. The starting style is that of the
// separator if the label has one, else of the leader, else the default label line.
void TFormLabelEdit::BEditStyleLineClick()
{
    styles::StyleSet& set = tools_.Editor().State().StyleSet;
    engine::Style w = set.StyleLabelLine;
    const engine::RecordsetPtr row = tools_.LabelRow(LabelId, kPartText);
    const engine::GeometryPtr g = row ? row->GetGeometry() : nullptr;
    const LabelPlacement pl = LabelPlacement::Parse(row ? row->GetFieldValueText(F(9)) : QString());
    const auto* c = g && g->GeometryType() == engine::kGeoCompound
                        ? static_cast<const engine::GeoCompound*>(g.get())
                        : nullptr;
    // A separator is taken from the geometry only if the row says there is one and the compound
    // has exactly three parts: first line, second line, separator. The row is read, not the check
    // box on screen, so an unsaved tick has no effect here.
    if (row && row->GetFieldValueText(F(8)) == QLatin1String("1") && c && c->PartCount() == 3 &&
        c->Member(3)->GetStyle()) {
        w = *c->Member(3)->GetStyle();
    } else if (pl.Leader()) {
        const engine::RecordsetPtr line = tools_.LabelRow(LabelId, kPartLine);
        const engine::GeometryPtr lg = line ? line->GetGeometry() : nullptr;
        if (lg && lg->GetStyle())
            w = *lg->GetStyle();
    }
    engine::MapControl* map = tools_.Editor().QuonMap();
    if (!map || !map->StyleDialog(w, 1))
        return;
    set.LabelOverrideLineStyle() = w;
    tools_.LabelLineOverride = true;
}

// ---------------------------------------------------------------------------------------------
// Labels of one object

TFormLabels::TFormLabels(LabelTools& tools, QWidget* parent) : QDialog(parent), tools_(tools)
{
    setWindowTitle(U("Метки объекта"));
    auto* layout = new QHBoxLayout(this);
    ListViewLabels = new QTreeWidget(this);
    ListViewLabels->setObjectName(QStringLiteral("ListViewLabels"));
    ListViewLabels->setHeaderLabels(
        {QStringLiteral("QmID"), QStringLiteral("RandName"), U("Имя метки"), U("Содержание")});
    ListViewLabels->setRootIsDecorated(false);
    ListViewLabels->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListViewLabels->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewLabels->setColumnWidth(0, 0);
    ListViewLabels->setColumnWidth(1, 0);
    // Column 1 is hidden from the user but still in use: it carries the label id that selecting,
    // editing and deleting read back.
    ListViewLabels->setColumnHidden(0, true);
    ListViewLabels->setColumnHidden(1, true);
    ListViewLabels->setColumnWidth(2, 100);
    ListViewLabels->setColumnWidth(3, 300);
    ListViewLabels->setStyleSheet(
        QStringLiteral("QTreeWidget::item { border: 1px solid #d0d0d0; }"));
    layout->addWidget(ListViewLabels, 1);
    auto* buttons = new QVBoxLayout;
    BAddLabel = Button("BAddLabel", "Добавить метку", nullptr, this);
    BEditLabel = Button("BEditLabel", "Редактировать метку", nullptr, this);
    BDeleteLabel = Button("BDeleteLabel", "Удалить метку", nullptr, this);
    BDeleteAllLabel = Button("BDeleteAllLabel", "Удалить все метки", nullptr, this);
    BCancel = Button("BCancel", "Закрыть", nullptr, this);
    for (QPushButton* b : {BAddLabel, BEditLabel, BDeleteLabel, BDeleteAllLabel})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(BCancel);
    layout->addLayout(buttons);
    connect(BAddLabel, &QPushButton::clicked, this, [this] { BAddLabelClick(); });
    connect(BEditLabel, &QPushButton::clicked, this, [this] { BEditLabelClick(); });
    connect(ListViewLabels, &QTreeWidget::itemDoubleClicked, this, [this] { BEditLabelClick(); });
    connect(BDeleteLabel, &QPushButton::clicked, this, [this] { BDeleteLabelClick(); });
    connect(BDeleteAllLabel, &QPushButton::clicked, this, [this] { BDeleteAllLabelClick(); });
    // Closing undoes nothing, because adding, editing and deleting act as soon as they are
    // clicked.
    connect(BCancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(ListViewLabels, &QTreeWidget::itemSelectionChanged, this,
            [this] { ListViewLabelsSelectItem(); });
    common::EnlargeFontIfBig(this);
}

// Binds the dialog to one object and fills the list. The record is looked up again by its id, so
// the dialog holds a recordset of its own and doesn't depend on the caller moving or closing the
// one passed in. Without a dataset the object stays null, and the other methods that need it
// return early.
void TFormLabels::LoadLabelList(engine::Recordset& record, const QString& datasetName,
                                const QString& kind)
{
    const engine::DatasetPtr dataset = record.Dataset();
    LabelledRecord = dataset ? dataset->Query(engine::QmIdEquals(record.GetID())) : nullptr;
    if (LabelledRecord)
        LabelledRecord->MoveFirst();
    LabelledDataset = datasetName;
    LabelledKind = kind;
    Fill();
}

// Rereads the object's labels from the table. The rows are built anew, so the selection in the
// list is lost and the map goes back to the object itself.
void TFormLabels::Fill()
{
    if (!tools_.Project() || !LabelledRecord)
        return;
    const engine::DatasetPtr objects = tools_.FloorDataset("object_");
    // A label can have several rows, such as text and leader. Asking only for the text part gives
    // one list line per label; field1 ties the label to the object's id_.
    const engine::RecordsetPtr rs =
        objects ? objects->Query(engine::FilterAnd(
                                     {engine::FieldEquals(QStringLiteral("type_"),
                                                          QString::fromLatin1(kLabelType)),
                                      engine::FieldEquals(F(1), LabelledRecord->GetFieldValueText(
                                                                    QStringLiteral("id_"))),
                                      engine::FieldEquals(F(3), QString::fromLatin1(kPartText))}),
                                 false)
                : nullptr;
    if (!rs)
        return;
    {
        // Clearing a list with a selected row would otherwise run the selection handler in the
        // middle of the refill; SelectLabelled brings the map up to date once at the end.
        const QSignalBlocker block(ListViewLabels);
        ListViewLabels->clear();
        for (bool ok = rs->MoveFirst(); ok && !rs->IsEOF(); ok = rs->MoveNext()) {
            auto* item = new QTreeWidgetItem(ListViewLabels);
            item->setText(1, rs->GetFieldValueText(F(2)));
            item->setText(2, rs->GetFieldValueText(F(4)));
            item->setText(3, rs->GetFieldValueText(F(5)) + QLatin1Char('@') +
                                 rs->GetFieldValueText(F(6)));
        }
    }
    SelectLabelled();
}

// Makes the object the map's only selection. It is the resting state of the dialog, restored after
// each refill or deletion and whenever no label is chosen.
void TFormLabels::SelectLabelled()
{
    engine::MapControl* map = tools_.Editor().QuonMap();
    if (!map || !LabelledRecord)
        return;
    map->Selection().Clear();
    map->Selection().SetDataset(LabelledRecord->Dataset());
    map->Selection().AddRecordset(*LabelledRecord);
    tools_.RefreshMap();
    tools_.RefreshPanels(true);
}

QString TFormLabels::SelectedLabelId() const
{
    const QList<QTreeWidgetItem*> items = ListViewLabels->selectedItems();
    // An empty string stands for no selection, and callers test for it.
    return items.isEmpty() ? QString() : items.first()->text(1);
}

void TFormLabels::BAddLabelClick()
{
    if (!LabelledRecord)
        return;
    tools_.CreateLabel(*LabelledRecord, LabelledDataset, QString(), U("метка"), false, true,
                       nullptr, false, false, QString());
    tools_.RefreshMap();
    // The refill is what makes the new label appear in the list.
    Fill();
}

void TFormLabels::BEditLabelClick()
{
    const QString id = SelectedLabelId();
    if (id.isEmpty())
        return;
    tools_.OpenLabelEditor(LabelledKind, id);
    tools_.RefreshMap();
    Fill();
    // The overrides belong to the label just edited. They are dropped once the editor has
    // returned, saved or not; left set, they would still be there when the next label is opened.
    tools_.LabelTextOverride = false;
    tools_.LabelLineOverride = false;
}

void TFormLabels::BDeleteLabelClick()
{
    const QList<QTreeWidgetItem*> items = ListViewLabels->selectedItems();
    if (items.isEmpty())
        return;
    tools_.DeleteLabel(items.first()->text(1));
    {
        // Deleting the item takes it out of the list and can change the selection. The blocker
        // keeps the selection handler out of it, and SelectLabelled then sets the map once.
        const QSignalBlocker block(ListViewLabels);
        delete items.first();
    }
    SelectLabelled();
}

void TFormLabels::BDeleteAllLabelClick()
{
    if (ListViewLabels->topLevelItemCount() == 0)
        return;
    // The list items stay until the loop is over, because the label ids are read from them; only
    // then is the list cleared.
    for (int i = 0; i < ListViewLabels->topLevelItemCount(); ++i)
        tools_.DeleteLabel(ListViewLabels->topLevelItem(i)->text(1));
    {
        const QSignalBlocker block(ListViewLabels);
        ListViewLabels->clear();
    }
    SelectLabelled();
}

// Mirrors the list on the map: a chosen label is selected there in place of the object, and with
// nothing chosen the object is selected again. If the label's row can't be found, the map
// selection stays as it was.
void TFormLabels::ListViewLabelsSelectItem()
{
    const QString id = SelectedLabelId();
    engine::MapControl* map = tools_.Editor().QuonMap();
    if (!map)
        return;
    if (id.isEmpty()) {
        SelectLabelled();
        return;
    }
    const engine::RecordsetPtr row = tools_.LabelRow(id, kPartText, false);
    if (!row)
        return;
    map->Selection().Clear();
    map->Selection().SetDataset(row->Dataset());
    map->Selection().AddRecordset(*row);
    tools_.RefreshMap();
    tools_.RefreshPanels(false);
}

} // namespace annotation
