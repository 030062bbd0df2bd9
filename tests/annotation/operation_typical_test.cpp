// Typical objects: the builders, the north arrow, the text outline and the conversion command.

#include "annotation/conversion_dialog.h"
#include "annotation/typical_objects.h"
#include "engine/geometry_group.h"
#include "engine/geometry_shapes.h"
#include "engine/geometry_text.h"
#include "project/action_names.h"
#include "tests/annotation/operation_fixture.h"
#include "tests/support/modal_answer.h"
#include "tests/support/test_support.h"

#include <QPainter>
#include <QPushButton>

#include <cmath>

using namespace project::action_names;

namespace annotation::test {
namespace {

// Checks the builders of typical objects on two levels. The plain tests pass a geometry straight
// to a builder and compare the members of the resulting group with coordinates worked out by hand;
// a builder gives either a geometry or a refusal. The ConversionTest cases run the command on
// stored objects, with the dialog answered by a callback armed beforehand, and look at the fields,
// linked rows and undo. Members, parts and points count from 1. Group returns a reference into the
// result, so the result has to be kept in a variable while its members are read.
const engine::GeoCompound& Group(const BuildResult& r)
{
    EXPECT_TRUE(r.geometry);
    EXPECT_EQ(r.geometry->GeometryType(), engine::kGeoCompound);
    return static_cast<const engine::GeoCompound&>(*r.geometry);
}

// Copies the points of the first part. The cast is unchecked, so the member must be a shape made
// of parts, not a text.
engine::Points Ring(const engine::Geometry* g)
{
    return static_cast<const engine::GeoMultiPart*>(g)->GetPart(1);
}

// Each axis is compared by itself, not the distance. The default tolerance suits plain arithmetic;
// callers widen it for circles, text bounds and the arrow.
void ExpectNear(const engine::Point& a, const engine::Point& b, double tol = 1e-9)
{
    EXPECT_NEAR(a.X, b.X, tol);
    EXPECT_NEAR(a.Y, b.Y, tol);
}

TEST(TypicalBuilders, RefusalsTable)
{
    const engine::GeoLine three(Pts({{0, 0}, {1, 0}, {2, 1}}));
    const engine::GeoRegion five(Pts({{0, 0}, {2, 0}, {3, 1}, {2, 2}, {0, 2}}));
    const engine::GeoPoint point(1, 1);
    const engine::GeoRegion thin(Pts({{0, 0}, {0.05, 0}, {0.05, 1}, {0, 1}}));
    const engine::GeoRegion wide(Pts({{0, 0}, {2, 0}, {2, 1}, {0, 1}}));
    // A text with no part and a text whose only part is empty are two different inputs that must
    // give the same refusal.
    const engine::GeoText noPart;
    engine::GeoText blank;
    blank.AddPart({.Text = QString(), .X = 1, .Y = 1});
    struct Case {
        const char* name;
        const engine::Geometry* source;
        const char* refusal; // null: a result
    };
    // The same source can fail for different reasons: the five-point region is no line for the
    // gate and has too many points for the canopy, yet the basement takes it.
    const Case cases[] = {
        {"Хвіртка", &three, "Линия должна иметь 2 точки."},
        {"Хвіртка", &five, "Объект не является линией."},
        {"Напрямок Пн-Пд", &three, "Линия должна иметь 2 точки."},
        {"Навіс", &five, "Объект должен иметь 4 точки."},
        {"Навіс", &point, "Объект не является многоугольником."},
        {"Підвал", &five, nullptr},
        {"Піч", &wide, "Ширина объекта больше высоты."},
        {"Димовідвід", &thin, ""}, // no text, no result
        {"Контур текста черный", &wide, "Объект не является текстом."},
        {"Контур текста черный", &noPart, "Текст пустой."},
        {"Контур текста черный", &blank, "Текст пустой."},
    };
    for (const Case& c : cases) {
        const BuildResult r = BuildTypicalObject(U(c.name), *c.source, {});
        // Null and "" differ here: null expects a geometry, while "" expects neither a geometry
        // nor a message, as for the strip 0.05 wide.
        if (!c.refusal) {
            EXPECT_TRUE(r.geometry) << c.name;
            continue;
        }
        EXPECT_FALSE(r.geometry) << c.name;
        EXPECT_EQ(r.refusal, U(c.refusal)) << c.name;
    }
    EXPECT_EQ(TypicalObjectNames(0).size(), 2u);
    EXPECT_EQ(TypicalObjectNames(1).size(), 28u);
    EXPECT_EQ(TypicalObjectNames(2).size(), 2u);
    // The dialog reports a choice by its index, so the order of the names matters as well as their
    // number. Index 27 is the last of the 28.
    EXPECT_EQ(TypicalObjectNames(1)[27], U("Піч [тип 4]"));
    EXPECT_EQ(TypicalObjectNames(1)[13], U("Димовідвід2 [тип 2]"));
}

TEST(TypicalBuilders, GateCanopyAndInset)
{
    // The line runs from 0 to 4, so its middle is x = 2, and the two points stand 0.5 to either
    // side of it.
    const BuildResult gate = ConvertToGate(engine::GeoLine(Pts({{0, 0}, {4, 0}})));
    const engine::GeoCompound& g = Group(gate);
    ASSERT_EQ(g.PartCount(), 2);
    EXPECT_EQ(g.Member(1)->GetStyle()->LineStyle, 877215);
    ExpectNear(Ring(g.Member(2)).Item(1), {2, 0.5});
    ExpectNear(Ring(g.Member(2)).Item(2), {2, -0.5});

    // Counter-clockwise and clockwise squares: the triangles point inward either way.
    const BuildResult ccw = ConvertToCanopy(Square(0, 0, 10), 1, 0xFFEBB8);
    // Member 1 is the white outline and members 2 and 3 are the triangles, whose third point is
    // the apex. On the side of 10 the apexes lie 0.6 in from opposite sides, at 0.6 and 9.4.
    ASSERT_EQ(Group(ccw).PartCount(), 3);
    ExpectNear(Ring(Group(ccw).Member(2)).Item(3), {5, 0.6});
    ExpectNear(Ring(Group(ccw).Member(3)).Item(3), {5, 9.4});
    EXPECT_EQ(Group(ccw).Member(2)->GetStyle()->FillColor, 0xFFEBB8u);
    EXPECT_EQ(Group(ccw).Member(1)->GetStyle()->FillColor, 0xFFFFFFu);
    // Listed clockwise, the first side is the left one, so the same 0.6 now shows in X instead of
    // Y.
    const BuildResult cw =
        ConvertToCanopy(engine::GeoRegion(Pts({{0, 0}, {0, 10}, {10, 10}, {10, 0}})), 1, 0);
    ExpectNear(Ring(Group(cw).Member(2)).Item(3), {0.6, 5});
    ExpectNear(Ring(Group(cw).Member(3)).Item(3), {9.4, 5});
    // On a 2 by 1 rectangle the height is a tenth of the diagonal, 0.1 × √5 ≈ 0.224. A tenth of
    // the large square's diagonal would be about 1.41, but there the height stays at 0.6.
    const BuildResult small = ConvertToCanopy(engine::GeoRect({0, 1}, {2, 0}), 1, 0);
    ASSERT_TRUE(small.geometry);
    // The apex stands h off its side: h = 2 × area / side.
    const engine::Points t = Ring(Group(small).Member(2));
    const double side = t.Item(1).Distance(t.Item(2));
    EXPECT_NEAR(2 * Group(small).Member(2)->Area() / side, 0.1 * std::sqrt(5.0), 1e-9);

    // Every side moves inward by 0.1, so each corner shifts by 0.1 along both axes and the corners
    // keep their order.
    const auto inner = ConvertQuadHelper({{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}, 0.1, nullptr);
    ASSERT_TRUE(inner);
    ExpectNear((*inner)[0], {0.1, 0.1});
    ExpectNear((*inner)[1], {0.9, 0.1});
    ExpectNear((*inner)[2], {0.9, 0.9});
    ExpectNear((*inner)[3], {0.1, 0.9});
}

TEST(TypicalBuilders, StoveCirclesBasementAndChimneyHalves)
{
    const engine::GeoRegion tall(Pts({{0, 0}, {1, 0}, {1, 2}, {0, 2}}));
    const BuildResult stove = ConvertToStove(tall, 1);
    const engine::GeoCompound& s = Group(stove);
    ASSERT_EQ(s.PartCount(), 4);
    // The two circles mirror each other through the middle of the 1 by 2 shape: (0.4, 0.4) and
    // (0.6, 1.6) average to (0.5, 1).
    ExpectNear(s.Member(3)->Bounds().CenterPoint(), {0.4, 0.4}, 1e-6);
    ExpectNear(s.Member(4)->Bounds().CenterPoint(), {0.6, 1.6}, 1e-6);
    // The width of the bounds is the diameter, so the radius is a third of 0.4, about 0.133.
    EXPECT_NEAR(s.Member(3)->Bounds().Width(), 2 * 0.4 / 3, 1e-6);
    EXPECT_EQ(s.Member(3)->GetStyle()->LineStyle, 5);
    // Type 4 refuses the very shape that type 1 has just accepted. A square passes, since equal
    // sides do not count as too wide.
    EXPECT_EQ(ConvertToStove(tall, 4).refusal, U("Ширина объекта больше высоты."));
    EXPECT_TRUE(ConvertToStove(Square(0, 0, 1), 4).geometry);

    const BuildResult basement = ConvertToBasement(engine::GeoRect({0, 2}, {3, 0}));
    ASSERT_TRUE(basement.geometry);
    // The basement is not wrapped in a group: the rectangle stays a rectangle and is told apart by
    // its style, so Group cannot be used on it.
    EXPECT_EQ(basement.geometry->GeometryType(), engine::kGeoRect);
    EXPECT_EQ(basement.geometry->GetStyle()->LineStyle, 8);
    EXPECT_EQ(basement.geometry->GetStyle()->Color, 0xFF7100u);

    const BuildResult chimney = ConvertToChimney(Square(0, 0, 1), 1, true);
    const engine::GeoCompound& c = Group(chimney);
    ASSERT_EQ(c.PartCount(), 3);
    EXPECT_EQ(c.Member(2)->GetStyle()->FillColor, 0u);
    EXPECT_EQ(c.Member(3)->GetStyle()->FillColor, 0xFFFFFFu);
    // Together the halves fill a square of 0.8 by 0.8, which is what an inset of 0.1 on every side
    // leaves of the unit square.
    EXPECT_NEAR(c.Member(2)->Area() + c.Member(3)->Area(), 0.64, 1e-9);
    // Built with false, the result has two members only, so the coloured halves start at member 1
    // and not at member 2 as in the chimney above.
    const BuildResult heating = ConvertToStoveHeating(Square(0, 0, 1), 2, false);
    ASSERT_EQ(Group(heating).PartCount(), 2);
    EXPECT_EQ(Group(heating).Member(1)->GetStyle()->FillColor, 0xFF7100u);
    EXPECT_EQ(Group(heating).Member(2)->GetStyle()->FillColor, 0x2828FFu);
}

TEST(TypicalBuilders, NorthArrowPointsAlongTheLineAndShrinksOffSpecialFloors)
{
    struct Case {
        engine::Point from, to;
        bool special;
        engine::Point northTip; // relative to the line's middle
    };
    // The tip follows the direction of the line, from its first point to its second. Off the
    // special floor the arrow is a fifth of the size, 3.8 / 5 = 0.76. The last row shows that the
    // length of the line has no effect: 0.01 gives the same tip as 10.
    const Case cases[] = {
        {{0, 0}, {0, 10}, false, {0, 0.76}},   {{0, 0}, {0, 10}, true, {0, 3.8}},
        {{0, 0}, {10, 0}, false, {0.76, 0}},   {{10, 0}, {0, 0}, false, {-0.76, 0}},
        {{5, 5}, {5, 5.01}, false, {0, 0.76}},
    };
    for (const Case& c : cases) {
        const engine::GeoLine line(Pts({c.from, c.to}));
        BuildContext context;
        context.specialFloor = c.special;
        const BuildResult r = ConvertToNorthArrow(line, context);
        const engine::GeoCompound& g = Group(r);
        ASSERT_EQ(g.PartCount(), 20);
        const engine::Point mid = line.InnerPoint();
        // Member 1 is the triangle (N, C, iNW): its first corner is the north tip.
        const engine::Point n = Ring(g.Member(1)).Item(1);
        // Measured from the middle of the line, so that the row starting at (5, 5) compares like
        // those at the origin.
        ExpectNear({n.X - mid.X, n.Y - mid.Y}, c.northTip, 0.1);
        const auto* letter = static_cast<const engine::GeoText*>(g.Member(17));
        EXPECT_EQ(letter->Parts().front().Text, U("С"));
        EXPECT_EQ(letter->GetTextStyle().Align, 7);
        EXPECT_EQ(letter->GetTextStyle().FontName, QStringLiteral("GOST type A"));
    }
}

TEST(TypicalBuilders, TextOutlineCentresTheCircleByTheAnchor)
{
    for (int align : {6, 7, 3}) {
        engine::GeoText text;
        text.GetTextStyle().Align = align;
        text.GetTextStyle().FontHeight = 1;
        text.AddPart({.Text = QStringLiteral("Кухня"), .X = 10, .Y = 20});
        // Taken after the style and the part are set, because the bounds depend on both; every
        // expected value below derives from this box.
        const engine::Rect b = text.Bounds();
        BuildContext context;
        context.segments = 60;
        const BuildResult r = ConvertToTextOutline(text, 255, context);
        const engine::GeoCompound& g = Group(r);
        ASSERT_EQ(g.PartCount(), 2);
        double x = b.Left;
        double y = b.Bottom;
        // Only two of the three alignments move the circle: 7 shifts it right by a share of the
        // width and 3 raises it by a third of the height. With 6 it stays centred on the box.
        if (align == 7)
            x += b.Width() / 6.89825;
        if (align == 3)
            y += b.Height() / 3;
        ExpectNear(g.Member(1)->Bounds().CenterPoint(), {x + b.Width() / 2, y + b.Height() / 2},
                   0.05);
        // The radius is 1.1 times the longer side of the box, so a box of 3 by 1 would give 3.3.
        EXPECT_NEAR(g.Member(1)->Bounds().Width() / 2, 1.1 * std::max(b.Width(), b.Height()), 0.05);
        EXPECT_EQ(g.Member(1)->GetStyle()->Color, 255u);
        EXPECT_EQ(g.Member(2)->GeometryType(), engine::kGeoText);
    }
    // A fixed-size text becomes scalable at the height it shows now.
    engine::GeoText fixed;
    fixed.GetTextStyle().FixedSize = true;
    fixed.GetTextStyle().FixedFontSize = 35;
    fixed.AddPart({.Text = QStringLiteral("1"), .X = 0, .Y = 0});
    BuildContext context;
    // The expected height follows from this scale: 35 × 0.001 × 100 = 3.5.
    context.viewScale = 0.001;
    const BuildResult r = ConvertToTextOutline(fixed, 0, context);
    const auto* t = static_cast<const engine::GeoText*>(Group(r).Member(2));
    EXPECT_FALSE(t->GetTextStyle().FixedSize);
    EXPECT_NEAR(t->GetTextStyle().FontHeight, 3.5, 1e-9);
}

// Runs the conversion command on stored objects. WhenChoice has to be called before each run that
// is expected to open the dialog, and it replaces the answer of the run before.
class ConversionTest : public OperationTest {
protected:
    void TearDown() override
    {
        answer_.reset();
        OperationTest::TearDown();
    }
    // Chooses an item of the typical-object dialog once it is shown; the test fails when it is
    // not shown.
    void WhenChoice(int index, int* preselected = nullptr, bool ok = true)
    {
        // The lambda writes through preselected only when the dialog opens, so the pointer must
        // stay valid until the command has run.
        answer_ = std::make_unique<kvz::test::ModalAnswer>([index, preselected, ok](QWidget* w) {
            auto* form = qobject_cast<TFormConvToObj*>(w);
            ASSERT_NE(form, nullptr);
            // Read before the index is changed below; afterwards it would show the test's own
            // choice.
            if (preselected)
                *preselected = form->ChosenIndex();
            // -1 clears the choice, while -2 leaves the dialog as it opened, which lets a test
            // look at the preselected item alone.
            if (index >= -1)
                form->ComboBoxEx1->setCurrentIndex(index);
            (ok ? form->ButtonOK : form->ButtonCancel)->click();
        });
    }
    std::unique_ptr<kvz::test::ModalAnswer> answer_;
};

TEST_F(ConversionTest, ConvertsWithFieldsInOneStepAndRemembersTheChoice)
{
    ASSERT_TRUE(project::CreateFloorDatasets(*kvz, 99));
    ShowFloor("99");
    const qint64 land = Add("object_99", Square(0, 0, 4), {{"id_", "8000001"}, {"level_", "land"}});
    // The condition is never true, so the recordset opens without rows and serves only to add one.
    engine::RecordsetPtr blago = Dataset("blago_99")->Query(QStringLiteral("-1>0"));
    ASSERT_TRUE(blago->AddNew(engine::GeoPoint(-9999, -9999)));
    // Links the row to the region by its id, so that the test can see whether the link follows the
    // converted object.
    blago->SetFieldValue(QStringLiteral("objid"), QStringLiteral("8000001"));
    ASSERT_TRUE(blago->Update());
    Select("object_99", {land});
    // Starts at -2, which is not the expected value, so reading -1 back proves that the dialog
    // opened with nothing chosen.
    int preselected = -2;
    WhenChoice(0, &preselected);
    const int steps = History()->Count();
    Run(ACT_GEOBUILD_OBJCONVERT);
    EXPECT_EQ(preselected, -1);
    // The source object is replaced, not changed in place: its row is gone and the group gets a
    // row with a new id but the old level.
    EXPECT_EQ(Field("object_99", land, "id_"), QStringLiteral("<gone>"));
    ASSERT_EQ(Count("object_99"), 1);
    engine::RecordsetPtr rs = Dataset("object_99")->Query(QString());
    ASSERT_TRUE(rs->MoveFirst());
    EXPECT_EQ(rs->GetFieldValueText(QStringLiteral("level_")), QStringLiteral("land"));
    const QString newId = rs->GetFieldValueText(QStringLiteral("id_"));
    EXPECT_NE(newId, QStringLiteral("8000001"));
    EXPECT_EQ(rs->GetGeometry()->GeometryType(), engine::kGeoCompound);
    // The linked row now points at the new id; left at the old one, it would belong to no object.
    EXPECT_EQ(Count("blago_99", engine::FieldEquals(QStringLiteral("objid"), newId)), 1);
    EXPECT_EQ(Map().Selection().Count(), 0);
    // Removing the old object, adding the new one and moving the link make up a single step, so
    // one undo brings the region back.
    EXPECT_EQ(History()->Count(), steps + 1);
    ASSERT_TRUE(Map().Undo());
    EXPECT_EQ(Field("object_99", land, "level_"), QStringLiteral("land"));
    EXPECT_EQ(Count("object_99"), 1);

    // The next region opens at the last choice; a line opens with nothing, and so does the
    // region after it.
    const qint64 region = Add("object_99", Square(10, 0, 2));
    const qint64 line = Add("object_99", engine::GeoLine(Pts({{0, 0}, {0, 5}})));
    Select("object_99", {region});
    WhenChoice(-2, &preselected, false);
    Run(ACT_GEOBUILD_OBJCONVERT);
    EXPECT_EQ(preselected, 0);
    // Opening for a line is enough to forget the region's choice, even though this dialog is
    // cancelled.
    Select("object_99", {line});
    WhenChoice(-2, &preselected, false);
    Run(ACT_GEOBUILD_OBJCONVERT);
    EXPECT_EQ(preselected, -1);
    Select("object_99", {region});
    WhenChoice(-2, &preselected, false);
    Run(ACT_GEOBUILD_OBJCONVERT);
    EXPECT_EQ(preselected, -1);
    // The restored region, the second region and the line: the three cancelled runs changed
    // nothing.
    EXPECT_EQ(Count("object_99"), 3);
}

TEST_F(ConversionTest, RefusalsAndAPictureOfTheChoices)
{
    const qint64 a = Add("object_1", Square(0, 0, 1));
    const qint64 b = Add("object_1", Square(3, 0, 1));
    const qint64 circle = Add("object_1", engine::GeoCircle({5, 5}, 1));
    const qint64 five =
        Add("object_1", engine::GeoRegion(Pts({{0, 0}, {2, 0}, {3, 1}, {2, 2}, {0, 2}})));
    // Two selected objects and a circle are refused before the dialog opens, so no answer is armed
    // for them. The five-point region gets as far as the dialog and is refused by the builder
    // after the choice.
    Select("object_1", {a, b});
    Run(ACT_GEOBUILD_OBJCONVERT);
    Select("object_1", {circle});
    Run(ACT_GEOBUILD_OBJCONVERT);
    Select("object_1", {five});
    WhenChoice(0);
    Run(ACT_GEOBUILD_OBJCONVERT);
    EXPECT_EQ(editor->refusals, QStringList({Refusal("Не выделен 1 объект."),
                                             Refusal("Тип объекта не поддерживается."),
                                             Refusal("Объект должен иметь 4 точки.")}));
    EXPECT_EQ(Count("object_1"), 4);

    // The region pictures, one under the other, for a person to look at.
    TFormConvToObj form;
    int kind = -1;
    int item = -1;
    form.SetObjectKind(1, kind, item);
    ASSERT_EQ(form.ComboBoxEx1->count(), 28);
    QImage sheet(200, 60 * 10, QImage::Format_ARGB32);
    sheet.fill(Qt::gray);
    QPainter painter(&sheet);
    // Steps through every third picture, from 0 to 27, so the ten rows reach the last of the 28
    // items.
    for (int i = 0; i < 10; ++i)
        painter.drawPixmap(0, 60 * i, form.ComboBoxEx1->itemIcon(i * 3 % 28).pixmap(200, 60));
    // The painter has to let go of the image before it is saved.
    painter.end();
    EXPECT_TRUE(sheet.save(kvz::test::outputPath(QStringLiteral("typical_objects.png"))));
}

} // namespace
} // namespace annotation::test
