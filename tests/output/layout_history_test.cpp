// Element snapshots, the preview's edit history and its element clipboard.

#include "engine/layout_file.h"
#include "engine/layout_model.h"
#include "output/layout_history.h"
#include "styles/style_codec.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;
using namespace output;

// These paths serve as keys that tell one template's entries from another's; the tests create no
// file at either of them.
const QString kA = QStringLiteral("/t/a.lyt");
const QString kB = QStringLiteral("/t/b.lyt");

// One element of every kind the layout holds, a group within a group among them.
void FillEveryKind(LayoutDocument& doc)
{
    // The counter makes the simple shapes differ, so that a mix-up between elements shows in a
    // comparison. For i = 1 the left edge is 10, the colour 255, the line width 3 and Option9 is
    // on.
    int i = 0;
    for (int kind : {kLytLine, kLytRectangle, kLytEllipse, kLytRoundRect, kLytLineUp, kLytPoint}) {
        LytElement* e = doc.Elements().Add(kind);
        e->Operation4({10.0 * i, 20, 100.0 + i, 80.5});
        e->Style().Color = 255u * static_cast<ColorRef>(i);
        e->Style().LineWidth = 2 + i;
        e->Style().FillStyle = i % 8;
        e->Style().SymbolSize = 120;
        e->SetName(QStringLiteral("e%1").arg(i));
        e->SetOption9(i % 2 == 1);
        ++i;
    }
    auto* poly = static_cast<LytPolyShape*>(doc.Elements().Add(kLytPolyline));
    poly->Operation13(Points{{1, 2}, {30, 4.5}, {7, 90}});
    auto* region = static_cast<LytPolyShape*>(doc.Elements().Add(kLytPolygon));
    region->Operation13(Points{{100, 200}, {300, 200}, {200, 400}});
    // The three texts are items 9 to 11, after six simple shapes, a polyline and a polygon. The
    // clipboard test picks item 9 by number, so an element added earlier would shift it. The angle
    // moves the frame down but leaves its height at 150, which the undo test checks.
    for (double angle : {0.0, 270.0, 45.0}) {
        auto* t = static_cast<LytText*>(doc.Elements().Add(kLytText));
        t->Operation4({500, 500 + angle, 900, 650 + angle});
        t->SetText(QStringLiteral("Текст\r\nвторая строка"));
        t->SetOption16(angle);
        t->SetOption12(2);
        t->SetOption13(1);
        t->SetOption14(3);
        t->TextStyle().Bold = true;
        t->TextStyle().FixedFontSize = 50;
    }
    auto* map = static_cast<LytMap*>(doc.Elements().Add(kLytMap));
    map->Operation4({100, 1000, 1100, 1800});
    map->SetScale(0.002);
    map->ZoomTo(25, 40);
    map->SetOption16(3);
    auto* dir = static_cast<LytDirection*>(doc.Elements().Add(kLytDirection));
    dir->Operation4({1200, 100, 1350, 350});
    dir->SetOption11(30);
    dir->SetOption12(0);
    auto* pic = static_cast<LytPicture*>(doc.Elements().Add(kLytPicture));
    pic->Operation4({1400, 100, 1800, 400});
    pic->SetOption11(QStringLiteral("/нет/картинки.png"));
    // A group of a rectangle and a group of two lines.
    LytElement* a = doc.Elements().Add(kLytLine);
    a->Operation4({0, 2000, 100, 2100});
    LytElement* b = doc.Elements().Add(kLytLine);
    b->Operation4({200, 2000, 300, 2100});
    doc.Selection().Add(a);
    doc.Selection().Add(b);
    doc.Selection().Group();
    // After Group the selection holds the new group as its first item. It is kept here so that it
    // can be grouped again with the rectangle.
    LytElement* inner = doc.Selection().Item(1);
    LytElement* c = doc.Elements().Add(kLytRectangle);
    c->Operation4({400, 2000, 500, 2300});
    doc.Selection().Clear();
    doc.Selection().Add(inner);
    doc.Selection().Add(c);
    doc.Selection().Group();
    // Leaves nothing selected, which the clipboard test relies on for its first copy to fail. The
    // outer group is the last element, and its first member is the inner group.
    doc.Selection().Clear();
}

// Element by element, as a layout file holds them (the style fields of each kind).
QByteArray Content(const LayoutDocument& doc)
{
    return WriteLayoutXml(doc);
}

TEST(LayoutSnapshot, EveryKindComesBackThroughUndo)
{
    LayoutDocument doc;
    FillEveryKind(doc);
    LayoutHistory h(doc);
    // The full layout has to be recorded before it is cleared, and the empty one after. Undo then
    // steps from the second entry back to the first.
    h.PushHistory(kA);
    const QByteArray before = Content(doc);
    const int count = doc.Elements().Count();

    doc.Elements().Clear();
    h.PushHistory(kA);
    // Finding a step moves the history index without touching the layout; RestoreHistory then has
    // to be called to bring the elements back.
    ASSERT_TRUE(h.FindUndoStep(kA));
    h.RestoreHistory(h.HistoryIndex());
    ASSERT_EQ(doc.Elements().Count(), count);
    // The layout is as it was, to the last field (styles by their StyleStrings).
    h.TakeBaseline();
    EXPECT_FALSE(h.LayoutChanged());
    LayoutDocument reference;
    // The reference is rebuilt from XML taken before the clearing, so it does not depend on the
    // history under test. Both sides then go through ReadElement and are compared in the same
    // form.
    ASSERT_TRUE(ReadLayoutXml(before, reference));
    for (int i = 1; i <= count; ++i) {
        myLytElement x, y;
        ReadElement(*doc.Elements().Item(i), x);
        ReadElement(*reference.Elements().Item(i), y);
        EXPECT_TRUE(SameElement(x, y)) << "element " << i;
    }
    // Texts at 270 and at 0 keep their frames; at 45 too.
    for (int i = 1; i <= count; ++i) {
        if (auto* t = dynamic_cast<LytText*>(doc.Elements().Item(i))) {
            EXPECT_EQ(t->Bounds().Height(), 150) << t->Option16();
        }
    }
}

TEST(LayoutSnapshot, StylesAreKeptAsTheirKindsWriteThem)
{
    Style s;
    s.Color = 255;
    s.LineWidth = 7;
    s.FillColor = 0xFF0000;
    s.FillStyle = 3;
    s.SymbolCode = 36;
    s.SymbolSize = 240;
    // The element's kind decides which encoder is used for one and the same style. Texts are
    // written as line styles, and a group has no style text at all.
    EXPECT_EQ(StyleTextOf(kLytLine, s), styles::LineStyleToStr(s));
    EXPECT_EQ(StyleTextOf(kLytEllipse, s), styles::RegionStyleToStr(s));
    EXPECT_EQ(StyleTextOf(kLytPoint, s), styles::PointStyleToStr(s));
    EXPECT_EQ(StyleTextOf(kLytText, s), styles::LineStyleToStr(s));
    EXPECT_TRUE(StyleTextOf(kLytGroup, s).isEmpty());
}

TEST(LayoutHistory, UndoRedoAndTheRedoTail)
{
    LayoutDocument doc;
    LayoutHistory h(doc);
    // A template just opened: its baseline and one entry; undo finds nothing.
    h.InvalidateTemplateHistory(kA);
    h.TakeBaseline();
    h.PushHistory(kA);
    EXPECT_FALSE(h.FindUndoStep(kA));

    // Follows the order of a real edit: the change is seen against the old baseline, then the
    // baseline is renewed and the state recorded. A failed assertion in here leaves the lambda but
    // not the test.
    auto edit = [&](double left) {
        doc.Elements().Add(kLytRectangle)->Operation4({left, 0, left + 100, 100});
        ASSERT_TRUE(h.LayoutChanged());
        h.TakeBaseline();
        h.PushHistory(kA);
        EXPECT_FALSE(h.LayoutChanged());
    };
    edit(0);
    edit(200);
    edit(400);
    // The opening entry plus three edits, holding 0, 1, 2 and 3 rectangles. Two undos therefore
    // reach one rectangle, and a redo returns to two.
    ASSERT_EQ(h.HistoryCount(), 4);

    ASSERT_TRUE(h.FindUndoStep(kA));
    h.RestoreHistory(h.HistoryIndex());
    ASSERT_TRUE(h.FindUndoStep(kA));
    h.RestoreHistory(h.HistoryIndex());
    EXPECT_EQ(doc.Elements().Count(), 1);
    ASSERT_TRUE(h.FindRedoStep(kA));
    h.RestoreHistory(h.HistoryIndex());
    EXPECT_EQ(doc.Elements().Count(), 2);

    // An edit after the undo drops the state that could have been redone.
    h.TakeBaseline();
    edit(600);
    EXPECT_FALSE(h.FindRedoStep(kA));
    // The edit was made from entry 2, so the old entry 3 is dropped and the new state takes its
    // place. The count stays at 4.
    EXPECT_EQ(h.HistoryCount(), 4);
    ASSERT_TRUE(h.FindUndoStep(kA));
    h.RestoreHistory(h.HistoryIndex());
    EXPECT_EQ(doc.Elements().Count(), 2);
}

TEST(LayoutHistory, OtherTemplatesAreSkippedAndReopeningForgets)
{
    LayoutDocument doc;
    LayoutHistory h(doc);
    auto step = [&](const QString& t) {
        doc.Elements().Add(kLytEllipse);
        h.TakeBaseline();
        h.PushHistory(t);
    };
    h.PushHistory(kA); // 0: a, empty
    step(kA);          // 1: a, 1 element
    h.InvalidateTemplateHistory(kB);
    step(kB); // 2: b
    step(kB); // 3: b
    // Back on a without reopening it: undo from b's entries walks over them to a's.
    ASSERT_TRUE(h.FindUndoStep(kA));
    // The search passes over entry 2, which belongs to the other template, and goes from 3
    // straight to 1.
    EXPECT_EQ(h.HistoryIndex(), 1);
    ASSERT_TRUE(h.FindUndoStep(kA));
    EXPECT_EQ(h.HistoryIndex(), 0);
    EXPECT_TRUE(h.FindRedoStep(kA));
    EXPECT_EQ(h.HistoryIndex(), 1);
    EXPECT_FALSE(h.FindRedoStep(kA));
    // A search that finds nothing leaves the index where it was.
    EXPECT_EQ(h.HistoryIndex(), 1);

    // Opening a again invalidates its entries; b's stay.
    h.InvalidateTemplateHistory(kA);
    // Invalidating resets the index to -1 but keeps the slots, so the other template's entries
    // stay at 2 and 3.
    EXPECT_EQ(h.HistoryIndex(), -1);
    EXPECT_TRUE(h.History()[0].HistoryFile.isEmpty());
    // The count still reads 1 after the elements are gone, so it must not be used to index the
    // elements of an invalidated entry.
    EXPECT_EQ(h.History()[1].ElementCount, 1);
    EXPECT_TRUE(h.History()[1].Elements.empty());
    EXPECT_FALSE(h.History()[2].HistoryFile.isEmpty());
    EXPECT_TRUE(h.History()[2].HistoryFile.endsWith(QStringLiteral(".lyt")));
    h.PushHistory(kA);
    // The four old slots remain and the new state is appended as the fifth. The emptied entries no
    // longer belong to the template, so undo finds no step.
    EXPECT_EQ(h.HistoryCount(), 5);
    EXPECT_FALSE(h.FindUndoStep(kA));
}

TEST(LayoutHistory, GroupsCountAsChangedOnlyWhenTheyAre)
{
    LayoutDocument doc;
    FillEveryKind(doc);
    LayoutHistory h(doc);
    h.TakeBaseline();
    EXPECT_FALSE(h.LayoutChanged());
    // A member moved inside the group.
    auto* group = dynamic_cast<LytGroup*>(doc.Elements().Item(doc.Elements().Count()));
    ASSERT_TRUE(group);
    LytElement* member = dynamic_cast<LytGroup*>(group->Item(1))->Item(2);
    // A zero offset leaves the frame as it was and must not count as a change. The colour set next
    // lies two groups deep, so the comparison has to descend into nested groups to notice it.
    member->Offset(0, 0);
    EXPECT_FALSE(h.LayoutChanged());
    member->Style().Color = 0x00FF00;
    EXPECT_TRUE(h.LayoutChanged());
}

TEST(LayoutClipboard, PastedGroupsAreNewCopiesInTheSamePlace)
{
    LayoutDocument doc;
    FillEveryKind(doc);
    LayoutHistory h(doc);
    // With nothing selected there is nothing to copy, and the clipboard is still empty, so both
    // calls report failure.
    EXPECT_FALSE(h.CopySelection());
    EXPECT_FALSE(h.PasteClipboard());
    LytElement* group = doc.Elements().Item(doc.Elements().Count());
    LytElement* text = doc.Elements().Item(9);
    doc.Selection().Add(group);
    doc.Selection().Add(text);
    ASSERT_TRUE(h.CopySelection());
    const int count = doc.Elements().Count();
    doc.Selection().Clear();

    ASSERT_TRUE(h.PasteClipboard());
    // The copies are appended in the order of selection, the group first and then the text, and
    // they become the new selection.
    ASSERT_EQ(doc.Elements().Count(), count + 2);
    EXPECT_EQ(doc.Selection().Count(), 2);
    LytElement* copy = doc.Elements().Item(count + 1);
    EXPECT_NE(copy, group);
    EXPECT_EQ(copy->ElementType(), kLytGroup);
    EXPECT_EQ(copy->Bounds(), group->Bounds());
    EXPECT_EQ(static_cast<LytGroup*>(copy)->Count(), 2);
    EXPECT_EQ(doc.Elements().Item(count + 2)->Bounds(), text->Bounds());
    // The clipboard stays filled, also after the template changes.
    doc.Elements().Clear();
    // The originals have been cleared from the layout, so the paste must work from the clipboard's
    // own data.
    EXPECT_TRUE(h.PasteClipboard());
    EXPECT_EQ(doc.Elements().Count(), 2);
}

TEST(LayoutSnapshot, ShapeCacheLendsPointsToAShapeWithout)
{
    LayoutDocument doc;
    auto* poly = static_cast<LytPolyShape*>(doc.Elements().Add(kLytPolyline));
    poly->Operation13(Points{{0, 0}, {50, 50}});
    LayoutHistory h(doc);
    h.CacheShapePoints();
    ASSERT_EQ(h.Cache().Count, 1);
    // A shape with the cached frame but no points of its own.
    LytPolyShape bare(kLytPolyline);
    bare.Operation4(poly->Bounds());
    myLytElementBase rec;
    ASSERT_TRUE(ReadElementBase(bare, rec, &h.Cache()));
    EXPECT_EQ(rec.Points.Count(), 2);
    // The same record is read again without the cache. It must end with no points, so reading has
    // to clear what the previous read left in it.
    ASSERT_TRUE(ReadElementBase(bare, rec));
    EXPECT_EQ(rec.Points.Count(), 0);
}

} // namespace
