/*
 * Drives the construction dialogs without a user. A test builds a TFormGeoBuild of one kind, fills
 * its public edits, calls BOkClick directly and takes the verdict from the dialog's result. A
 * refusal is read from the balloon behind common::BalloonControl, both its text and the control it
 * points at, so it has to be read before another refusal replaces it. The Filling flag separates
 * values set by the program from typed ones.
 */
#include "common/balloon.h"
#include "drawing/construction_dialogs.h"
#include "tests/support/test_support.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace drawing {
namespace {

// Gives the warning text as one string. It says something about a form only straight after that
// form refused, since the balloon is not a part of the form.
QString LastBalloon()
{
    return common::BalloonControl().Text.join(QLatin1Char('\n'));
}

// Degrees, minutes and seconds of the two angles, and whether OK must accept them.
struct AngleCase {
    int d1, m1, s1, d2, m2, s2;
    bool accepted;
};

TEST(ConstructionDialogs, NotchAnglesMustStayBelowAStraightAngle)
{
    // The limit itself is refused: 90° + 90° is exactly 180°, while 89°59'59" + 90° is one second
    // short of it and passes. Two zero angles pass as well.
    const AngleCase cases[] = {
        {90, 0, 0, 90, 0, 0, false},
        {89, 59, 59, 90, 0, 0, true},
        {0, 0, 0, 0, 0, 0, true},
        {179, 0, 0, 1, 0, 0, false},
    };
    for (const AngleCase& c : cases) {
        TFormGeoBuild form(GeoBuildKind::NotchByAngle);
        // Rejected is 0, so an Accepted result after this can only come from BOkClick.
        form.setResult(0);
        form.EditAngle1Grad->setValue(c.d1);
        form.EditAngle1Min->setValue(c.m1);
        form.EditAngle1Sec->setValue(c.s1);
        form.EditAngle2Grad->setValue(c.d2);
        form.EditAngle2Min->setValue(c.m2);
        form.EditAngle2Sec->setValue(c.s2);
        form.BOkClick();
        EXPECT_EQ(form.result() == QDialog::Accepted, c.accepted) << c.d1 << " " << c.d2;
        if (!c.accepted) {
            EXPECT_EQ(LastBalloon(), QString::fromUtf8("Сумма углов должна меньше 180°."));
            EXPECT_EQ(common::BalloonControl().Control, form.EditAngle2Grad);
        }
    }
    TFormGeoBuild form(GeoBuildKind::NotchByAngle);
    // Half a degree has to show as 30 minutes and come back as 30.5, within rounding.
    form.SetAngle1(30.5);
    form.show();
    EXPECT_TRUE(form.grab().save(kvz::test::outputPath(QStringLiteral("notch_dialog.png"))));
    EXPECT_EQ(form.EditAngle1Grad->value(), 30);
    EXPECT_EQ(form.EditAngle1Min->value(), 30);
    EXPECT_NEAR(form.Angle1(), 30.5, 1e-9);
}

TEST(ConstructionDialogs, EachShowsThePictureOfItsConstruction)
{
    std::vector<QImage> pictures;
    for (GeoBuildKind kind :
         {GeoBuildKind::NotchByAngle, GeoBuildKind::NotchByLine, GeoBuildKind::Perpendicular,
          GeoBuildKind::Survey, GeoBuildKind::Polar}) {
        TFormGeoBuild form(kind);
        form.show();
        ASSERT_TRUE(form.Image1);
        EXPECT_EQ(form.Image1->size(), QSize(32, 32));
        const QImage picture = form.Image1->pixmap().toImage();
        EXPECT_EQ(picture.size(), QSize(32, 32));
        // The new point is drawn in red on the white ground.
        bool red = false;
        // The colour must match exactly; a blended pixel at the edge of a red shape does not
        // count.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                red = red || picture.pixelColor(x, y) == QColor(Qt::red);
        EXPECT_TRUE(red);
        // Left of the fields, at the top of the form.
        EXPECT_LT(form.Image1->geometry().right(),
                  form.EditLength1 ? form.EditLength1->mapTo(&form, QPoint()).x()
                                   : form.EditAngle1Grad->mapTo(&form, QPoint()).x());
        // Comparing with the pictures gathered so far covers every pair once the loop ends.
        for (const QImage& other : pictures)
            EXPECT_NE(picture, other);
        pictures.push_back(picture);
        EXPECT_TRUE(form.grab().save(kvz::test::outputPath(
            QStringLiteral("construction_dialog_%1.png").arg(static_cast<int>(kind)))));
    }
}

// A null l2 leaves the second length untouched, for the kinds entered with a single length. An
// empty warning goes with an accepted case.
struct LengthCase {
    GeoBuildKind kind;
    const char* l1;
    const char* l2;
    double base;
    bool accepted;
    const char* warning; // at the field named below
    const char* field;
};

TEST(ConstructionDialogs, LengthChecks)
{
    using K = GeoBuildKind;
    // With a base of 10 the lengths 4 and 6 pass and 4 and 5.9999 are refused. For a perpendicular
    // the first length may be 0 but the second may not.
    const LengthCase cases[] = {
        {K::NotchByLine, "4", "6", 10, true, "", ""},
        {K::NotchByLine, "4", "5.9999", 10, false,
         "Сумма длин должна превышать расстояние между точками (10).", "EditLength1"},
        {K::NotchByLine, "", "6", 10, false, "Расстояние не может быть меньше или равным 0.",
         "EditLength1"},
        {K::NotchByLine, "3", "-1", 1, false, "Расстояние не может быть меньше или равным 0.",
         "EditLength2"},
        {K::Perpendicular, "0", "2", 0, true, "", ""},
        {K::Perpendicular, "2", "0", 0, false, "Расстояние не может быть меньше или равным 0.",
         "EditLength2"},
        {K::Perpendicular, "-1", "2", 0, false, "Расстояние не может быть меньше 0.",
         "EditLength1"},
        {K::Survey, "0", nullptr, 0, false, "Расстояние не может быть меньше или равным 0.",
         "EditLength1"},
        {K::Polar, "2.5", nullptr, 0, true, "", ""},
        {K::Polar, "-", nullptr, 0, false, "Неправильно введено значение.", "EditLength1"},
    };
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(std::string(c.l1) + " / " + (c.l2 ? c.l2 : "-"));
        TFormGeoBuild form(c.kind);
        // Filling keeps the typing filter off, so that BOkClick itself meets texts such as "-".
        form.Filling = true;
        form.EditLength1->setText(QString::fromUtf8(c.l1));
        if (c.l2)
            form.EditLength2->setText(QString::fromUtf8(c.l2));
        form.Filling = false;
        form.BaseDistance = c.base;
        form.setResult(0);
        form.BOkClick();
        EXPECT_EQ(form.result() == QDialog::Accepted, c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(LastBalloon(), QString::fromUtf8(c.warning));
            ASSERT_TRUE(common::BalloonControl().Control);
            EXPECT_EQ(common::BalloonControl().Control->objectName(), QString::fromLatin1(c.field));
        }
        // An empty length is written back into the edit as 0 before it is refused.
        if (QString::fromUtf8(c.l1).isEmpty()) {
            EXPECT_EQ(form.EditLength1->text(), QStringLiteral("0"));
        }
    }
}

TEST(ConstructionDialogs, LengthEditsFilterTypedNumbersButNotTheFilledValue)
{
    TFormGeoBuild form(GeoBuildKind::Perpendicular);
    form.EditLength1->clear();
    // Keys are sent one by one, so the filter runs on each partial text just as it does for a
    // user.
    QTest::keyClicks(form.EditLength1, QStringLiteral("1,25"));
    EXPECT_EQ(form.EditLength1->text(), QStringLiteral("1.25"));
    form.EditLength1->clear();
    QTest::keyClicks(form.EditLength1, QStringLiteral("1.23456"));
    EXPECT_EQ(form.EditLength1->text(), QStringLiteral("1.2345"));
    form.Filling = true;
    form.EditLength1->setText(QStringLiteral("1.234567"));
    EXPECT_EQ(form.EditLength1->text(), QStringLiteral("1.234567"));
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Построение перпендикуляров"));
}

} // namespace
} // namespace drawing
