#include "app/main_form.h"

#include <gtest/gtest.h>

TEST(MainForm, CaptionIsProductNameAndVersion)
{
    app::MainForm form;
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("QuonКВЗ (российская версия)® v1.5.220300"));
}
