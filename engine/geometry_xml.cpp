/*
 * Converts geometries to XML text and back. Writing walks the geometry recursively and streams
 * elements into a string. Reading takes two stages: Parse loads the text into a tree of Nodes,
 * then Reader builds geometries from that tree, matching lower-cased local element names. The
 * FromXML members go through ReadInto, which checks the kind and touches the target only after the
 * text has been read successfully. Writer and Reader share element and attribute names, so a
 * change on one side needs the same change on the other.
 */
#include "engine/geometry_xml.h"

#include "engine/engine_error.h"
#include "engine/geometry_group.h"
#include "engine/geometry_shapes.h"
#include "engine/geometry_text.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace engine {

namespace {

const QString kGml = QStringLiteral("http://www.opengis.net/gml");
const QString kOwn = QString::fromLatin1(kGeometryXmlNamespace);
// Bounds the recursion of both ReadNode and Reader::Geometry. The root is level 0 and level 32
// still passes. ReadNode counts each XML element, so one nested group costs it two levels (the
// member element and the group), while Geometry counts only groups.
constexpr int kMaxDepth = 32;

QString Num(double v)
{
    // QString::number ignores the user's locale, so the decimal sign is a point, as Numbers
    // expects when it splits at commas. 0.1 comes out as 0.10000000000000001, which parses to the
    // same double.
    return QString::number(v, 'g', 17);
}

QString PosList(const Points& pts)
{
    QStringList s;
    for (const Point& p : pts.Data())
        s << Num(p.X) << Num(p.Y);
    return s.join(QLatin1Char(' '));
}

class Writer {
public:
    // The stream writer keeps the pointer, so the string must outlive this object.
    explicit Writer(QString* out) : w_(out)
    {
        w_.setAutoFormatting(true);
        w_.setAutoFormattingIndent(1);
        // Declared before the first start element, both prefixes land on the root element. Without
        // this Qt would invent prefixes of its own.
        w_.writeNamespace(kGml, QStringLiteral("gml"));
        w_.writeNamespace(kOwn, QStringLiteral("kvz"));
    }
    void Document(const Geometry& g)
    {
        w_.writeStartDocument();
        Element(g);
        w_.writeEndDocument();
    }

private:
    // Writes one geometry and calls itself for group members. The casts rely on GeometryType()
    // naming the real class, since nothing else checks it.
    void Element(const Geometry& g)
    {
        switch (g.GeometryType()) {
        case kGeoPoint: {
            const auto& p = static_cast<const GeoPoint&>(g);
            w_.writeStartElement(kGml, QStringLiteral("Point"));
            w_.writeTextElement(kGml, QStringLiteral("pos"), Num(p.X) + ' ' + Num(p.Y));
            w_.writeEndElement();
            return;
        }
        case kGeoRect: {
            const auto& r = static_cast<const GeoRect&>(g);
            w_.writeStartElement(kOwn, QStringLiteral("Rect"));
            w_.writeTextElement(kGml, QStringLiteral("lowerCorner"),
                                Num(r.Corner1().X) + ' ' + Num(r.Corner1().Y));
            w_.writeTextElement(kGml, QStringLiteral("upperCorner"),
                                Num(r.Corner2().X) + ' ' + Num(r.Corner2().Y));
            w_.writeEndElement();
            return;
        }
        case kGeoText:
            Text(static_cast<const GeoText&>(g));
            return;
        case kGeoCompound: {
            const auto& c = static_cast<const GeoCompound&>(g);
            w_.writeStartElement(kGml, QStringLiteral("MultiGeometry"));
            // Members count from 1. Each gets its own geometryMember, in which the reader looks
            // for the member geometry.
            for (int i = 1; i <= c.PartCount(); ++i) {
                w_.writeStartElement(kGml, QStringLiteral("geometryMember"));
                Element(*c.Member(i));
                w_.writeEndElement();
            }
            w_.writeEndElement();
            return;
        }
        // Both kinds are written as a plain polygon, so a parallelogram comes back from the reader
        // as a GeoRegion. The line kinds below work the same way with GeoLine.
        case kGeoRegion:
        case kGeoParallelogram:
            Polygon(static_cast<const GeoRegion&>(g));
            return;
        case kGeoLine:
        case kGeoParallelLines:
            Line(static_cast<const GeoLine&>(g));
            return;
        default:
            break;
        }
        // The region form is tried first, so a shape that offers both forms is stored as an area.
        // A shape that offers neither writes nothing.
        if (std::unique_ptr<GeoRegion> r = g.ConvertToRegion(kDefaultSegments))
            Polygon(*r);
        else if (std::unique_ptr<GeoLine> l = g.ConvertToLine(kDefaultSegments))
            Line(*l);
    }

    void Line(const GeoLine& l)
    {
        // Only a line of exactly one part takes the short form. A line without parts becomes an
        // empty MultiLineString, which Reader::Lines accepts and turns back into a line without
        // parts.
        if (l.PartCount() == 1) {
            LineString(l.Parts().front());
            return;
        }
        w_.writeStartElement(kGml, QStringLiteral("MultiLineString"));
        for (const Points& part : l.Parts()) {
            w_.writeStartElement(kGml, QStringLiteral("lineStringMember"));
            LineString(part);
            w_.writeEndElement();
        }
        w_.writeEndElement();
    }

    void LineString(const Points& pts)
    {
        w_.writeStartElement(kGml, QStringLiteral("LineString"));
        w_.writeTextElement(kGml, QStringLiteral("posList"), PosList(pts));
        w_.writeEndElement();
    }

    void Polygon(const GeoRegion& r)
    {
        w_.writeStartElement(kGml, QStringLiteral("Polygon"));
        // Position alone decides the element name, not the ring's direction or nesting. A second
        // separate outer ring is therefore also called interior. Reader::Polygons treats both
        // names alike.
        bool first = true;
        for (const Points& ring : r.Parts()) {
            w_.writeStartElement(kGml,
                                 first ? QStringLiteral("exterior") : QStringLiteral("interior"));
            w_.writeStartElement(kGml, QStringLiteral("LinearRing"));
            w_.writeTextElement(kGml, QStringLiteral("posList"), PosList(ring));
            w_.writeEndElement();
            w_.writeEndElement();
            first = false;
        }
        w_.writeEndElement();
    }

    void Text(const GeoText& t)
    {
        // Reader::Text looks these attributes up by exactly the same spelling: element names are
        // lower-cased on reading, attribute names are not.
        const TextStyle& s = t.GetTextStyle();
        auto flag = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
        w_.writeStartElement(kOwn, QStringLiteral("Text"));
        w_.writeAttribute(QStringLiteral("align"), QString::number(s.Align));
        w_.writeAttribute(QStringLiteral("font"), s.FontName);
        w_.writeAttribute(QStringLiteral("fixedFontSize"), QString::number(s.FixedFontSize));
        w_.writeAttribute(QStringLiteral("fontWidth"), Num(s.FontWidth));
        w_.writeAttribute(QStringLiteral("fontHeight"), Num(s.FontHeight));
        w_.writeAttribute(QStringLiteral("angle"), Num(s.Angle));
        w_.writeAttribute(QStringLiteral("bold"), flag(s.Bold));
        w_.writeAttribute(QStringLiteral("italic"), flag(s.Italic));
        w_.writeAttribute(QStringLiteral("flag15"), flag(s.Flag15));
        w_.writeAttribute(QStringLiteral("shadow"), flag(s.Shadow));
        w_.writeAttribute(QStringLiteral("underline"), flag(s.Underline));
        w_.writeAttribute(QStringLiteral("strikeout"), flag(s.Strikeout));
        w_.writeAttribute(QStringLiteral("transparent"), flag(s.Transparent));
        w_.writeAttribute(QStringLiteral("fixedSize"), flag(s.FixedSize));
        w_.writeAttribute(QStringLiteral("color"), QString::number(s.Color));
        w_.writeAttribute(QStringLiteral("backColor"), QString::number(s.BackColor));
        w_.writeAttribute(QStringLiteral("field18"), QString::number(s.Field18));
        for (const TextPart& p : t.Parts()) {
            w_.writeStartElement(kOwn, QStringLiteral("TextPart"));
            w_.writeAttribute(QStringLiteral("x"), Num(p.X));
            w_.writeAttribute(QStringLiteral("y"), Num(p.Y));
            w_.writeAttribute(QStringLiteral("angle"), Num(p.Angle));
            // XML readers turn a bare CR into LF: write it as a character reference.
            const QStringList pieces = p.Text.split(QLatin1Char('\r'));
            // A text of "a", CR, "b" splits into two pieces with one reference between them. A
            // leading CR gives an empty first piece, so its reference is still written before the
            // second.
            for (qsizetype i = 0; i < pieces.size(); ++i) {
                if (i > 0)
                    w_.writeEntityReference(QStringLiteral("#13"));
                w_.writeCharacters(pieces[i]);
            }
            w_.writeEndElement();
        }
        w_.writeEndElement();
    }

    QXmlStreamWriter w_;
};

// ---- reading -------------------------------------------------------------------------------

// A small element tree: enough for geometry documents, and it keeps the reader simple.
struct Node {
    QString name; // local name, lower-cased
    QXmlStreamAttributes attributes;
    // Character data directly inside this element, without that of its children. In elements that
    // hold children it includes the indentation, which the users of those nodes ignore.
    QString text;
    std::vector<Node> children;

    // Gives the first direct child of that name, or null. The name must be passed in lower case to
    // match, and the pointer stays valid only while the tree is left unchanged.
    const Node* Child(const QString& n) const
    {
        for (const Node& c : children)
            if (c.name == n)
                return &c;
        return nullptr;
    }
};

// Expects the reader to stand on a start element and returns once the matching end element is
// consumed. Because each recursive call eats its child's end element, the first end element seen
// at this level is its own.
bool ReadNode(QXmlStreamReader& r, Node& node, int depth)
{
    if (depth > kMaxDepth) {
        r.raiseError(QStringLiteral("The geometry is nested too deeply"));
        return false;
    }
    node.name = r.name().toString().toLower();
    node.attributes = r.attributes();
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            // The child is filled in place. The reference to back() holds during the call because
            // nothing is added to this vector until the call returns.
            node.children.emplace_back();
            if (!ReadNode(r, node.children.back(), depth + 1))
                return false;
        } else if (r.isCharacters()) {
            // Text can arrive in several tokens, for instance around a comment or a CDATA section,
            // so it is appended rather than assigned.
            node.text += r.text();
        } else if (r.isEndElement()) {
            return true;
        } else if (r.isEntityReference()) {
            // Character references such as the #13 that Writer::Text produces are delivered as
            // characters and do not come this way.
            r.raiseError(QStringLiteral("Entities are not accepted"));
            return false;
        }
    }
    // Reached when the input ends before this element was closed; the caller then takes the
    // message from the stream reader.
    return !r.hasError();
}

struct Document {
    Node root;
    QString kindName; // qualified name of the geometry element
    // Points into root itself or into its children. A copied Document would still point into the
    // source, so Parse fills the caller's object in place.
    const Node* geometry = nullptr;
};

// Fills doc from the text, or returns false with a message in error.
bool Parse(const QString& xml, Document& doc, QString& error)
{
    QXmlStreamReader r(xml);
    while (!r.atEnd() && !r.isStartElement()) {
        r.readNext();
        // XML allows a document type declaration only ahead of the root element, so looking for it
        // in this loop is enough.
        if (r.isDTD()) {
            error = QStringLiteral("Document type declarations are not accepted");
            return false;
        }
    }
    if (!r.isStartElement()) {
        error = r.hasError() ? r.errorString() : QStringLiteral("No geometry element");
        return false;
    }
    doc.kindName = r.qualifiedName().toString();
    if (!ReadNode(r, doc.root, 0)) {
        error = r.errorString();
        return false;
    }
    // ReadNode stops at the end of the root element. Reading on lets the parser report bad content
    // behind it, such as a second root.
    while (!r.atEnd())
        r.readNext();
    if (r.hasError() && r.error() != QXmlStreamReader::PrematureEndOfDocumentError) {
        error = r.errorString();
        return false;
    }
    doc.geometry = &doc.root;
    // The name was lower-cased without its prefix, so the wrapper is recognised in either case.
    // Its first child is the geometry and further children are ignored.
    if (doc.root.name == QLatin1String("quonmapgeometry")) {
        if (doc.root.children.empty()) {
            error = QStringLiteral("The geometry wrapper is empty");
            return false;
        }
        doc.geometry = &doc.root.children.front();
    }
    return true;
}

// Appends to out, so that several pos elements can be collected into one list. Any run of blanks
// and commas separates: "1,2 3,4" and "1 2 3 4" both give four numbers. Empty text succeeds and
// adds nothing. After a failure out may hold the numbers read before the bad one.
bool Numbers(const QString& text, std::vector<double>& out)
{
    const QStringList items =
        text.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts);
    for (const QString& item : items) {
        bool ok = false;
        const double v = QLocale::c().toDouble(item, &ok);
        // The conversion can accept words such as "nan" and "inf", which must not become
        // coordinates.
        if (!ok || !std::isfinite(v))
            return false;
        out.push_back(v);
    }
    return true;
}

// Builds geometries from the Node tree. Its methods signal failure by returning false or null, and
// error then holds the first message recorded.
class Reader {
public:
    QString error;

    // Looks for posList first, then coordinates, then separate pos children. An element with none
    // of these yields no points and still succeeds.
    bool PointsOf(const Node& n, Points& pts)
    {
        const Node* list = n.Child(QStringLiteral("poslist"));
        if (!list)
            list = n.Child(QStringLiteral("coordinates"));
        std::vector<double> v;
        if (list) {
            if (!Numbers(list->text, v))
                return Error(QStringLiteral("Bad coordinates"));
        } else {
            // A list of gml:pos elements.
            for (const Node& c : n.children)
                if (c.name == QLatin1String("pos") && !Numbers(c.text, v))
                    return Error(QStringLiteral("Bad coordinates"));
        }
        // Checked before pairing, because the loop below reads v[i + 1]: "1 2 3 4" gives (1, 2)
        // and (3, 4), while "1 2 3" stops here.
        if (v.size() % 2 != 0)
            return Error(QStringLiteral("Coordinates come in x y pairs"));
        for (std::size_t i = 0; i < v.size(); i += 2)
            pts.AddXY(v[i], v[i + 1]);
        return true;
    }

    // Demands exactly two numbers, so a position with a height, such as "1 2 3", is refused. The
    // child name must be in lower case.
    bool PointOf(const Node& n, Point& p, const QString& child)
    {
        const Node* c = n.Child(child);
        std::vector<double> v;
        if (!c || !Numbers(c->text, v) || v.size() != 2)
            return Error(QStringLiteral("Bad point"));
        p = {v[0], v[1]};
        return true;
    }

    // A missing or empty attribute leaves v untouched, so the value the caller put there serves as
    // the default. Integer and Flag follow the same rule.
    bool Number(const Node& n, const char* attr, double& v)
    {
        const QString text = n.attributes.value(QLatin1String(attr)).toString();
        if (text.isEmpty())
            return true;
        bool ok = false;
        v = QLocale::c().toDouble(text, &ok);
        return ok && std::isfinite(v) ? true : Error(QStringLiteral("Bad number"));
    }

    // A template because the integer fields of the text style need not share one type. Only whole
    // decimal numbers parse; "1.5" is an error.
    template <typename Int> bool Integer(const Node& n, const char* attr, Int& v)
    {
        const QString text = n.attributes.value(QLatin1String(attr)).toString();
        if (text.isEmpty())
            return true;
        bool ok = false;
        const qlonglong x = text.toLongLong(&ok);
        if (!ok)
            return Error(QStringLiteral("Bad number"));
        v = static_cast<Int>(x);
        return true;
    }

    // "0" and "false" in any case mean false, and any other non-empty text means true. No text is
    // an error, so the result is true throughout; it exists to let the call stand in the && chain
    // of Text.
    bool Flag(const Node& n, const char* attr, bool& v)
    {
        const QString text = n.attributes.value(QLatin1String(attr)).toString();
        if (!text.isEmpty())
            v = text != QLatin1String("0") &&
                text.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
        return true;
    }

    // Chooses by local name, so the element's prefix plays no part. Depth grows by one for each
    // group entered.
    GeometryPtr Geometry(const Node& n, int depth)
    {
        if (depth > kMaxDepth)
            return Null(QStringLiteral("The geometry is nested too deeply"));
        const QString& k = n.name;
        if (k == QLatin1String("point")) {
            auto p = std::make_unique<GeoPoint>();
            Point q;
            // Without a pos child the older coordinates form is tried, such as "5,7". If that is
            // missing too, PointOf reports the error.
            const QString child = n.Child(QStringLiteral("pos")) ? QStringLiteral("pos")
                                                                 : QStringLiteral("coordinates");
            if (!PointOf(n, q, child))
                return nullptr;
            p->X = q.X;
            p->Y = q.Y;
            return p;
        }
        // Single and multiple forms end in the same class, with one part for each LineString. A
        // line that fails halfway is dropped whole.
        if (k == QLatin1String("linestring") || k == QLatin1String("multilinestring")) {
            auto l = std::make_unique<GeoLine>();
            return Lines(n, *l) ? std::move(l) : nullptr;
        }
        if (k == QLatin1String("polygon") || k == QLatin1String("multipolygon")) {
            auto r = std::make_unique<GeoRegion>();
            return Polygons(n, *r) ? std::move(r) : nullptr;
        }
        if (k == QLatin1String("rect")) {
            Point a, b;
            if (!PointOf(n, a, QStringLiteral("lowercorner")) ||
                !PointOf(n, b, QStringLiteral("uppercorner")))
                return nullptr;
            return std::make_unique<GeoRect>(a, b);
        }
        if (k == QLatin1String("text"))
            return Text(n);
        if (k == QLatin1String("multigeometry")) {
            auto c = std::make_unique<GeoCompound>();
            // A geometryMembers element may hold several geometries, so all children of each
            // member element are read. Other children of the group are skipped, but one unreadable
            // member makes the whole group fail.
            for (const Node& m : n.children) {
                if (m.name != QLatin1String("geometrymember") &&
                    m.name != QLatin1String("geometrymembers"))
                    continue;
                for (const Node& member : m.children) {
                    GeometryPtr g = Geometry(member, depth + 1);
                    if (!g)
                        return nullptr;
                    c->AddGeometry(*g);
                }
            }
            return c;
        }
        return Null(QStringLiteral("Unknown geometry element \"%1\"").arg(n.name));
    }

    // Adds one part per LineString. For the multiple form it looks two levels down, through the
    // member element to the LineString, and calls itself on each one found, so parts keep document
    // order.
    bool Lines(const Node& n, GeoLine& l)
    {
        if (n.name == QLatin1String("linestring")) {
            Points pts;
            if (!PointsOf(n, pts))
                return false;
            l.AddPart(pts);
            return true;
        }
        for (const Node& m : n.children)
            for (const Node& ls : m.children)
                if (ls.name == QLatin1String("linestring") && !Lines(ls, l))
                    return false;
        return true;
    }

    // Rings of all polygons go into the one region in document order. A MultiPolygon of two
    // polygons with one hole each gives four parts, and which hole belonged to which polygon is
    // not recorded.
    bool Polygons(const Node& n, GeoRegion& r)
    {
        if (n.name == QLatin1String("polygon")) {
            for (const Node& side : n.children) {
                if (side.name != QLatin1String("exterior") &&
                    side.name != QLatin1String("interior"))
                    continue;
                const Node* ring = side.Child(QStringLiteral("linearring"));
                Points pts;
                // PointsOf may already have recorded a more exact message; Error keeps that one.
                if (!ring || !PointsOf(*ring, pts))
                    return Error(QStringLiteral("Bad polygon ring"));
                r.AddPart(pts);
            }
            return true;
        }
        for (const Node& m : n.children)
            for (const Node& p : m.children)
                if (p.name == QLatin1String("polygon") && !Polygons(p, r))
                    return false;
        return true;
    }

    GeometryPtr Text(const Node& n)
    {
        auto t = std::make_unique<GeoText>();
        TextStyle s;
        // Tested by presence rather than by content, so an empty font attribute is taken over
        // while a missing one leaves the default of TextStyle.
        if (n.attributes.hasAttribute(QLatin1String("font")))
            s.FontName = n.attributes.value(QLatin1String("font")).toString();
        // The chain stops at the first bad attribute. Attributes that are absent keep the defaults
        // of s.
        const bool ok =
            Integer(n, "align", s.Align) && Integer(n, "fixedFontSize", s.FixedFontSize) &&
            Number(n, "fontWidth", s.FontWidth) && Number(n, "fontHeight", s.FontHeight) &&
            Number(n, "angle", s.Angle) && Flag(n, "bold", s.Bold) && Flag(n, "italic", s.Italic) &&
            Flag(n, "flag15", s.Flag15) && Flag(n, "shadow", s.Shadow) &&
            Flag(n, "underline", s.Underline) && Flag(n, "strikeout", s.Strikeout) &&
            Flag(n, "transparent", s.Transparent) && Flag(n, "fixedSize", s.FixedSize) &&
            Integer(n, "color", s.Color) && Integer(n, "backColor", s.BackColor) &&
            Integer(n, "field18", s.Field18);
        if (!ok)
            return nullptr;
        t->SetTextStyle(s);
        for (const Node& c : n.children) {
            if (c.name != QLatin1String("textpart"))
                continue;
            TextPart part;
            // Taken unchanged, with its blanks and line breaks, because they belong to the text
            // shown.
            part.Text = c.text;
            if (!Number(c, "x", part.X) || !Number(c, "y", part.Y) ||
                !Number(c, "angle", part.Angle))
                return nullptr;
            t->AddPart(part);
        }
        return t;
    }

private:
    // Keeps the first message, which comes from the innermost failure. Returning false lets
    // callers report and leave in one statement.
    bool Error(const QString& text)
    {
        if (error.isEmpty())
            error = text;
        return false;
    }
    GeometryPtr Null(const QString& text)
    {
        Error(text);
        return nullptr;
    }
};

GeometryPtr ReadDocument(const QString& xml)
{
    // The reader works on a pointer into this tree, so doc has to live until the geometry is
    // built.
    Document doc;
    QString error;
    if (!Parse(xml, doc, error))
        return Fail(QStringLiteral("Bad geometry text: %1").arg(error), GeometryPtr{});
    Reader reader;
    GeometryPtr g = reader.Geometry(*doc.geometry, 0);
    if (!g)
        return Fail(QStringLiteral("Bad geometry text: %1").arg(reader.error), GeometryPtr{});
    return g;
}

// Reads a document of one of the given kinds into target (unchanged on failure).
template <typename T> bool ReadInto(const QString& xml, T& target, std::initializer_list<int> types)
{
    GeometryPtr g = ReadDocument(xml);
    if (!g)
        return false;
    for (int type : types)
        if (g->GeometryType() == type) {
            // The assignment below replaces the whole object, and the XML carries no such style.
            // It is copied by value first because the pointer from GetStyle() refers to the
            // target's own state.
            std::optional<Style> style;
            if (const Style* s = target.GetStyle())
                style = *s;
            // The cast is good only because the type code matched, so each code in the list must
            // stand for class T.
            target = static_cast<T&>(*g);
            if (style)
                target.SetStyle(*style);
            else
                target.ClearStyle();
            return true;
        }
    return Fail(QStringLiteral("The geometry text holds another kind of geometry"), false);
}

} // namespace

QString GeometryToXML(const Geometry& g)
{
    QString out;
    Writer(&out).Document(g);
    return out;
}

GeometryPtr GeometryFromXML(const QString& xml)
{
    return ReadDocument(xml);
}

// Reads only as far as the geometry element, which makes it cheaper than a full read but no proof
// that the rest is well formed.
QString GeometryXmlKind(const QString& xml)
{
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            QString name = r.qualifiedName().toString();
            if (name.toLower() == QLatin1String("quonmapgeometry")) {
                // The reader still stands on the wrapper's start element, so the comma expression
                // advances first and tests afterwards. Testing first would find the wrapper again.
                while (!r.atEnd() && !(r.readNext(), r.isStartElement())) {
                }
                if (!r.isStartElement())
                    return {};
                name = r.qualifiedName().toString();
            }
            const qsizetype colon = name.indexOf(QLatin1Char(':'));
            // "gml:Polygon" gives "polygon"; a name without a prefix gives an empty string.
            return colon < 0 ? QString() : name.mid(colon + 1).toLower();
        }
    }
    return {};
}

QString GeoPoint::ToXML() const
{
    return GeometryToXML(*this);
}

bool GeoPoint::FromXML(const QString& xml)
{
    return ReadInto(xml, *this, {kGeoPoint});
}

QString GeoLine::ToXML() const
{
    return GeometryToXML(*this);
}

// A LineString and a MultiLineString both read as GeoLine, so one type code covers both.
bool GeoLine::FromXML(const QString& xml)
{
    return ReadInto(xml, *this, {kGeoLine});
}

QString GeoRegion::ToXML() const
{
    return GeometryToXML(*this);
}

// Accepts Polygon and MultiPolygon text alike, including the text written for a parallelogram.
bool GeoRegion::FromXML(const QString& xml)
{
    return ReadInto(xml, *this, {kGeoRegion});
}

QString GeoRect::ToXML() const
{
    return GeometryToXML(*this);
}

// Only the Rect element will do: a polygon that happens to be rectangular is another kind and is
// refused.
bool GeoRect::FromXML(const QString& xml)
{
    return ReadInto(xml, *this, {kGeoRect});
}

QString GeoCompound::ToXML() const
{
    return GeometryToXML(*this);
}

bool GeoCompound::FromXML(const QString& xml)
{
    return ReadInto(xml, *this, {kGeoCompound});
}

} // namespace engine
