/*
 * Checks the filter language that Dataset::Query accepts, from plain comparisons to order tails,
 * and the helpers that build filter text from values. Before each test SetUp writes the eight rows
 * of kRows into a new dataset, so a record's QmID is its place in that table and the expected
 * results can be read off it. Run sends a filter through Query and returns the ids in result
 * order. Filters that must be refused go to Query directly, where a null recordset and an error
 * text are expected.
 */
#include "engine_fixture.h"

#include "engine/filter.h"

#include <sqlite3.h>

using namespace engine;
using kvz::test::EngineTest;
using kvz::test::Square;
using kvz::test::TextField;
using kvz::test::WideBounds;

namespace {

// A null field1 is left unset in the record, while an empty string is written; row 5 and row 7
// hold this difference, and field1='' must find row 7 alone.
struct Row {
    const char* type;
    const char* level;
    const char* field1;
    const char* classid;
    const char* letter;
};

// QmID 1..8 in this order.
const Row kRows[] = {
    {"wall", "room", "1", "2", "Б"},        {"column", "house", "007", "1", "А"},
    {"door", "line", "7", "1", "Б"},        {"label", "house", "x' OR '1'='1", "2", "А"},
    {"window", "land", nullptr, "10", "В"}, {"empty", "line-el", "O'Brien", "1", "А"},
    {"wall", "house", "", "", "Б"},         {"label", "room", "1000001", "2", "Б"},
};

class FilterTest : public EngineTest {
protected:
    void SetUp() override
    {
        ds = Create();
        d = ds->CreateDataset(QStringLiteral("object_1"), kDatasetMixed, 0, WideBounds());
        // Size 100 is needed because the longest field1 value, x' OR '1'='1, has 12 characters,
        // more than the default of 10.
        for (const char* f : {"type_", "level_", "field1", "classid", "letter"})
            ASSERT_TRUE(d->CreateField(TextField(QLatin1String(f), 100)));
        auto rs = d->Query(QStringLiteral("-1>0"));
        int i = 0;
        for (const Row& r : kRows) {
            // The squares lie side by side, each with area 1 and perimeter 4, which the QmArea and
            // QmPerimeter case relies on to match all eight.
            ASSERT_TRUE(rs->AddNew(Square(i++, 0, 1)));
            rs->SetFieldValue(QStringLiteral("type_"), QString::fromUtf8(r.type));
            rs->SetFieldValue(QStringLiteral("level_"), QString::fromUtf8(r.level));
            if (r.field1)
                rs->SetFieldValue(QStringLiteral("field1"), QString::fromUtf8(r.field1));
            rs->SetFieldValue(QStringLiteral("classid"), QString::fromUtf8(r.classid));
            rs->SetFieldValue(QStringLiteral("letter"), QString::fromUtf8(r.letter));
            ASSERT_TRUE(rs->Update());
        }
        // Comes after the last row: the test of refused filters later expects Modified() to be
        // false, so the inserts above must no longer count as changes by then.
        ds->Operation43();
    }

    std::vector<qint64> Run(const QString& filter, const QString& tail = {})
    {
        auto rs = d->Query(filter, true, nullptr, tail);
        EXPECT_TRUE(rs) << filter.toStdString() << ": "
                        << EngineError().Description().toStdString();
        // A failed query returns an id that no row has. An empty list would pass unnoticed in the
        // cases that expect no records.
        return rs ? rs->IDs() : std::vector<qint64>{99999};
    }

    DataSourcePtr ds;
    DatasetPtr d;
};

using Ids = std::vector<qint64>;

} // namespace

// Order of the ids is part of each expectation. For "order by classid, letter" the classids sort
// as text: the empty one (7), then "1" (2, 6, 3), "10" (5) and "2" (4, 1, 8). Within "1" the
// letter А puts 2 and 6 before 3, and equal keys fall back to rising QmID. That fallback stays
// rising under desc too, as 1, 3, 7, 8 show for the letter Б.
TEST_F(FilterTest, FiltersThePartsWriteSelectTheRightRecordsInOrder)
{
    const struct {
        const char* filter;
        const char* tail;
        Ids expected;
    } cases[] = {
        {"", "", {1, 2, 3, 4, 5, 6, 7, 8}},
        {"   ", "", {1, 2, 3, 4, 5, 6, 7, 8}},
        {"-1>0", "", {}},
        {"QmID=5", "", {5}},
        {"QmID = 3 or QmID=1", "", {1, 3}},
        {"QmID>6", "", {7, 8}},
        {"QmID<=2", "", {1, 2}},
        {"QmID<>1 and QmID!=2 and QmID < 5", "", {3, 4}},
        {"type_='wall'", "", {1, 7}},
        {"type_='wall' or type_='column'", "", {1, 2, 7}},
        {"type_='door' or type_='window' or type_='empty'", "", {3, 5, 6}},
        {"type_='wall' or type_='window' or type_='door' or type_='empty'", "", {1, 3, 5, 6, 7}},
        {"type_='label' AND field1='1000001'", "", {8}},
        {"type_='label' and field1='1000001'", "", {8}},
        {"TYPE_='label' And Field1='1000001'", "", {8}},
        {"level_='room' and field1='1'", "", {1}},
        {"(type_='wall' or type_='label') and level_='house'", "", {4, 7}},
        {"not type_='wall'", "", {2, 3, 4, 5, 6, 8}},
        {"NOT (type_='wall' OR type_='label')", "", {2, 3, 5, 6}},
        // Text comparison: leading zeros count, numbers compare as text.
        {"field1='007'", "", {2}},
        {"field1='7'", "", {3}},
        {"field1=7", "", {3}},
        {"classid>'1'", "", {1, 4, 5, 8}},
        {"field1=''", "", {7}},
        // Quotes inside literals, doubled.
        {"field1='O''Brien'", "", {6}},
        {"field1='x'' OR ''1''=''1'", "", {4}},
        {"type_ like 'w%'", "", {1, 5, 7}},
        {"type_ not like '%a%'", "", {2, 3, 5, 6}},
        {"QmArea=1 and QmPerimeter>3.5 and QmUserID=0", "", {1, 2, 3, 4, 5, 6, 7, 8}},
        {"QmID=-1", "", {}},
        // Order tails, in the filter or as the last argument; ties by QmID.
        {"", "order by classid, letter", {7, 2, 6, 3, 5, 4, 1, 8}},
        {"level_='house' or level_='line' or level_='line-el' or level_='land'",
         "order by classid, letter",
         {7, 2, 6, 3, 5, 4}},
        {"level_='house' order by classid, letter", "", {7, 2, 4}},
        {"order by letter desc", "", {5, 1, 3, 7, 8, 2, 4, 6}},
        {"type_='label' ORDER BY QmID DESC", "", {8, 4}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(QString::fromUtf8(c.filter), QString::fromUtf8(c.tail)), c.expected)
            << c.filter << " | " << c.tail;
}

TEST_F(FilterTest, BadFiltersAndInjectionAttemptsFailAndRunNothing)
{
    const char* bad[] = {
        "type_='wall",                           // literal not closed
        "type_=\"wall\"",                        // double quotes are not literals
        "type_='wall' or",                       // dangling operator
        "(type_='wall'",                         // unbalanced
        "type_='wall')",                         // unbalanced
        "type_ == 'wall'",                       // no such operator
        "nosuchfield='1'",                       // unknown field
        "type_='a' order by nosuchfield",        // unknown order field
        "type_='a' order classid",               // missing by
        "type_='wall'; DROP TABLE kvz_datasets", // statements never run
        "type_='wall' --",                       // comments are not part of the language
        "1=1; DELETE FROM a1",
        "type_='x' OR 1=1) OR (1=1",
        "a1.c1='wall'", // internal names are not fields
        "QmID=5 union select name from sqlite_master",
        "type_ in ('wall')",
        "type_='wall' and",
        "field1=1.",
        "12abc=1",
        "type_=@x",
        "type_=?",
        "QmID=0x10",
    };
    for (const char* f : bad) {
        // Cleared for each filter, so that a message left by the previous one cannot satisfy the
        // check below.
        EngineError().Clear();
        EXPECT_FALSE(d->Query(QString::fromUtf8(f))) << f;
        EXPECT_FALSE(EngineError().Description().isEmpty()) << f;
    }
    // The separate order tail has to pass the same checks as text inside the filter.
    EXPECT_FALSE(d->Query(QString(), true, nullptr, QStringLiteral("order by nosuchfield")));
    EXPECT_FALSE(d->Query(QString(), true, nullptr, QStringLiteral("order by type_; DROP")));
    // After all the refusals a valid filter still has to run; no row has type x, so the count is
    // 0.
    EXPECT_FALSE(d->Query(QString::fromUtf8("type_='x'"))->RecordCount());

    // Deep nesting is refused, not run into a stack overflow.
    QString deep;
    for (int i = 0; i < 5000; ++i)
        deep += QLatin1Char('(');
    deep += QStringLiteral("QmID=1");
    for (int i = 0; i < 5000; ++i)
        deep += QLatin1Char(')');
    EXPECT_FALSE(d->Query(deep));

    // Nothing changed.
    EXPECT_FALSE(ds->Modified());
    // All eight rows and the one dataset must remain, so neither the DROP nor the DELETE text has
    // been carried out.
    EXPECT_EQ(d->RecordCount(), 8);
    EXPECT_EQ(ds->Datasets().Count(), 1);
}

TEST_F(FilterTest, QuotingHelpersKeepValuesIntact)
{
    // Values read from a project are outside input: built through the helpers they only ever
    // match themselves.
    const QString evil = QStringLiteral("x' OR '1'='1");
    // Each inner quote is doubled and the whole is wrapped in quotes. Pasted in raw, the value
    // would end the literal after x and add a condition that is true for all rows; quoted, it
    // matches row 4 alone.
    EXPECT_EQ(QuoteLiteral(evil), QStringLiteral("'x'' OR ''1''=''1'"));
    EXPECT_EQ(Run(FieldEquals(QStringLiteral("field1"), evil)), Ids{4});
    // Rows 4 and 8 are both labels, and only row 8 also has this field1.
    EXPECT_EQ(Run(FilterAnd({FieldEquals(QStringLiteral("type_"), QStringLiteral("label")),
                             FieldEquals(QStringLiteral("field1"), QStringLiteral("1000001"))})),
              Ids{8});
    EXPECT_EQ(Run(FilterOr({QmIdEquals(2), QmIdEquals(6)})), (Ids{2, 6}));
    EXPECT_EQ(Run(FieldEquals(QStringLiteral("field1"), QStringLiteral("O'Brien"))), Ids{6});
    EXPECT_EQ(FilterAnd({}), QString());
}

// A long flat list must run although deep parentheses are refused. SQLite's default limit on
// expression depth is 1000 and a plain chain of ORs nests one level per term, so 3000 terms cannot
// simply be passed on as one chain.
TEST_F(FilterTest, LongIdListsRun)
{
    QStringList terms;
    for (int i = 1; i <= 3000; ++i)
        terms << QmIdEquals(i);
    EXPECT_EQ(Run(terms.join(QStringLiteral(" or "))).size(), 8u);
    QStringList mixed;
    // Alternating the fields keeps the list from being a run of comparisons on one field. Even
    // numbers are compared with type_, which holds no digits, so only the odd ids 1, 3, 5 and 7
    // are found.
    for (int i = 1; i <= 3000; ++i)
        mixed << (i % 2 ? QmIdEquals(i) : FieldEquals(QStringLiteral("type_"), QString::number(i)));
    EXPECT_EQ(Run(mixed.join(QStringLiteral(" or "))), (Ids{1, 3, 5, 7}));
}
