/*
 * Checks the replacement of outdated symbol codes by current ones, first on bare codes and then
 * over a stored dataset. One list of code pairs feeds the lookup, finality and library tests, so a
 * pair added there goes through all three. The dataset test builds its own data source in a
 * temporary folder and reads the codes back after the pass.
 */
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
    // A second pass must change nothing, so no new code may itself be an old one: 352 gives 342,
    // and 342 must give 342.
    for (const Upgrade& u : kUpgrades)
        EXPECT_EQ(UpgradedSymbolCode(u.newCode), u.newCode) << u.newCode;
    // 60083 and 60085 sit either side of 60084, and -341 and 3410 look like 341; an exact match
    // alone may be replaced.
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

#include "engine/dataset.h"
#include "engine/datasource.h"
#include "engine/geometry.h"
#include "engine/recordset.h"
#include "engine/workspace.h"

#include <QTemporaryDir>

TEST(SymbolUpgrade, PassOverADatasetChangesOnlyOldPointCodes)
{
    QTemporaryDir dir;
    engine::Workspace ws;
    auto ds = ws.CreateDataSource(QDir(dir.path()).filePath(QStringLiteral("kvz.sdb")),
                                  QStringLiteral("kvz"), 14);
    ASSERT_TRUE(ds);
    auto d = ds->CreateDataset(QStringLiteral("object_1"), engine::kDatasetMixed, 0,
                               engine::Rect{-100, 100, 100, -100});
    ASSERT_TRUE(d);
    // The filter is false for every row, so this recordset opens empty and serves just for adding.
    auto rs = d->Query(QStringLiteral("-1>0"));
    auto addPoint = [&](int code) {
        engine::GeoPoint p(code % 7, 0);
        p.EnsureStyle().SymbolCode = code;
        ASSERT_TRUE(rs->AddNew(p));
        ASSERT_TRUE(rs->Update());
    };
    addPoint(5130);
    addPoint(2260);
    addPoint(36);
    // A region with a symbol code in its style is not a point symbol.
    engine::GeoRegion region(engine::Points{{0, 0}, {1, 0}, {1, 1}});
    region.EnsureStyle().SymbolCode = 5130;
    ASSERT_TRUE(rs->AddNew(region));
    ASSERT_TRUE(rs->Update());

    // 5130 and 2260 count; 36 is already current and the region is passed over.
    EXPECT_EQ(UpgradeSymbolCodesInDataset(*d), 2);
    std::vector<int> codes;
    auto all = d->Query(QString());
    for (all->MoveFirst(); !all->IsEOF(); all->MoveNext())
        codes.push_back(all->GetGeometry()->GetStyle()->SymbolCode);
    EXPECT_EQ(codes, (std::vector<int>{1300, 1300, 36, 5130}));
    // The first pass stored its changes, so nothing is left to replace.
    EXPECT_EQ(UpgradeSymbolCodesInDataset(*d), 0);
}
