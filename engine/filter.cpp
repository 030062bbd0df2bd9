/*
 * Compiles a small filter language into an SQL condition and order list with bound values. The
 * Lexer cuts the text into tokens, the Parser builds a tree of nodes from them, and the Emitter
 * writes the tree as SQL with a "?" for each literal, collecting the values in the same order.
 * Field names reach the SQL only as the column text the resolver returns. Compile runs the three
 * in turn and stops at the first error, which carries a message. The helpers at the top build
 * filter texts in this same language.
 */
#include "engine/filter.h"
#include "engine/filter_parser.h"

#include <QLocale>

namespace engine {

// Doubles each quote inside the text, which the Lexer turns back into one: it's becomes 'it''s'
// and is read as it's again.
QString QuoteLiteral(const QString& text)
{
    QString s = text;
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

// The field name goes in as it stands, so it must be one the Lexer reads as a single name. The
// value is always a text literal, even when it looks like a number: 12 is written '12'.
QString FieldEquals(const QString& field, const QString& value)
{
    return field + QLatin1Char('=') + QuoteLiteral(value);
}

QString QmIdEquals(qint64 id)
{
    return QStringLiteral("QmID=") + QString::number(id);
}

// Brackets keep each term whole, as "and" binds tighter than "or": "a=1 or b=2" joined with "c=3"
// gives "(a=1 or b=2) and (c=3)". A single term needs none. An empty list gives an empty text,
// which Compile takes as no condition.
static QString Join(const QStringList& terms, const char* op)
{
    if (terms.size() == 1)
        return terms.front();
    QStringList parts;
    for (const QString& t : terms)
        parts << QLatin1Char('(') + t + QLatin1Char(')');
    return parts.join(QLatin1String(op));
}

QString FilterAnd(const QStringList& terms)
{
    return Join(terms, " and ");
}

QString FilterOr(const QStringList& terms)
{
    return Join(terms, " or ");
}

namespace filter {
namespace {

enum class Tok { End, Ident, String, Number, Op, LParen, RParen, Comma, Minus };

struct Token {
    Tok type = Tok::End;
    QString text; // identifier, string value, number source or operator
    int pos = 0;
};

// Bounds the recursion of the parser and of the emitter after it. 64 nested brackets pass and the
// 65th is refused.
constexpr int kMaxDepth = 64;
// OR lists longer than this of one field compared for equality become IN (…), which keeps
// long id lists clear of SQLite's expression depth limit.
constexpr int kInListMin = 4;

class Lexer {
public:
    explicit Lexer(const QString& s) : s_(s) {}

    // False means only an error. At the end of the text it returns true with an End token, and
    // goes on doing so if called again.
    bool Next(Token& t, QString* error)
    {
        while (i_ < s_.size() && s_[i_].isSpace())
            ++i_;
        t = Token{};
        t.pos = static_cast<int>(i_) + 1;
        if (i_ >= s_.size())
            return true;
        const QChar c = s_[i_];
        // Names are ASCII only. Any other letter outside a text literal falls through to
        // "unexpected character".
        if ((c.isLetter() && c.unicode() < 128) || c == QLatin1Char('_')) {
            const qsizetype start = i_;
            while (i_ < s_.size() && s_[i_].unicode() < 128 &&
                   (s_[i_].isLetterOrNumber() || s_[i_] == QLatin1Char('_')))
                ++i_;
            t.type = Tok::Ident;
            t.text = s_.mid(start, i_ - start);
            return true;
        }
        if (c.isDigit() && c.unicode() < 128) {
            const qsizetype start = i_;
            while (i_ < s_.size() && s_[i_].unicode() < 128 && s_[i_].isDigit())
                ++i_;
            // The point needs digits on both sides: "1." fails here, and ".5" fails below because
            // no token starts with a point.
            if (i_ < s_.size() && s_[i_] == QLatin1Char('.')) {
                ++i_;
                if (i_ >= s_.size() || !s_[i_].isDigit() || s_[i_].unicode() >= 128)
                    return Error(error, "a digit must follow the decimal point");
                while (i_ < s_.size() && s_[i_].unicode() < 128 && s_[i_].isDigit())
                    ++i_;
            }
            // Without this check "12ab" would be split into a number and a name, and the error
            // would come later and be harder to understand.
            if (i_ < s_.size() && (s_[i_].isLetter() || s_[i_] == QLatin1Char('_')))
                return Error(error, "a number runs into a name");
            t.type = Tok::Number;
            t.text = s_.mid(start, i_ - start);
            return true;
        }
        if (c == QLatin1Char('\'')) {
            QString v;
            ++i_;
            for (;;) {
                if (i_ >= s_.size())
                    return Error(error, "the text literal is not closed");
                if (s_[i_] == QLatin1Char('\'')) {
                    // Two quotes in a row are one quote of the value; a single one ends the
                    // literal. Inside the literal every other character is taken as it is,
                    // non-ASCII ones included.
                    if (i_ + 1 < s_.size() && s_[i_ + 1] == QLatin1Char('\'')) {
                        v += QLatin1Char('\'');
                        i_ += 2;
                        continue;
                    }
                    ++i_;
                    break;
                }
                v += s_[i_++];
            }
            t.type = Tok::String;
            t.text = v;
            return true;
        }
        // Steps past the character first, so that the two-character operators can look at the one
        // after it.
        ++i_;
        switch (c.unicode()) {
        case '(':
            t.type = Tok::LParen;
            return true;
        case ')':
            t.type = Tok::RParen;
            return true;
        case ',':
            t.type = Tok::Comma;
            return true;
        // The sign is a token of its own and joins the number in ParseOperand, so "a=-5" and "a =
        // - 5" mean the same.
        case '-':
            t.type = Tok::Minus;
            return true;
        case '=':
            t.type = Tok::Op;
            t.text = QStringLiteral("=");
            return true;
        case '!':
            if (i_ < s_.size() && s_[i_] == QLatin1Char('=')) {
                ++i_;
                t.type = Tok::Op;
                // Both spellings of "not equal" become one operator from here on.
                t.text = QStringLiteral("<>");
                return true;
            }
            break;
        case '<':
        case '>': {
            t.type = Tok::Op;
            t.text = c;
            if (i_ < s_.size() && (s_[i_] == QLatin1Char('=') ||
                                   (c == QLatin1Char('<') && s_[i_] == QLatin1Char('>'))))
                t.text += s_[i_++];
            return true;
        }
        default:
            break;
        }
        // Goes back so that the error names the character itself: in "a ! b" it reports position
        // 3, not 4.
        --i_;
        return Error(error, "unexpected character");
    }

    int Pos() const { return static_cast<int>(i_) + 1; }

private:
    bool Error(QString* error, const char* what)
    {
        *error = QStringLiteral("Filter syntax error at position %1: %2")
                     .arg(i_ + 1)
                     .arg(QLatin1String(what));
        return false;
    }

    // Only a reference is kept, so the text must outlive the Lexer and the Parser that holds it.
    const QString& s_;
    qsizetype i_ = 0;
};

// A number stays as written until the Emitter knows the other side, because against a text column
// it is bound as text.
struct Operand {
    enum Type { Field, Text, Number } type = Text;
    Column column;
    QString text; // text value, or the number as written (sign included)
};

// Or and And use kids, with at least two of them, and Not uses exactly one. Compare and Like use
// lhs and rhs, op belongs to Compare alone and negated to Like alone.
struct Node {
    enum Type { Or, And, Not, Compare, Like } type = Compare;
    std::vector<Node> kids;
    Operand lhs, rhs;
    QByteArray op;
    bool negated = false; // not like
};

bool IsKeyword(const Token& t, const char* word)
{
    return t.type == Tok::Ident && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Recursive descent, one method per level of binding: Expr for "or", AndExpr, NotExpr, then
// Comparison. So "a=1 or b=2 and c=3" groups as "a=1 or (b=2 and c=3)", and "not a=1 and b=2"
// negates only the first part. Start must load the first token before anything else is called.
// Each method that succeeds leaves cur_ on the first token after its part.
class Parser {
public:
    Parser(const QString& text, const Resolver& resolve, QString* error)
        : lex_(text), resolve_(resolve), error_(error)
    {
    }

    bool Start() { return Advance(); }
    const Token& Current() const { return cur_; }

    bool AtOrderTail() const { return IsKeyword(cur_, "order"); }

    std::optional<Node> Expr(int depth)
    {
        if (depth > kMaxDepth)
            return Fail("the filter is nested too deeply");
        Node n;
        n.type = Node::Or;
        auto first = AndExpr(depth);
        if (!first)
            return std::nullopt;
        n.kids.push_back(std::move(*first));
        while (IsKeyword(cur_, "or")) {
            if (!Advance())
                return std::nullopt;
            auto next = AndExpr(depth);
            if (!next)
                return std::nullopt;
            n.kids.push_back(std::move(*next));
        }
        // A lone part is handed up without a wrapper, so a plain comparison does not gain an Or
        // and an And around it.
        if (n.kids.size() == 1)
            return std::move(n.kids.front());
        return n;
    }

    // "order by a [asc|desc], …" after the keyword "order" is current.
    bool OrderTail(QByteArray& out)
    {
        if (!Advance())
            return false;
        if (!IsKeyword(cur_, "by"))
            return FailBool("\"by\" expected after \"order\"");
        if (!Advance())
            return false;
        for (;;) {
            // Reserved words are refused as names, so "order by desc" is an error and not a sort
            // by a field called desc.
            if (cur_.type != Tok::Ident || IsReserved(cur_))
                return FailBool("a field name expected in the order list");
            const auto col = resolve_(cur_.text);
            if (!col) {
                *error_ = QStringLiteral("Unknown field '%1' in the filter").arg(cur_.text);
                return false;
            }
            if (!out.isEmpty())
                out += ", ";
            out += col->sql;
            if (!Advance())
                return false;
            if (IsKeyword(cur_, "asc") || IsKeyword(cur_, "desc")) {
                out += IsKeyword(cur_, "desc") ? " DESC" : " ASC";
                if (!Advance())
                    return false;
            }
            // Without a comma the list is over. What follows is not judged here; Compile checks
            // that it is the end.
            if (cur_.type != Tok::Comma)
                return true;
            if (!Advance())
                return false;
        }
    }

    // Reports where the current token starts, while the Lexer's own errors report the character it
    // stopped at.
    bool FailBool(const char* what)
    {
        *error_ = QStringLiteral("Filter syntax error at position %1: %2")
                      .arg(cur_.pos)
                      .arg(QLatin1String(what));
        return false;
    }

private:
    std::optional<Node> Fail(const char* what)
    {
        FailBool(what);
        return std::nullopt;
    }

    bool Advance() { return lex_.Next(cur_, error_); }

    static bool IsReserved(const Token& t)
    {
        for (const char* w : {"and", "or", "not", "like", "order", "by", "asc", "desc"})
            if (IsKeyword(t, w))
                return true;
        return false;
    }

    std::optional<Node> AndExpr(int depth)
    {
        Node n;
        n.type = Node::And;
        auto first = NotExpr(depth);
        if (!first)
            return std::nullopt;
        n.kids.push_back(std::move(*first));
        while (IsKeyword(cur_, "and")) {
            if (!Advance())
                return std::nullopt;
            auto next = NotExpr(depth);
            if (!next)
                return std::nullopt;
            n.kids.push_back(std::move(*next));
        }
        if (n.kids.size() == 1)
            return std::move(n.kids.front());
        return n;
    }

    std::optional<Node> NotExpr(int depth)
    {
        if (IsKeyword(cur_, "not")) {
            // A row of "not" calls this method directly without passing through Expr, so the depth
            // has to be checked here too.
            if (depth > kMaxDepth)
                return Fail("the filter is nested too deeply");
            if (!Advance())
                return std::nullopt;
            auto inner = NotExpr(depth + 1);
            if (!inner)
                return std::nullopt;
            Node n;
            n.type = Node::Not;
            n.kids.push_back(std::move(*inner));
            return n;
        }
        if (cur_.type == Tok::LParen) {
            if (!Advance())
                return std::nullopt;
            // Brackets hold a whole condition, never a single operand: "(a)=1" fails because a
            // comparison operator is expected after a.
            auto inner = Expr(depth + 1);
            if (!inner)
                return std::nullopt;
            if (cur_.type != Tok::RParen)
                return Fail("\")\" expected");
            if (!Advance())
                return std::nullopt;
            return inner;
        }
        return Comparison();
    }

    std::optional<Operand> ParseOperand()
    {
        Operand o;
        switch (cur_.type) {
        case Tok::Ident: {
            if (IsReserved(cur_))
                return FailOperand("a field name or a value expected");
            const auto col = resolve_(cur_.text);
            if (!col) {
                *error_ = QStringLiteral("Unknown field '%1' in the filter").arg(cur_.text);
                return std::nullopt;
            }
            o.type = Operand::Field;
            o.column = *col;
            break;
        }
        case Tok::String:
            o.type = Operand::Text;
            o.text = cur_.text;
            break;
        case Tok::Number:
            o.type = Operand::Number;
            o.text = cur_.text;
            break;
        case Tok::Minus:
            if (!Advance())
                return std::nullopt;
            // Exactly one sign is allowed, so "--5" is refused.
            if (cur_.type != Tok::Number)
                return FailOperand("a number expected after \"-\"");
            o.type = Operand::Number;
            o.text = QLatin1Char('-') + cur_.text;
            break;
        default:
            return FailOperand("a field name or a value expected");
        }
        if (!Advance())
            return std::nullopt;
        return o;
    }

    std::optional<Operand> FailOperand(const char* what)
    {
        FailBool(what);
        return std::nullopt;
    }

    std::optional<Node> Comparison()
    {
        auto lhs = ParseOperand();
        if (!lhs)
            return std::nullopt;
        Node n;
        n.lhs = std::move(*lhs);
        // After an operand "not" can only begin "not like"; the "not" that negates a condition
        // stands before it and is handled in NotExpr.
        if (IsKeyword(cur_, "not") || IsKeyword(cur_, "like")) {
            n.type = Node::Like;
            if (IsKeyword(cur_, "not")) {
                n.negated = true;
                if (!Advance())
                    return std::nullopt;
                if (!IsKeyword(cur_, "like"))
                    return Fail("\"like\" expected after \"not\"");
            }
        } else if (cur_.type == Tok::Op) {
            n.type = Node::Compare;
            // This text goes into the SQL unchanged. It is one of =, <>, <, >, <= and >=, the only
            // operators the Lexer produces.
            n.op = cur_.text.toLatin1();
        } else {
            return Fail("a comparison operator expected");
        }
        if (!Advance())
            return std::nullopt;
        // Both sides take a field or a value, so "5<a" and "a=b" are as valid as "a>5".
        auto rhs = ParseOperand();
        if (!rhs)
            return std::nullopt;
        n.rhs = std::move(*rhs);
        return n;
    }

    Lexer lex_;
    const Resolver& resolve_;
    QString* error_;
    Token cur_;
};

// Writes the tree as SQL. The placeholders have no numbers, so the values must be added in the
// order their "?" appear in the text.
class Emitter {
public:
    explicit Emitter(std::vector<QVariant>& params) : params_(params) {}

    QByteArray Emit(const Node& n)
    {
        switch (n.type) {
        case Node::Or:
            if (auto in = AsInList(n))
                return *in;
            return Balanced(n.kids, 0, n.kids.size(), " OR ");
        case Node::And:
            return Balanced(n.kids, 0, n.kids.size(), " AND ");
        case Node::Not:
            return "(NOT " + Emit(n.kids.front()) + ")";
        case Node::Like:
        case Node::Compare: {
            // Parameters are numbered in text order: emit the left side first.
            const QByteArray lhs = Side(n.lhs, n.rhs);
            const QByteArray rhs = Side(n.rhs, n.lhs);
            const QByteArray op = n.type == Node::Compare ? " " + n.op + " "
                                  : n.negated             ? QByteArray(" NOT LIKE ")
                                                          : QByteArray(" LIKE ");
            // Each piece comes out in its own brackets, so pieces can be joined without regard to
            // SQL's operator precedence.
            return "(" + lhs + op + rhs + ")";
        }
        }
        return {};
    }

private:
    // Splits long and/or chains in halves, so the SQL nests only logarithmically deep.
    QByteArray Balanced(const std::vector<Node>& kids, std::size_t from, std::size_t to,
                        const char* op)
    {
        if (to - from == 1)
            return Emit(kids[from]);
        // Five parts split into two and three, giving ((k0 op k1) op (k2 op (k3 op k4))): three
        // levels where a plain chain would have four.
        const std::size_t mid = from + (to - from) / 2;
        // Left and right are built in separate statements because C++ does not fix the order of
        // calls within one expression, and the values must be added from left to right.
        const QByteArray left = Balanced(kids, from, mid, op);
        const QByteArray right = Balanced(kids, mid, to, op);
        return "(" + left + op + right + ")";
    }

    std::optional<QByteArray> AsInList(const Node& n)
    {
        // Four parts are enough. All of them are checked before the first value is bound, so a
        // refusal leaves params_ untouched for Balanced.
        if (n.kids.size() < kInListMin)
            return std::nullopt;
        QByteArray column;
        for (const Node& k : n.kids) {
            // The field must stand on the left: one "5=a" among the parts sends the whole list
            // back to OR.
            if (k.type != Node::Compare || k.op != "=" || k.lhs.type != Operand::Field ||
                k.rhs.type == Operand::Field)
                return std::nullopt;
            // The resolved SQL is compared, not the name as typed, so two spellings that resolve
            // to the same column still match.
            if (column.isEmpty())
                column = k.lhs.column.sql;
            else if (column != k.lhs.column.sql)
                return std::nullopt;
        }
        // "a=1 or a=2 or a=3 or a=4" becomes "(a IN (?, ?, ?, ?))" with four values, where a
        // stands for the column's SQL.
        QByteArray sql = "(" + column + " IN (";
        for (std::size_t i = 0; i < n.kids.size(); ++i) {
            if (i)
                sql += ", ";
            sql += Side(n.kids[i].rhs, n.kids[i].lhs);
        }
        return sql + "))";
    }

    // One side of a comparison; a literal is bound in the form the other side compares in.
    QByteArray Side(const Operand& o, const Operand& other)
    {
        if (o.type == Operand::Field)
            return o.column.sql;
        const bool otherIsText = other.type == Operand::Field
                                     ? other.column.kind == ColumnKind::Text
                                     : other.type == Operand::Text;
        // Against a text column the number 007 is bound as the text "007" and keeps its zeros;
        // against another kind of column it becomes 7. A quoted literal is bound as text whatever
        // the other side is.
        if (o.type == Operand::Text || otherIsText) {
            params_.emplace_back(o.text);
        } else if (o.text.contains(QLatin1Char('.'))) {
            // The C locale reads the point as the decimal sign whatever the system's language is.
            params_.emplace_back(QLocale::c().toDouble(o.text));
        } else {
            bool ok = false;
            const qlonglong v = o.text.toLongLong(&ok);
            // A whole number too large for 64 bits, such as 9223372036854775808, is bound as a
            // double and loses exactness instead of failing.
            params_.emplace_back(ok ? QVariant(v) : QVariant(QLocale::c().toDouble(o.text)));
        }
        return "?";
    }

    std::vector<QVariant>& params_;
};

} // namespace

std::optional<Compiled> Compile(const QString& filterText, const QString& orderTail,
                                const Resolver& resolve, QString* error)
{
    QString localError;
    // The parser writes errors without a null check, so a caller that wants no text gets a local
    // one.
    if (!error)
        error = &localError;
    error->clear();
    Compiled out;

    Parser p(filterText, resolve, error);
    if (!p.Start())
        return std::nullopt;
    // An empty filter, or one that begins with "order by", has no condition, and where stays
    // empty.
    if (p.Current().type != Tok::End && !p.AtOrderTail()) {
        auto root = p.Expr(0);
        if (!root)
            return std::nullopt;
        Emitter e(out.params);
        out.where = e.Emit(*root);
    }
    if (p.AtOrderTail() && !p.OrderTail(out.orderBy))
        return std::nullopt;
    // Expr stops quietly at the first token it cannot use. "a=1)" leaves a bracket over and "a=1
    // b=2" leaves a name, and both are refused here.
    if (p.Current().type != Tok::End) {
        p.FailBool(p.Current().type == Tok::RParen ? "unbalanced \")\""
                                                   : "\"and\", \"or\" or the end expected");
        return std::nullopt;
    }

    if (!orderTail.trimmed().isEmpty()) {
        // A second parser reads this text, so positions in its errors count from the start of
        // orderTail, not of the filter.
        Parser t(orderTail, resolve, error);
        if (!t.Start())
            return std::nullopt;
        if (!t.AtOrderTail()) {
            t.FailBool("\"order by\" expected");
            return std::nullopt;
        }
        QByteArray extra;
        if (!t.OrderTail(extra))
            return std::nullopt;
        if (t.Current().type != Tok::End) {
            t.FailBool("the end of the order list expected");
            return std::nullopt;
        }
        // The filter's own order comes first and the extra one only breaks ties: "order by b" with
        // the tail "order by c desc" gives b, then c DESC.
        if (!out.orderBy.isEmpty())
            out.orderBy += ", ";
        out.orderBy += extra;
    }
    return out;
}

} // namespace filter
} // namespace engine
