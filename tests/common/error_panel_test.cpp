/*
 * Checks the message panel that sits in the lower left corner of a map widget. ShowRefusal puts a
 * fixed opening before the reason, while ShowText takes the text unchanged; both make the hidden
 * panel visible. A click on the panel or its close button hides it again.
 */
#include "common/error_panel.h"
#include "tests/support/qt_printers.h"

#include <QApplication>
#include <QMouseEvent>
#include <QToolButton>

#include <gtest/gtest.h>

TEST(ErrorPanel, RefusalTextAndLook)
{
    QWidget map;
    map.resize(800, 500);
    // The panel is a child of the map but lives on the stack, so it must be declared after the
    // map: it is then destroyed first and the map does not try to delete it.
    common::ErrorPanel panel(&map);
    map.show();
    EXPECT_FALSE(panel.isVisible());
    panel.ShowRefusal(QString::fromUtf8("Нет выделенных объектов."));
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.Caption(), QString::fromUtf8("Невозможно выполнить: Нет выделенных объектов."));
    EXPECT_EQ(panel.size(), QSize(409, 43));
    // At the lower left corner, also after the map changed its size.
    EXPECT_EQ(panel.x(), 4);
    EXPECT_EQ(panel.y() + panel.height(), 500 - 4);
    map.resize(900, 700);
    // Nothing is called on the panel between the resize and this check, so it has to follow its
    // parent by itself.
    EXPECT_EQ(panel.y() + panel.height(), 700 - 4);
    EXPECT_EQ(panel.CloseButton()->toolTip(), QString::fromUtf8("Закрыть окно"));
    EXPECT_EQ(panel.CloseButton()->size(), QSize(12, 12));
}

TEST(ErrorPanel, AWholeTextStandsAsItIs)
{
    QWidget map;
    map.resize(800, 500);
    common::ErrorPanel panel(&map);
    map.show();
    // The text holds a carriage return, which must come back from Caption() untouched.
    const QString text = QString::fromUtf8("Невозможно создать точку пересечения, точки "
                                           "переcечения окружностей\rне совпали с заданным "
                                           "направлением.");
    panel.ShowText(text);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.Caption(), text);
    panel.ShowRefusal(QString::fromUtf8("Нет выделения."));
    EXPECT_EQ(panel.Caption(), QString::fromUtf8("Невозможно выполнить: Нет выделения."));
}

TEST(ErrorPanel, ClickAndCloseButtonHideIt)
{
    QWidget map;
    map.resize(800, 500);
    common::ErrorPanel panel(&map);
    map.show();
    panel.ShowRefusal(QStringLiteral("a"));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(100, 20), QPointF(100, 20), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&panel, &press);
    EXPECT_FALSE(panel.isVisible());

    panel.ShowRefusal(QStringLiteral("b"));
    panel.CloseButton()->click();
    EXPECT_FALSE(panel.isVisible());
    // A new refusal replaces the text.
    panel.ShowRefusal(QStringLiteral("c"));
    EXPECT_EQ(panel.Caption(), QString::fromUtf8("Невозможно выполнить: c"));
    // With true the caption is emptied as well as the panel hidden.
    panel.HidePanel(true);
    EXPECT_TRUE(panel.Caption().isEmpty());
}
