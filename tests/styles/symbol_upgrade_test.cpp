#include "engine/resource_library.h"
#include "styles/symbol_upgrade.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>

using namespace styles;

namespace {

struct Upgrade {
    int oldCode;
    int newCode;
};

const Upgrade kUpgrades[] = {{341, 36},  {352, 342}, {88, 342},    {2260, 1300},  {5130, 1300},
                             {8310, 84}, {3170, 31}, {5152, 2360}, {9340, 1300},  {9350, 1300},
                             {9310, 36}, {9370, 36}, {9520, 84},   {60084, 60047}};

TEST(SymbolUpgrade, OldCodesGetTheirCurrentCodes)
{
    for (const Upgrade& u : kUpgrades)
        EXPECT_EQ(UpgradedSymbolCode(u.oldCode), u.newCode) << u.oldCode;
}

TEST(SymbolUpgrade, OnePassIsFinalAndOtherCodesStay)
{
    for (const Upgrade& u : kUpgrades)
        EXPECT_EQ(UpgradedSymbolCode(u.newCode), u.newCode) << u.newCode;
    for (int code : {0, 36, 1300, 2360, 100001, 60047, 60083, 60085, 342, -341, 3410})
        EXPECT_EQ(UpgradedSymbolCode(code), code) << code;
}

TEST(SymbolUpgrade, EveryCurrentCodeIsInTheShippedLibrary)
{
    engine::SymbolLibrary lib;
    ASSERT_TRUE(lib.LoadFromFile(
        QDir(kvz::test::sourceDir()).filePath(QStringLiteral("resources/defaultsymlib.sym"))));
    for (const Upgrade& u : kUpgrades)
        EXPECT_TRUE(lib.Contains(u.newCode)) << u.newCode;
}

} // namespace
