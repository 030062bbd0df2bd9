/*
 * One dialog class serves five geometric constructions, and the kind given to the constructor
 * decides its title, picture and input rows. Angles are entered in three spin boxes, lengths in
 * filtered text fields. A null field pointer stands for a row the kind lacks: the setters then do
 * nothing and the getters return 0. Values are set before the dialog is shown and read after OK,
 * which closes it only when CheckInput accepts the input. The flag Filling switches the length
 * filter off while code writes a text.
 */
#include "drawing/construction_dialogs.h"

#include "common/balloon.h"
#include "common/form_font.h"
#include "common/geometry_kernel.h"
#include "common/number_text.h"
#include "common/widget_routines.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace drawing {
namespace {

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// The title and the two row captions of one kind. The pointers refer to string literals, so
// nothing has to be freed.
struct FormFacts {
    const char* caption;
    const char* row1;
    const char* row2;
};

// The row captions must agree with the row types the constructor chooses: for the survey and polar
// kinds the first is an angle and the second a length.
FormFacts Facts(GeoBuildKind kind)
{
    switch (kind) {
    case GeoBuildKind::NotchByAngle:
        return {"Угловые засечки", "1-й угол", "2-й угол"};
    case GeoBuildKind::NotchByLine:
        return {"Линейные засечки", "Расст. от 1й точки", "Расст. от 2й точки"};
    case GeoBuildKind::Perpendicular:
        return {"Построение перпендикуляров", "1-е расстояние", "2-е расстояние"};
    case GeoBuildKind::Survey:
        return {"Прямая геосъемка", "Угол", "Расстояние"};
    case GeoBuildKind::Polar:
        return {"Полярные координаты", "Угол", "Расстояние"};
    }
    return {"", "", ""};
}

// The 32 × 32 picture of the construction: the base points in black, the new point in red,
// with the angles or distances the dialog asks for.
QPixmap ConstructionPicture(GeoBuildKind kind)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF a(5, 26);
    const QPointF b(27, 26);
    // This position serves the angle construction; the other kinds move target, and the red dot at
    // the end is drawn wherever it then stands.
    QPointF target(16, 7);
    const QPen base(Qt::black, 1);
    QPen dashed(Qt::darkGray, 1, Qt::DashLine);
    const QPen measured(QColor(0, 0, 200), 1);
    p.setPen(base);
    switch (kind) {
    case GeoBuildKind::NotchByAngle:
        p.drawLine(a, b);
        p.setPen(measured);
        p.drawLine(a, target);
        p.drawLine(b, target);
        // drawArc counts in sixteenths of a degree, counter-clockwise from three o'clock. The side
        // from a climbs 19 over 11 pixels, about 60°, so this arc runs from the base line to that
        // side; the next one mirrors it at b, from 120° to 180°.
        p.drawArc(QRectF(a.x() - 6, a.y() - 6, 12, 12), 0, 60 * 16);
        p.drawArc(QRectF(b.x() - 6, b.y() - 6, 12, 12), 120 * 16, 60 * 16);
        break;
    case GeoBuildKind::NotchByLine:
        p.setPen(dashed);
        p.drawLine(a, b);
        p.setPen(measured);
        // Both circles have radius 22 around a base point. Half the base is 11, so they cross
        // about 19 pixels above its middle, near y = 7, where target is put.
        p.drawArc(QRectF(a.x() - 22, a.y() - 22, 44, 44), 20 * 16, 70 * 16);
        p.drawArc(QRectF(b.x() - 22, b.y() - 22, 44, 44), 90 * 16, 70 * 16);
        target = QPointF(16, 7.3);
        break;
    case GeoBuildKind::Perpendicular:
        target = QPointF(19, 8);
        p.drawLine(a, b);
        p.setPen(measured);
        p.drawLine(QPointF(19, 26), target);
        // These two strokes and the lines already drawn form a small square at the foot (19, 26),
        // the usual mark of a right angle.
        p.drawLine(QPointF(19, 22), QPointF(23, 22));
        p.drawLine(QPointF(23, 22), QPointF(23, 26));
        break;
    case GeoBuildKind::Survey:
    case GeoBuildKind::Polar: {
        const QPointF station(8, 26);
        // The target is 17 pixels right of and 17 above the station, so its ray stands at 45°. The
        // arcs below rely on that: 45° to 90° from the ray up to north, or 0° to 45° from the base
        // line up to the ray.
        target = QPointF(25, 9);
        p.setPen(dashed);
        // The angle is measured from north for the survey, from the base line for the polar
        // point.
        if (kind == GeoBuildKind::Survey)
            p.drawLine(station, QPointF(8, 3));
        else
            p.drawLine(station, QPointF(29, 26));
        p.setPen(measured);
        p.drawLine(station, target);
        if (kind == GeoBuildKind::Survey)
            p.drawArc(QRectF(0, 18, 16, 16), 45 * 16, 45 * 16);
        else
            p.drawArc(QRectF(0, 18, 16, 16), 0, 45 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawEllipse(station, 2, 2);
        break;
    }
    }
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // The survey and polar pictures have a single black point, the station, drawn in their own
    // branch.
    if (kind != GeoBuildKind::Survey && kind != GeoBuildKind::Polar) {
        p.drawEllipse(a, 2, 2);
        p.drawEllipse(b, 2, 2);
    }
    // The new point comes last so that no line covers it.
    p.setBrush(Qt::red);
    p.drawEllipse(target, 2.5, 2.5);
    return pixmap;
}

// The box has no parent yet; it gets one when it is added to the group box's grid.
QSpinBox* Spin(int maximum, const QString& name)
{
    auto* s = new QSpinBox;
    s->setObjectName(name);
    s->setRange(0, maximum);
    s->setValue(0);
    return s;
}

} // namespace

// Builds just the rows this kind needs, in the order of the captions from Facts. The rest of the
// class asks the field pointers or kind_ which rows there are.
TFormGeoBuild::TFormGeoBuild(GeoBuildKind kind, QWidget* parent) : QDialog(parent), kind_(kind)
{
    const FormFacts f = Facts(kind);
    setWindowTitle(U(f.caption));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    common::SetFormFont(this, QStringLiteral("Tahoma"), 8);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    Image1 = new QLabel;
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(32, 32);
    Image1->setPixmap(ConstructionPicture(kind));
    top->addWidget(Image1, 0, Qt::AlignTop);
    auto* box = new QGroupBox;
    // AddAngleRow and AddLengthRow cast the box's layout to QGridLayout without a check, so it
    // must be set before either is called.
    box->setLayout(new QGridLayout);
    top->addWidget(box);
    layout->addLayout(top);
    // There are three layouts: two angles, an angle above a length, or two lengths.
    const bool twoAngles = kind == GeoBuildKind::NotchByAngle;
    const bool angleAndLength = kind == GeoBuildKind::Survey || kind == GeoBuildKind::Polar;
    if (twoAngles || angleAndLength)
        AddAngleRow(box, 0, U(f.row1), EditAngle1Grad, EditAngle1Min, EditAngle1Sec);
    else
        AddLengthRow(box, 0, U(f.row1), EditLength1, LabelLength1Unit);
    if (twoAngles)
        AddAngleRow(box, 1, U(f.row2), EditAngle2Grad, EditAngle2Min, EditAngle2Sec);
    else if (angleAndLength)
        AddLengthRow(box, 1, U(f.row2), EditLength1, LabelLength1Unit);
    else
        AddLengthRow(box, 1, U(f.row2), EditLength2, LabelLength2Unit);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    BOk = new QPushButton(U("Ок"));
    BOk->setObjectName(QStringLiteral("BOk"));
    BOk->setDefault(true);
    BCancel = new QPushButton(U("Отменить"));
    BCancel->setObjectName(QStringLiteral("BCancel"));
    buttons->addWidget(BOk);
    buttons->addWidget(BCancel);
    layout->addLayout(buttons);
    connect(BOk, &QPushButton::clicked, this, &TFormGeoBuild::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The focus goes to the first input row, whichever type it has.
    if (EditAngle1Grad)
        EditAngle1Grad->setFocus();
    else
        EditLength1->setFocus();
    // The size is fixed last, when the layout knows all its rows and can give the size they need.
    setFixedSize(sizeHint());
}

// Creates one row of degrees, minutes and seconds and returns the boxes through the reference
// parameters, which are fields of the dialog. The odd columns hold the boxes, the even ones from 2
// on their signs.
void TFormGeoBuild::AddAngleRow(QGroupBox* box, int row, const QString& caption, QSpinBox*& grad,
                                QSpinBox*& min, QSpinBox*& sec)
{
    auto* grid = static_cast<QGridLayout*>(box->layout());
    // Gives 2 only for the second row of the two-angle kind; an angle standing alone is number 1.
    const QString n = QString::number(row == 0 || kind_ != GeoBuildKind::NotchByAngle ? 1 : 2);
    // The spin boxes hold whole numbers within these limits and clamp anything else, so angles
    // need no text check later.
    grad = Spin(360, QStringLiteral("EditAngle%1Grad").arg(n));
    min = Spin(59, QStringLiteral("EditAngle%1Min").arg(n));
    sec = Spin(59, QStringLiteral("EditAngle%1Sec").arg(n));
    grid->addWidget(new QLabel(caption), row, 0);
    grid->addWidget(grad, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("°")), row, 2);
    grid->addWidget(min, row, 3);
    grid->addWidget(new QLabel(QStringLiteral("'")), row, 4);
    grid->addWidget(sec, row, 5);
    grid->addWidget(new QLabel(QStringLiteral("\"")), row, 6);
}

void TFormGeoBuild::AddLengthRow(QGroupBox* box, int row, const QString& caption, QLineEdit*& edit,
                                 QLabel*& unit)
{
    auto* grid = static_cast<QGridLayout*>(box->layout());
    // The starting text is set before textChanged is connected, so it does not pass through the
    // filter.
    edit = new QLineEdit(QStringLiteral("0.0000"));
    // The object name follows the field and not the row: the second row is EditLength1 for the
    // survey and polar kinds.
    edit->setObjectName(row == 0 || kind_ == GeoBuildKind::Survey || kind_ == GeoBuildKind::Polar
                            ? QStringLiteral("EditLength1")
                            : QStringLiteral("EditLength2"));
    unit = new QLabel;
    grid->addWidget(new QLabel(caption), row, 0);
    // The field spans columns 1 to 5, so it is as wide as the three angle boxes and the unit label
    // lines up under the seconds sign.
    grid->addWidget(edit, row, 1, 1, 5);
    grid->addWidget(unit, row, 6);
    // The handler keeps the pointer's value, so it does not depend on the reference parameter
    // after this method returns.
    QLineEdit* e = edit;
    connect(edit, &QLineEdit::textChanged, this, [this, e] { EditLengthChange(e); });
}

void TFormGeoBuild::EditLengthChange(QLineEdit* edit)
{
    // The remembered values are shown as they were stored.
    if (Filling)
        return;
    // Allows 15 digits before the point and 4 after it. A leading minus passes this filter, so
    // CheckInput has to test the sign.
    common::FilterNumberEdit(edit, 15, 4);
}

// Each part goes into its own box. Since these hold whole numbers, fractions of a second are not
// kept, and Angle1 can return a slightly different value from the one set.
void TFormGeoBuild::SetAngle1(double degrees)
{
    if (!EditAngle1Grad)
        return;
    EditAngle1Grad->setValue(common::DegreesOf(degrees));
    EditAngle1Min->setValue(common::MinutesOf(degrees));
    EditAngle1Sec->setValue(common::SecondsOf(degrees));
}

void TFormGeoBuild::SetAngle2(double degrees)
{
    if (!EditAngle2Grad)
        return;
    EditAngle2Grad->setValue(common::DegreesOf(degrees));
    EditAngle2Min->setValue(common::MinutesOf(degrees));
    EditAngle2Sec->setValue(common::SecondsOf(degrees));
}

// Setting the text fires textChanged. Unless Filling is set, the filter then cuts the text to four
// decimals without rounding: "12.34567" becomes "12.3456".
void TFormGeoBuild::SetLength1(double value)
{
    if (EditLength1)
        EditLength1->setText(common::FloatToStr(value));
}

void TFormGeoBuild::SetLength2(double value)
{
    if (EditLength2)
        EditLength2->setText(common::FloatToStr(value));
}

// Reads the boxes afresh on each call; no angle is stored apart from them.
double TFormGeoBuild::Angle1() const
{
    if (!EditAngle1Grad)
        return 0;
    return common::DMSToDeg(EditAngle1Grad->value(), EditAngle1Min->value(),
                            EditAngle1Sec->value());
}

double TFormGeoBuild::Angle2() const
{
    if (!EditAngle2Grad)
        return 0;
    return common::DMSToDeg(EditAngle2Grad->value(), EditAngle2Min->value(),
                            EditAngle2Sec->value());
}

// A text that is not a number gives 0, the same as a missing field. CheckInput therefore uses
// ReadLength, which can tell a bad text from a real 0.
double TFormGeoBuild::Length1() const
{
    return EditLength1 ? common::TryStrToFloat(EditLength1->text()).value_or(0) : 0;
}

double TFormGeoBuild::Length2() const
{
    return EditLength2 ? common::TryStrToFloat(EditLength2->text()).value_or(0) : 0;
}

// The focus moves to the field in question first, so the user can correct it at once.
void TFormGeoBuild::Warn(QWidget* at, const QString& text)
{
    at->setFocus();
    common::ShowBalloonHint(U("Предупреждение"), text, 2, at);
}

// Reads a length for checking: false after a warning when the text is not a number, and value then
// stays as it was. An empty field is filled with "0" and read as zero, so the caller's range test
// decides about it.
bool TFormGeoBuild::ReadLength(QLineEdit* edit, double& value)
{
    if (edit->text().isEmpty()) {
        // The old flag is saved and put back, not just cleared, so a fill already under way around
        // this call stays in force.
        const bool filling = Filling;
        Filling = true;
        edit->setText(QStringLiteral("0"));
        Filling = filling;
    }
    const std::optional<double> v = common::TryStrToFloat(edit->text());
    if (!v) {
        Warn(edit, U("Неправильно введено значение."));
        return false;
    }
    value = *v;
    return true;
}

// Checks only the fields the kind has and stops at the first problem, so one warning appears at a
// time. The fields themselves are the result; l1 and l2 serve the tests alone.
bool TFormGeoBuild::CheckInput()
{
    const QString notPositive = U("Расстояние не может быть меньше или равным 0.");
    double l1 = 0;
    double l2 = 0;
    switch (kind_) {
    case GeoBuildKind::NotchByAngle:
        // With a sum of 180° the two sides are parallel, as with 90° and 90°, and above it they
        // spread apart, so they would not meet on that side of the base.
        if (Angle1() + Angle2() >= 180) {
            Warn(EditAngle2Grad, U("Сумма углов должна меньше 180°."));
            return false;
        }
        return true;
    case GeoBuildKind::NotchByLine:
        if (!ReadLength(EditLength1, l1))
            return false;
        if (l1 <= 0) {
            Warn(EditLength1, notPositive);
            return false;
        }
        if (!ReadLength(EditLength2, l2))
            return false;
        if (l2 <= 0) {
            Warn(EditLength2, notPositive);
            return false;
        }
        // Two circles whose radii together are shorter than the base do not reach each other: with
        // BaseDistance 10, lengths 4 and 5 are refused. Both lengths are known to be positive by
        // now.
        if (l1 + l2 < BaseDistance) {
            Warn(EditLength1, U("Сумма длин должна превышать расстояние между точками (") +
                                  common::FloatToStr(BaseDistance) + QStringLiteral(")."));
            return false;
        }
        return true;
    case GeoBuildKind::Perpendicular:
        if (!ReadLength(EditLength1, l1))
            return false;
        // Zero is accepted for the first distance but not for the second, so an empty first field,
        // read as 0, passes.
        if (l1 < 0) {
            Warn(EditLength1, U("Расстояние не может быть меньше 0."));
            return false;
        }
        if (!ReadLength(EditLength2, l2))
            return false;
        if (l2 <= 0) {
            Warn(EditLength2, notPositive);
            return false;
        }
        return true;
    case GeoBuildKind::Survey:
    case GeoBuildKind::Polar:
        // Only the length is tested; the spin boxes already keep the angle within their limits.
        if (!ReadLength(EditLength1, l1))
            return false;
        if (l1 <= 0) {
            Warn(EditLength1, notPositive);
            return false;
        }
        return true;
    }
    // Reached only when kind_ holds none of the listed values; the input is then refused.
    return false;
}

// After a refused check the dialog stays open with the entered values, and the user can try again.
void TFormGeoBuild::BOkClick()
{
    if (CheckInput())
        done(QDialog::Accepted);
}

} // namespace drawing
