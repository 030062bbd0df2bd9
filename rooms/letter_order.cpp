/*
 * Puts buildings, structures, land and rooms into listing order and proposes the next letter and
 * number for a new structure. The letter order runs a fixed series of passes over the records:
 * each pass appends what it matches to the result and marks it as placed, so a record belongs to
 * the earliest pass that accepts it and moving a pass changes the outcome. The overloads taking a
 * recordset only read it into a vector and hand that to the vector overloads. Entries refer back
 * to their records by 1-based reading position, so the numbers hold only while the source keeps
 * its order.
 */
#include "rooms/letter_order.h"

#include "common/text_routines.h"
#include "engine/recordset.h"
#include "rooms/room_records.h"

#include <algorithm>

namespace rooms {

namespace {

// The 28 capitals the letters are made of (no Ё, Й, Ъ, Ы, Ь).
const QStringList& Capitals()
{
    static const QStringList capitals =
        QString::fromUtf8("А Б В Г Д Е Ж З И К Л М Н О П Р С Т У Ф Х Ц Ч Ш Щ Э Ю Я")
            .split(QLatin1Char(' '));
    return capitals;
}

// Builds the numeral greedily, taking the largest value that still fits: 94 gives XC, then IV.
// Zero or a negative number gives an empty text.
QString Roman(int n)
{
    // The values must stay in descending order with the subtractive pairs between them; without
    // the 4 entry, 4 would come out as IIII.
    static const std::pair<int, const char*> digits[] = {
        {100, "C"}, {90, "XC"}, {50, "L"}, {40, "XL"}, {10, "X"},
        {9, "IX"},  {5, "V"},   {4, "IV"}, {1, "I"},
    };
    QString text;
    for (const auto& [value, letters] : digits) {
        while (n >= value) {
            text += QLatin1String(letters);
            n -= value;
        }
    }
    return text;
}

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// How many leading characters identify a letter: two for the "2А" series, otherwise one.
int PrefixLength(const QString& letter)
{
    return letter.startsWith(QLatin1Char('2')) ? 2 : 1;
}

// Compares only the identifying prefix, so "А1" and "А-2" are like "А", and "2А1" is like "2А" but
// not like "А". The size test also keeps an empty text from matching an empty letter.
bool StartsLike(const QString& text, const QString& letter)
{
    const int n = PrefixLength(letter);
    return text.size() >= n && text.left(n) == letter.left(n);
}

// Lowers only the letter, never the text: for "А" it accepts "а1" and rejects "А1", which
// StartsLike takes.
bool StartsLikeLower(const QString& text, const QString& letter)
{
    const int n = PrefixLength(letter);
    return text.size() >= n && text.left(n) == letter.left(n).toLower();
}

// Tells letters that name a kind of part instead of starting with the main letter, so the parent
// letter alone ties them to a building. The two passes use different lists and prefixes; the match
// is case-sensitive.
bool IsSuffixLetter(const QString& letter, bool secondPass)
{
    const QStringList first = {U("мс"), U("пд"),  U("пг"),  U("цэ"),
                               U("тэ"), U("мс'"), U("пг'"), U("п/пд'")};
    const QStringList second = {U("мс"), U("пд"),  U("пг"),  U("цп"),
                                U("тп"), U("мс'"), U("пг'"), U("п/пд'")};
    if ((secondPass ? second : first).contains(letter))
        return true;
    if (secondPass)
        return letter.startsWith(U("Під")) || letter.startsWith(U("ог"));
    return letter.startsWith(U("Под"));
}

// Splits the order text at "|" and ",", keeping the first spelling of each letter: "А, Б|а" gives
// "А" and "Б". The default "А" applies only to a wholly empty text.
QStringList MainLetters(const QString& orderText)
{
    if (orderText.isEmpty())
        return {U("А")};
    QString text = orderText;
    text.replace(QLatin1Char(','), QLatin1Char('|'));
    QStringList letters;
    for (const QString& piece : text.split(QLatin1Char('|'))) {
        const QString letter = piece.trimmed();
        // An empty piece must not get through: as a main letter it would equal the empty parent
        // letter of each top-level record, and pass 1 would claim them all.
        if (letter.isEmpty() || letters.contains(letter, Qt::CaseInsensitive))
            continue;
        letters << letter;
    }
    return letters;
}

// Collects the result while remembering which records are already in it. It keeps a reference to
// the records, which must outlive it, and placed_ runs parallel to them by index.
class Placer {
public:
    explicit Placer(const std::vector<LetterSource>& records)
        : records_(records), placed_(records.size(), false)
    {
    }

    // Appends the still unplaced records that satisfy the predicate, in source order. The member
    // pointer chooses which flag of the new entry is set.
    template <typename Pred> void Step(Pred pred, bool LETTERREC::*flag)
    {
        for (std::size_t i = 0; i < records_.size(); ++i)
            if (!placed_[i] && pred(records_[i]))
                Place(i, flag);
    }
    // Looks at unplaced records only, so a record taken by an earlier pass no longer influences
    // later choices.
    template <typename Pred> bool Any(Pred pred) const
    {
        for (std::size_t i = 0; i < records_.size(); ++i)
            if (!placed_[i] && pred(records_[i]))
                return true;
        return false;
    }
    // Does not check whether the record is placed already; callers test that first, or the record
    // would be listed twice.
    void Place(std::size_t i, bool LETTERREC::*flag)
    {
        const LetterSource& r = records_[i];
        LETTERREC e;
        e.Number = static_cast<int>(i) + 1;
        e.Letter = r.Letter;
        e.ObjName = r.ObjName;
        e.ParentLetter = r.ParentLetter;
        e.Field8 = r.Field8;
        e.*flag = true;
        out.push_back(e);
        placed_[i] = true;
    }
    bool Placed(std::size_t i) const { return placed_[i]; }
    const std::vector<LetterSource>& Records() const { return records_; }

    TDinLetterRec out;

private:
    const std::vector<LetterSource>& records_;
    std::vector<bool> placed_;
};

} // namespace

const QStringList& LetterOrderTable()
{
    static const QStringList table = [] {
        // Latin capitals that look like Cyrillic ones, after their twins.
        const QString twins = U("АAВBЕEКKМMНHОOРPСCТTУYХX");
        QStringList t;
        for (const QString& c : Capitals()) {
            t << c;
            const qsizetype at = twins.indexOf(c);
            if (at >= 0 && at % 2 == 0)
                t << QString(twins[at + 1]);
        }
        for (const QString& c : Capitals())
            t << QLatin1Char('2') + c;
        // The same text the recordset overload stores for an empty letter, so records without a
        // letter follow the lettered ones.
        t << QStringLiteral(" ");
        return t;
    }();
    return table;
}

const QStringList& NextLetterTable()
{
    static const QStringList table = [] {
        QStringList t = Capitals();
        for (const QString& c : Capitals())
            t << QLatin1Char('2') + c;
        return t;
    }();
    return table;
}

const QStringList& RomanNumeralTable()
{
    static const QStringList table = [] {
        QStringList t;
        for (int n = 1; n <= 200; ++n)
            t << Roman(n);
        t << QStringLiteral("-");
        return t;
    }();
    return table;
}

// The steps go from narrow to broad, and the last one accepts anything, so the result holds every
// record exactly once.
TDinLetterRec BuildLetterOrder(const std::vector<LetterSource>& records, const QString& orderText)
{
    Placer p(records);
    using R = const LetterSource&;

    // Pass 1: the main letters of the order text with their parts and other forms.
    for (const QString& m : MainLetters(orderText)) {
        // When an unplaced record of this letter has a class, the letter's whole group is taken in
        // one sweep in source order, and only the flags tell main, part and other apart. Otherwise
        // the steps below regroup it.
        if (p.Any([&](R r) { return r.Letter == m && !r.ClassId.isEmpty(); })) {
            for (std::size_t i = 0; i < records.size(); ++i) {
                const LetterSource& r = records[i];
                if (p.Placed(i) || (r.Letter != m && r.ParentLetter != m))
                    continue;
                p.Place(i, r.Letter == m             ? &LETTERREC::IsMain
                           : StartsLike(r.Letter, m) ? &LETTERREC::IsSub
                                                     : &LETTERREC::IsOther);
            }
            continue;
        }
        // Example for the letter "А": the records "а", "мс" and "А1", all with parent "А", then
        // "А" itself, come out as "А", "А1", "мс", "а", that is as numbers 4, 3, 2, 1.
        p.Step([&](R r) { return r.Letter == m && r.ParentLetter.isEmpty(); }, &LETTERREC::IsMain);
        p.Step([&](R r) { return StartsLike(r.Letter, m) && r.ParentLetter == m; },
               &LETTERREC::IsSub);
        p.Step([&](R r) { return IsSuffixLetter(r.Letter, false) && r.ParentLetter == m; },
               &LETTERREC::IsSub);
        p.Step(
            [&](R r) {
                return StartsLikeLower(r.Letter, m) && r.Letter.contains(QLatin1Char('-')) &&
                       r.ParentLetter == m;
            },
            &LETTERREC::IsSub);
        p.Step(
            [&](R r) {
                return StartsLikeLower(r.Letter, m) && !r.Letter.contains(QLatin1Char('-')) &&
                       r.ParentLetter == m;
            },
            &LETTERREC::IsOther);
        // Takes whatever else has this parent, so it has to stay behind the more specific steps.
        p.Step([&](R r) { return r.ParentLetter == m; }, &LETTERREC::IsOther);
    }

    // Pass 2: the letter table.
    for (const QString& t : LetterOrderTable()) {
        if (p.Any([&](R r) { return r.Letter == t && !r.ClassId.isEmpty(); })) {
            p.Step([&](R r) { return r.Letter == t || r.ParentLetter == t; }, &LETTERREC::IsTable);
            continue;
        }
        // The text before the first hyphen must equal the table letter, so "Б-1" is listed with
        // "Б" and ahead of "Б1", which the next step takes.
        p.Step(
            [&](R r) {
                return r.Letter.section(QLatin1Char('-'), 0, 0) == t && r.ParentLetter.isEmpty();
            },
            &LETTERREC::IsTable);
        p.Step([&](R r) { return StartsLike(r.Letter, t) && r.ParentLetter.isEmpty(); },
               &LETTERREC::IsTable);
        p.Step([&](R r) { return StartsLike(r.Letter, t) && StartsLike(r.ParentLetter, t); },
               &LETTERREC::IsTable);
        p.Step([&](R r) { return IsSuffixLetter(r.Letter, true) && StartsLike(r.ParentLetter, t); },
               &LETTERREC::IsTable);
        p.Step(
            [&](R r) {
                return StartsLikeLower(r.Letter, t) && r.Letter.contains(QLatin1Char('-')) &&
                       r.ParentLetter.left(1) == t;
            },
            &LETTERREC::IsTable);
        p.Step(
            [&](R r) {
                return StartsLikeLower(r.Letter, t) && !r.Letter.contains(QLatin1Char('-')) &&
                       StartsLike(r.ParentLetter, t);
            },
            &LETTERREC::IsTable);
        p.Step([&](R r) { return StartsLike(r.ParentLetter, t); }, &LETTERREC::IsTable);
    }

    // Pass 3: ordinary letters the table does not know.
    const QString special = U("№IXV123456789*");
    p.Step([&](R r) { return r.Letter.isEmpty() || !special.contains(r.Letter[0]); },
           &LETTERREC::IsTable);

    // Pass 4: Roman-numbered structures.
    for (const QString& roman : RomanNumeralTable())
        p.Step([&](R r) { return r.Letter == roman; }, &LETTERREC::IsRest);

    // Pass 5: numbered structures (№12 goes with 12).
    for (int n = 1; n <= 1001; ++n) {
        // Compared as text, with up to five characters after "№": "№12" joins "12", while "№12а"
        // matches no number and is left to pass 6.
        const QString number = QString::number(n);
        p.Step(
            [&](R r) {
                return r.Letter == number ||
                       (r.Letter.startsWith(U("№")) && r.Letter.mid(1, 5) == number);
            },
            &LETTERREC::IsNumbered);
    }

    // Pass 6: the rest, land last.
    p.Step([](R r) { return r.Letter != QLatin1String("*"); }, &LETTERREC::IsRest);
    // Only "*" entries can still be unplaced here.
    p.Step([](R) { return true; }, &LETTERREC::IsRest);
    return std::move(p.out);
}

void BuildLetterOrder(engine::Recordset& recordset, const QString& orderText,
                      TDinLetterRec& entries, int& count)
{
    std::vector<LetterSource> records;
    for (recordset.MoveFirst(); !recordset.IsEOF(); recordset.MoveNext()) {
        const auto text = [&](const char* name) {
            return NullAsEmpty(recordset.GetFieldValueText(QString::fromLatin1(name)));
        };
        LetterSource r;
        r.Letter = text(field::Letter);
        // Gives the record a letter the table knows; left empty, it would wait for pass 3.
        if (r.Letter.isEmpty())
            r.Letter = QStringLiteral(" ");
        r.ParentLetter = text(field::ParentLetter);
        r.ObjName = text(field::ObjName);
        r.Field8 = text(field::Field8);
        r.ClassId = text(field::ClassId);
        // The "*" lets land without a parent letter slip past the table and pass 3, down to the
        // final step.
        if (text(field::Level) == QLatin1String("land")) {
            r.Letter = QStringLiteral("*");
            r.ObjName = text(field::LandType);
        }
        records.push_back(r);
    }
    entries = BuildLetterOrder(records, orderText);
    count = static_cast<int>(entries.size());
}

// The letter plays no part in the sorting, so rooms of different letters mix within a flat. Blank
// fields get substitutes first: a room without a flat is listed with flat 1, one without a letter
// gets "А".
TDinLetterRec BuildRoomOrder(const std::vector<RoomSource>& records)
{
    struct Padded {
        QString letter, number, flat;
    };
    std::vector<Padded> padded;
    QStringList flats;
    QStringList numbers;
    for (const RoomSource& r : records) {
        Padded p;
        p.letter = r.Letter.isEmpty() ? U("А") : r.Letter;
        p.number = PadRoomNumber(r.RoomNumber.isEmpty() ? QStringLiteral(" ") : r.RoomNumber);
        p.flat = common::PadText(r.Flat.isEmpty() ? QStringLiteral("1") : r.Flat, 5, true,
                                 QLatin1Char('0'));
        flats << p.flat;
        numbers << p.number;
        padded.push_back(p);
    }
    const auto sortUnique = [](QStringList& list) {
        std::stable_sort(list.begin(), list.end(), [](const QString& a, const QString& b) {
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        });
        list.erase(std::unique(list.begin(), list.end()), list.end());
    };
    sortUnique(flats);
    sortUnique(numbers);

    TDinLetterRec out;
    // The nesting sets the precedence: flat, then number, then source order. Pairs that no room
    // has add nothing.
    for (const QString& flat : flats) {
        for (const QString& number : numbers) {
            for (std::size_t i = 0; i < padded.size(); ++i) {
                if (padded[i].flat != flat || padded[i].number != number)
                    continue;
                LETTERREC e;
                e.Number = static_cast<int>(i) + 1;
                e.Letter = padded[i].letter;
                // The entry carries the padded texts, not the ones read from the record.
                e.RoomNumber = padded[i].number;
                e.Flat = padded[i].flat;
                out.push_back(e);
            }
        }
    }
    return out;
}

void BuildRoomOrder(engine::Recordset& recordset, TDinLetterRec& entries, int& count)
{
    std::vector<RoomSource> records;
    for (recordset.MoveFirst(); !recordset.IsEOF(); recordset.MoveNext()) {
        const auto text = [&](const char* name) {
            return NullAsEmpty(recordset.GetFieldValueText(QString::fromLatin1(name)));
        };
        // The values fill RoomSource by position and are all strings, so a swapped pair would
        // still compile.
        records.push_back({text(field::Letter), text(field::RoomNumber), text(field::Flat)});
    }
    entries = BuildRoomOrder(records);
    count = static_cast<int>(entries.size());
}

// The last match in the list wins, not the highest, so the result depends on the caller's order.
// "А", "Б", "№3" without parents propose "В" and 4.
NextLetterProposal ProposeNextLetter(const std::vector<std::pair<QString, QString>>& letters)
{
    QString lastLetter;
    QString lastNumber;
    for (const auto& [letter, parent] : letters) {
        if (letter.isEmpty() || letter == QLatin1String(" ") || !parent.isEmpty())
            continue;
        // Skips letters starting in lower case, such as "а" or "мс". Digits and "№" have no case
        // and pass.
        if (letter[0] != letter[0].toUpper())
            continue;
        if (letter.startsWith(U("№")) || common::IsIntegerText(letter)) {
            lastNumber = letter;
            lastNumber.remove(U("№"));
        } else {
            const QChar c = letter[0];
            lastLetter =
                c >= QLatin1Char('1') && c <= QLatin1Char('9') ? letter.left(2) : letter.left(1);
        }
    }
    NextLetterProposal p;
    bool ok = false;
    const int number = lastNumber.toInt(&ok);
    // No number, or text that is not a whole number, counts as 0 and proposes 1.
    p.Number = (ok ? number : 0) + 1;
    const QStringList& table = NextLetterTable();
    // A letter outside the table is treated like no letter at all, and the proposal is "А".
    const qsizetype at = lastLetter.isEmpty() ? -1 : table.indexOf(lastLetter);
    if (at < 0)
        p.Letter = table.first();
    else if (at + 1 < table.size())
        p.Letter = table.at(at + 1);
    else
        p.Letter = QStringLiteral("3") + table.first(); // after 2Я the letters go on with a 3
    return p;
}

} // namespace rooms
