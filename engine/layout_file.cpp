/*
 * Turns a layout document into XML and back, and saves and loads that XML on disk. Writing walks
 * the document from the page down to nested group members, with one helper per kind of record.
 * Reading runs a forward-only stream through Reader, whose element methods start on an opening tag
 * and, on success, leave the stream at the matching end tag. The first problem met is kept and
 * ends the reading. The result is built in a scratch document and moved into the caller's one
 * after the whole text has been accepted, so attribute names and defaults must agree between the
 * writing and the reading half.
 */
#include "engine/layout_file.h"

#include "engine/engine_error.h"
#include "engine/layout_model.h"

#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <optional>

namespace engine {

namespace {

// Shortest text that reads back as the same double.
QString Num(double v)
{
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// Takes the widest signed type so that one function serves integer fields of several widths.
// Reader::Integer parses the same width, and its callers cast back to the field's type.
QString Int(long long v)
{
    return QString::number(v);
}

// Reader::Flag is the counterpart and takes these two spellings back.
QString Bool(bool v)
{
    return v ? QStringLiteral("1") : QStringLiteral("0");
}

// ---------------------------------------------------------------------------------------------
// Writing

void WriteStyle(QXmlStreamWriter& w, const Style& s)
{
    // These names are repeated in Reader::ReadStyle, where each attribute is optional. A name
    // changed on one side alone raises no error: the field just keeps its default after loading.
    w.writeStartElement(QStringLiteral("style"));
    w.writeAttribute(QStringLiteral("color"), Int(s.Color));
    w.writeAttribute(QStringLiteral("line-width"), Int(s.LineWidth));
    w.writeAttribute(QStringLiteral("line-style"), Int(s.LineStyle));
    w.writeAttribute(QStringLiteral("fill-color"), Int(s.FillColor));
    w.writeAttribute(QStringLiteral("fill-back-color"), Int(s.FillBackColor));
    w.writeAttribute(QStringLiteral("fill-style"), Int(s.FillStyle));
    w.writeAttribute(QStringLiteral("fill-transparent"), Bool(s.FillTransparent));
    w.writeAttribute(QStringLiteral("symbol-code"), Int(s.SymbolCode));
    w.writeAttribute(QStringLiteral("symbol-size"), Int(s.SymbolSize));
    w.writeAttribute(QStringLiteral("symbol-angle"), Num(s.SymbolAngle));
    w.writeAttribute(QStringLiteral("field12"), Int(s.Field12));
    w.writeAttribute(QStringLiteral("field13"), Int(s.Field13));
    w.writeAttribute(QStringLiteral("field14"), Num(s.Field14));
    w.writeAttribute(QStringLiteral("field15"), Int(s.Field15));
    w.writeAttribute(QStringLiteral("field16"), Int(s.Field16));
    w.writeEndElement();
}

// Goes inside a text element. The font name is written even when empty, so that ReadTextStyle can
// tell an empty name from an absent one and overwrite the default with it.
void WriteTextStyle(QXmlStreamWriter& w, const TextStyle& s)
{
    w.writeStartElement(QStringLiteral("font"));
    w.writeAttribute(QStringLiteral("name"), s.FontName);
    w.writeAttribute(QStringLiteral("align"), Int(s.Align));
    w.writeAttribute(QStringLiteral("fixed-size"), Bool(s.FixedSize));
    w.writeAttribute(QStringLiteral("fixed-font-size"), Int(s.FixedFontSize));
    w.writeAttribute(QStringLiteral("height"), Num(s.FontHeight));
    w.writeAttribute(QStringLiteral("width"), Num(s.FontWidth));
    w.writeAttribute(QStringLiteral("angle"), Num(s.Angle));
    w.writeAttribute(QStringLiteral("bold"), Bool(s.Bold));
    w.writeAttribute(QStringLiteral("italic"), Bool(s.Italic));
    w.writeAttribute(QStringLiteral("underline"), Bool(s.Underline));
    w.writeAttribute(QStringLiteral("strikeout"), Bool(s.Strikeout));
    w.writeAttribute(QStringLiteral("shadow"), Bool(s.Shadow));
    w.writeAttribute(QStringLiteral("transparent"), Bool(s.Transparent));
    w.writeAttribute(QStringLiteral("color"), Int(s.Color));
    w.writeAttribute(QStringLiteral("back-color"), Int(s.BackColor));
    w.writeAttribute(QStringLiteral("flag15"), Bool(s.Flag15));
    w.writeAttribute(QStringLiteral("field18"), Int(s.Field18));
    w.writeEndElement();
}

// Writes one element with its common attributes, its style and then the part its class needs. The
// attributes must all come before WriteStyle, because QXmlStreamWriter accepts attributes only
// directly after the start tag, before any child.
void WriteElement(QXmlStreamWriter& w, const LytElement& e)
{
    w.writeStartElement(QStringLiteral("element"));
    w.writeAttribute(QStringLiteral("kind"), Int(e.ElementType()));
    // An empty name is left out. Reader::Text gives an empty string for a missing attribute, so
    // the round trip still restores it.
    if (!e.Name().isEmpty())
        w.writeAttribute(QStringLiteral("name"), e.Name());
    w.writeAttribute(QStringLiteral("option9"), Bool(e.Option9()));
    // The four sides are written for groups too: ReadElement requires them for every kind, even
    // though it does not apply them to a group.
    const LytRect b = e.Bounds();
    w.writeAttribute(QStringLiteral("left"), Num(b.Left));
    w.writeAttribute(QStringLiteral("top"), Num(b.Top));
    w.writeAttribute(QStringLiteral("right"), Num(b.Right));
    w.writeAttribute(QStringLiteral("bottom"), Num(b.Bottom));
    WriteStyle(w, e.Style());

    // The class, not the kind number, decides which child is written. An element that matches none
    // of these casts carries just the common attributes and the style.
    if (const auto* poly = dynamic_cast<const LytPolyShape*>(&e)) {
        w.writeStartElement(QStringLiteral("points"));
        for (const Point& p : poly->PointList().Data()) {
            w.writeStartElement(QStringLiteral("point"));
            w.writeAttribute(QStringLiteral("x"), Num(p.X));
            w.writeAttribute(QStringLiteral("y"), Num(p.Y));
            w.writeEndElement();
        }
        w.writeEndElement();
    } else if (const auto* text = dynamic_cast<const LytText*>(&e)) {
        w.writeStartElement(QStringLiteral("text"));
        // An attribute keeps line breaks as they are (character data would turn CR LF into LF).
        w.writeAttribute(QStringLiteral("value"), text->Text());
        w.writeAttribute(QStringLiteral("option12"), Int(text->Option12()));
        w.writeAttribute(QStringLiteral("option13"), Int(text->Option13()));
        w.writeAttribute(QStringLiteral("option14"), Int(text->Option14()));
        w.writeAttribute(QStringLiteral("option16"), Num(text->Option16()));
        WriteTextStyle(w, text->TextStyle());
        w.writeEndElement();
    } else if (const auto* map = dynamic_cast<const LytMap*>(&e)) {
        w.writeStartElement(QStringLiteral("map"));
        w.writeAttribute(QStringLiteral("name"), map->MapName());
        w.writeAttribute(QStringLiteral("scale"), Num(map->Scale()));
        w.writeAttribute(QStringLiteral("center-x"), Num(map->Center().X));
        w.writeAttribute(QStringLiteral("center-y"), Num(map->Center().Y));
        w.writeAttribute(QStringLiteral("option12"), Bool(map->Option12()));
        w.writeAttribute(QStringLiteral("option13"), Int(map->Option13()));
        w.writeAttribute(QStringLiteral("option16"), Int(map->Option16()));
        w.writeEndElement();
    } else if (const auto* group = dynamic_cast<const LytGroup*>(&e)) {
        // Members are numbered from 1 and are written by recursion as "element" tags directly
        // inside the group's own tag, so a group within a group simply nests deeper.
        for (int i = 1; i <= group->Count(); ++i)
            WriteElement(w, *group->Item(i));
    } else if (const auto* dir = dynamic_cast<const LytDirection*>(&e)) {
        w.writeStartElement(QStringLiteral("direction"));
        w.writeAttribute(QStringLiteral("option11"), Int(dir->Option11()));
        w.writeAttribute(QStringLiteral("option12"), Int(dir->Option12()));
        w.writeEndElement();
    } else if (const auto* pic = dynamic_cast<const LytPicture*>(&e)) {
        // Just the string is stored; no picture data goes into the XML.
        w.writeStartElement(QStringLiteral("picture"));
        w.writeAttribute(QStringLiteral("file"), pic->Option11());
        w.writeEndElement();
    }
    w.writeEndElement();
}

// ---------------------------------------------------------------------------------------------
// Reading

class Reader {
public:
    // The stream moves forward only, so a Reader serves a single Read. The attribute helpers look
    // at the current opening tag and do not move the stream.
    explicit Reader(const QByteArray& xml) : r_(xml) {}

    bool Read(LayoutDocument& doc);
    QString Problem() const { return problem_; }

private:
    // Keeps the first message and ignores later ones, so a precise cause such as a missing "left"
    // survives the general "Damaged element" that Read reports afterwards. It returns false so
    // that bool methods can return its result directly.
    bool Fail(const QString& what)
    {
        if (problem_.isEmpty())
            problem_ = what;
        return false;
    }
    // An empty result has two meanings: the attribute is absent, which is a problem only when
    // required, or it is malformed, which records a problem even when optional. Callers that use
    // value_or therefore depend on a later check of problem_.
    std::optional<double> Double(const QString& name, bool required = true);
    std::optional<long long> Integer(const QString& name, bool required = true);
    bool Flag(const QString& name, bool fallback = false);
    // Gives an empty string both for a missing and for an empty attribute; where the difference
    // matters, hasAttribute has to be asked first.
    QString Text(const QString& name) const { return r_.attributes().value(name).toString(); }
    void ReadStyle(Style& s);
    void ReadTextStyle(TextStyle& s);
    LytElementPtr ReadElement();
    // Moves to the end tag of the current element, passing over its children. Attributes must be
    // read before this call, and each branch must consume its element exactly once, or the
    // enclosing loop loses its place among the siblings.
    void Skip() { r_.skipCurrentElement(); }

    QXmlStreamReader r_;
    QString problem_;
};

std::optional<double> Reader::Double(const QString& name, bool required)
{
    const QStringView v = r_.attributes().value(name);
    // An empty value counts as missing, so width="" is treated like no width at all.
    if (v.isEmpty()) {
        if (required)
            Fail(QStringLiteral("\"%1\" is missing at line %2").arg(name).arg(r_.lineNumber()));
        return std::nullopt;
    }
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || !std::isfinite(d)) {
        Fail(QStringLiteral("\"%1\" is not a number at line %2").arg(name).arg(r_.lineNumber()));
        return std::nullopt;
    }
    return d;
}

// Follows the same rules as Double for missing and empty values. The whole text must be an
// integer: "12" passes, while "12.5" is reported as a problem.
std::optional<long long> Reader::Integer(const QString& name, bool required)
{
    const QStringView v = r_.attributes().value(name);
    if (v.isEmpty()) {
        if (required)
            Fail(QStringLiteral("\"%1\" is missing at line %2").arg(name).arg(r_.lineNumber()));
        return std::nullopt;
    }
    bool ok = false;
    const long long i = v.toLongLong(&ok);
    if (!ok) {
        Fail(QStringLiteral("\"%1\" is not a whole number at line %2")
                 .arg(name)
                 .arg(r_.lineNumber()));
        return std::nullopt;
    }
    return i;
}

// Cannot fail: any text other than "0" or "false" in any letter case counts as true, so "yes" is
// true and so is "no". The fallback is used for a missing or empty attribute.
bool Reader::Flag(const QString& name, bool fallback)
{
    const QStringView v = r_.attributes().value(name);
    if (v.isEmpty())
        return fallback;
    return v != QLatin1String("0") && v.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
}

// Overwrites the fields the tag mentions and leaves the rest of the style as the new element had
// it. A malformed number also leaves its field alone but records a problem, which ReadElement
// checks once this method returns.
void Reader::ReadStyle(Style& s)
{
    // Generic over the field, so that each value is cast to that field's own integer type.
    auto i = [&](const char* n, auto& field) {
        if (auto v = Integer(QString::fromLatin1(n), false))
            field = static_cast<std::remove_reference_t<decltype(field)>>(*v);
    };
    auto d = [&](const char* n, double& field) {
        if (auto v = Double(QString::fromLatin1(n), false))
            field = *v;
    };
    i("color", s.Color);
    i("line-width", s.LineWidth);
    i("line-style", s.LineStyle);
    i("fill-color", s.FillColor);
    i("fill-back-color", s.FillBackColor);
    i("fill-style", s.FillStyle);
    s.FillTransparent = Flag(QStringLiteral("fill-transparent"), s.FillTransparent);
    i("symbol-code", s.SymbolCode);
    i("symbol-size", s.SymbolSize);
    d("symbol-angle", s.SymbolAngle);
    i("field12", s.Field12);
    i("field13", s.Field13);
    d("field14", s.Field14);
    i("field15", s.Field15);
    i("field16", s.Field16);
    // The attributes are done with; this steps past the end tag so that ReadElement's loop
    // continues with the next sibling.
    Skip();
}

void Reader::ReadTextStyle(TextStyle& s)
{
    // Same scheme as in ReadStyle: an absent attribute keeps the value already in the field.
    auto i = [&](const char* n, auto& field) {
        if (auto v = Integer(QString::fromLatin1(n), false))
            field = static_cast<std::remove_reference_t<decltype(field)>>(*v);
    };
    auto d = [&](const char* n, double& field) {
        if (auto v = Double(QString::fromLatin1(n), false))
            field = *v;
    };
    // Tests for presence rather than for emptiness, so a font name stored as empty replaces the
    // default one.
    if (r_.attributes().hasAttribute(QStringLiteral("name")))
        s.FontName = Text(QStringLiteral("name"));
    i("align", s.Align);
    s.FixedSize = Flag(QStringLiteral("fixed-size"), s.FixedSize);
    i("fixed-font-size", s.FixedFontSize);
    d("height", s.FontHeight);
    d("width", s.FontWidth);
    d("angle", s.Angle);
    s.Bold = Flag(QStringLiteral("bold"), s.Bold);
    s.Italic = Flag(QStringLiteral("italic"), s.Italic);
    s.Underline = Flag(QStringLiteral("underline"), s.Underline);
    s.Strikeout = Flag(QStringLiteral("strikeout"), s.Strikeout);
    s.Shadow = Flag(QStringLiteral("shadow"), s.Shadow);
    s.Transparent = Flag(QStringLiteral("transparent"), s.Transparent);
    i("color", s.Color);
    i("back-color", s.BackColor);
    s.Flag15 = Flag(QStringLiteral("flag15"), s.Flag15);
    i("field18", s.Field18);
    Skip();
}

// Expects the stream on an "element" tag and returns the element with the stream at its end tag,
// or null with a problem recorded. If the XML itself breaks off inside, the loop just ends and a
// partly filled element is returned; Read then finds the stream's error and refuses the whole
// layout.
LytElementPtr Reader::ReadElement()
{
    const auto kind = Integer(QStringLiteral("kind"));
    if (!kind)
        return nullptr;
    // The object has to exist before the children are read, since its class decides which child
    // tags are accepted below.
    LytElementPtr e = MakeLytElement(static_cast<int>(*kind));
    if (!e) {
        Fail(QStringLiteral("Unknown element kind %1 at line %2").arg(*kind).arg(r_.lineNumber()));
        return nullptr;
    }
    e->SetName(Text(QStringLiteral("name")));
    e->SetOption9(Flag(QStringLiteral("option9")));
    // All four are read before the test. If several are missing, the message names the first,
    // because Fail keeps the earliest problem.
    const auto l = Double(QStringLiteral("left")), t = Double(QStringLiteral("top")),
               rt = Double(QStringLiteral("right")), b = Double(QStringLiteral("bottom"));
    if (!l || !t || !rt || !b)
        return nullptr;
    const LytRect frame{*l, *t, *rt, *b};
    // A group is not given the stored frame; its members bring their own frames as they are read.
    if (auto* group = dynamic_cast<LytGroup*>(e.get()); !group)
        e->Operation4(frame);

    // Points are gathered here and handed over after the loop. The flag separates a "points" tag
    // without any point, which still sets an empty list, from no such tag, which leaves the
    // shape's points untouched.
    engine::Points points;
    bool hasPoints = false;
    while (r_.readNextStartElement()) {
        // This is a view into the reader's current tag name, so it may be compared only before the
        // stream moves on. Each branch also tests the class: a "map" tag inside a text element
        // falls through to the last branch and is skipped.
        const QStringView tag = r_.name();
        if (tag == QLatin1String("style")) {
            ReadStyle(e->Style());
        } else if (tag == QLatin1String("points") && dynamic_cast<LytPolyShape*>(e.get())) {
            hasPoints = true;
            while (r_.readNextStartElement()) {
                if (r_.name() == QLatin1String("point")) {
                    const auto x = Double(QStringLiteral("x")), y = Double(QStringLiteral("y"));
                    if (!x || !y)
                        return nullptr;
                    points.AddXY(*x, *y);
                }
                // Closes a point as well as any unknown tag found among the points.
                Skip();
            }
        } else if (tag == QLatin1String("text") && dynamic_cast<LytText*>(e.get())) {
            auto* text = static_cast<LytText*>(e.get());
            text->SetText(Text(QStringLiteral("value")));
            // Here a missing option becomes 0 rather than keeping what the new element had, unlike
            // the style fields.
            text->SetOption12(
                static_cast<int>(Integer(QStringLiteral("option12"), false).value_or(0)));
            text->SetOption13(
                static_cast<std::int16_t>(Integer(QStringLiteral("option13"), false).value_or(0)));
            text->SetOption14(
                static_cast<int>(Integer(QStringLiteral("option14"), false).value_or(0)));
            text->SetOption16(Double(QStringLiteral("option16"), false).value_or(0.0));
            // This loop ends at the end tag of "text", so no Skip follows it. ReadTextStyle steps
            // past its own tag.
            while (r_.readNextStartElement()) {
                if (r_.name() == QLatin1String("font"))
                    ReadTextStyle(text->TextStyle());
                else
                    Skip();
            }
        } else if (tag == QLatin1String("map") && dynamic_cast<LytMap*>(e.get())) {
            auto* map = static_cast<LytMap*>(e.get());
            map->SetMapName(Text(QStringLiteral("name")));
            const auto scale = Double(QStringLiteral("scale"));
            const auto cx = Double(QStringLiteral("center-x")),
                       cy = Double(QStringLiteral("center-y"));
            if (!scale || !cx || !cy)
                return nullptr;
            // SetScale decides whether the scale is acceptable; a refusal fails the element, and
            // with it the whole layout.
            if (!map->SetScale(*scale)) {
                Fail(QStringLiteral("The map scale at line %1 is not positive")
                         .arg(r_.lineNumber()));
                return nullptr;
            }
            map->ZoomTo(*cx, *cy);
            map->SetOption12(Flag(QStringLiteral("option12")));
            // The default is 1 here but 0 for option16 below; changing either alters how layouts
            // without the attribute load.
            map->SetOption13(
                static_cast<int>(Integer(QStringLiteral("option13"), false).value_or(1)));
            map->SetOption16(
                static_cast<int>(Integer(QStringLiteral("option16"), false).value_or(0)));
            Skip();
        } else if (tag == QLatin1String("element") && dynamic_cast<LytGroup*>(e.get())) {
            // The recursive call consumes the member up to its end tag, so there is no Skip in
            // this branch.
            LytElementPtr member = ReadElement();
            if (!member)
                return nullptr;
            // The group takes ownership. Members are added in the order of their tags, which is
            // the order WriteElement gave them.
            static_cast<LytGroup*>(e.get())->Add(std::move(member));
        } else if (tag == QLatin1String("direction") && dynamic_cast<LytDirection*>(e.get())) {
            auto* dir = static_cast<LytDirection*>(e.get());
            dir->SetOption11(
                static_cast<int>(Integer(QStringLiteral("option11"), false).value_or(0)));
            dir->SetOption12(
                static_cast<int>(Integer(QStringLiteral("option12"), false).value_or(1)));
            Skip();
        } else if (tag == QLatin1String("picture") && dynamic_cast<LytPicture*>(e.get())) {
            static_cast<LytPicture*>(e.get())->SetOption11(Text(QStringLiteral("file")));
            Skip();
        } else {
            Skip();
        }
        // Catches malformed optional values, which the branches above replace by a default and
        // pass over. For example line-width="abc" in the style ends the reading here.
        if (!problem_.isEmpty())
            return nullptr;
    }
    // The cast needs no check: the flag is set only in the branch that has already tested for
    // LytPolyShape. The points go in after Operation4 has set the frame.
    if (hasPoints)
        static_cast<LytPolyShape*>(e.get())->Operation13(points);
    return e;
}

// Fills the document as it goes and may stop halfway, so the caller must pass one it can throw
// away. True means that the tree was read to the end of its root without a problem.
bool Reader::Read(LayoutDocument& doc)
{
    // The order of the tests matters, as the format attribute can be asked for only once the
    // stream stands on the root tag. Empty or non-XML input also ends up with this message.
    if (!r_.readNextStartElement() || r_.name() != QLatin1String("layout") ||
        Text(QStringLiteral("format")) != QLatin1String(kLayoutFormatName))
        return Fail(QStringLiteral("This is not a print layout of this program"));
    const auto version = Integer(QStringLiteral("version"));
    if (!version)
        return false;
    // Versions from 1 up to the current one are accepted; 0 and anything newer are refused before
    // any content is read.
    if (*version < 1 || *version > kLayoutFormatVersion)
        return Fail(QStringLiteral("The layout is of version %1; this program reads version %2")
                        .arg(*version)
                        .arg(kLayoutFormatVersion));

    // Sections may come in any order, be absent or be unknown. An absent one leaves the document's
    // values as they are, and an unknown one is skipped.
    while (r_.readNextStartElement()) {
        const QStringView tag = r_.name();
        if (tag == QLatin1String("page")) {
            const auto paper = Integer(QStringLiteral("paper"));
            const auto orientation = Integer(QStringLiteral("orientation"));
            const auto w = Double(QStringLiteral("width")), h = Double(QStringLiteral("height"));
            if (!paper || !orientation || !w || !h)
                return false;
            LytPage& page = doc.Page();
            // Assign judges paper, orientation and size together, and its reason is read from
            // EngineError() straight after the refusal.
            if (!page.Assign(static_cast<int>(*paper), static_cast<int>(*orientation), *w, *h))
                return Fail(QStringLiteral("The page at line %1 is refused: %2")
                                .arg(r_.lineNumber())
                                .arg(EngineError().Description()));
            while (r_.readNextStartElement()) {
                if (r_.name() == QLatin1String("margins")) {
                    // Starts from the margins the page has after Assign, so a tag with just
                    // left="15" changes the left side and keeps the other three.
                    LytRect m = page.Margins();
                    m.Left = Double(QStringLiteral("left"), false).value_or(m.Left);
                    m.Top = Double(QStringLiteral("top"), false).value_or(m.Top);
                    m.Right = Double(QStringLiteral("right"), false).value_or(m.Right);
                    m.Bottom = Double(QStringLiteral("bottom"), false).value_or(m.Bottom);
                    page.SetMargins(m);
                }
                Skip();
            }
        } else if (tag == QLatin1String("settings")) {
            // Without the attributes the grid spacing becomes 10 and both flags become false,
            // whatever the document held before.
            doc.SetGridSpacing(Double(QStringLiteral("grid-spacing"), false).value_or(10.0));
            doc.SetPageBreak(Flag(QStringLiteral("page-break")));
            doc.SetGridSnapable(Flag(QStringLiteral("grid-snap")));
            Skip();
        } else if (tag == QLatin1String("guides")) {
            while (r_.readNextStartElement()) {
                if (r_.name() == QLatin1String("guide")) {
                    const auto o = Integer(QStringLiteral("orientation"));
                    const auto p = Double(QStringLiteral("position"));
                    if (!o || !p)
                        return false;
                    // Add refuses an orientation it does not know, and one such guide rejects the
                    // whole layout.
                    if (!doc.RulerLines().Add(static_cast<int>(*o), *p))
                        return Fail(QStringLiteral("Unknown guide line orientation %1").arg(*o));
                }
                Skip();
            }
        } else if (tag == QLatin1String("elements")) {
            while (r_.readNextStartElement()) {
                if (r_.name() != QLatin1String("element")) {
                    Skip();
                    continue;
                }
                LytElementPtr e = ReadElement();
                // This general message is kept only if ReadElement recorded none; otherwise its
                // more exact one stands.
                if (!e)
                    return Fail(QStringLiteral("Damaged element at line %1").arg(r_.lineNumber()));
                // Positions count from 1, so Count() + 1 appends: with two elements present the
                // new one goes in at 3. This keeps the stored order.
                doc.Elements().Insert(doc.Elements().Count() + 1, std::move(e));
            }
        } else {
            Skip();
        }
        // Stops after a section whose optional value was malformed, such as a grid spacing that is
        // not a number and has just been replaced by 10.
        if (!problem_.isEmpty())
            return false;
    }
    // readNextStartElement returns false both at the end of the parent and on broken XML, so the
    // end of the loop proves nothing by itself. A truncated text is caught here.
    if (r_.hasError())
        return Fail(QStringLiteral("Damaged XML at line %1: %2")
                        .arg(r_.lineNumber())
                        .arg(r_.errorString()));
    return problem_.isEmpty();
}

} // namespace

// Produces the complete text in memory; the sections are the ones Reader::Read looks for.
QByteArray WriteLayoutXml(const LayoutDocument& doc)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    // The added line breaks and indents are harmless, because all values are held in attributes
    // and the reader looks at tags alone.
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(1);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("layout"));
    // Read checks these two attributes before anything else, so they must stay on the root tag.
    w.writeAttribute(QStringLiteral("format"), QString::fromLatin1(kLayoutFormatName));
    w.writeAttribute(QStringLiteral("version"), Int(kLayoutFormatVersion));

    const LytPage& page = doc.Page();
    w.writeStartElement(QStringLiteral("page"));
    // Read passes these two numbers back to LytPage::Assign as its first and second arguments,
    // together with the size.
    w.writeAttribute(QStringLiteral("paper"), Int(page.Option1()));
    w.writeAttribute(QStringLiteral("orientation"), Int(page.Option8()));
    w.writeAttribute(QStringLiteral("width"), Num(page.PageWidth()));
    w.writeAttribute(QStringLiteral("height"), Num(page.PageHeight()));
    // The margins are nested in the page tag, so on reading they are applied after Assign has
    // accepted the page.
    w.writeStartElement(QStringLiteral("margins"));
    w.writeAttribute(QStringLiteral("left"), Num(page.Margins().Left));
    w.writeAttribute(QStringLiteral("top"), Num(page.Margins().Top));
    w.writeAttribute(QStringLiteral("right"), Num(page.Margins().Right));
    w.writeAttribute(QStringLiteral("bottom"), Num(page.Margins().Bottom));
    w.writeEndElement();
    w.writeEndElement();

    w.writeStartElement(QStringLiteral("settings"));
    w.writeAttribute(QStringLiteral("grid-spacing"), Num(doc.GridSpacing()));
    w.writeAttribute(QStringLiteral("page-break"), Bool(doc.PageBreak()));
    w.writeAttribute(QStringLiteral("grid-snap"), Bool(doc.GridSnapable()));
    w.writeEndElement();

    w.writeStartElement(QStringLiteral("guides"));
    for (const LytRulerLine& g : doc.RulerLines().List()) {
        w.writeStartElement(QStringLiteral("guide"));
        w.writeAttribute(QStringLiteral("orientation"), Int(g.Orientation));
        w.writeAttribute(QStringLiteral("position"), Num(g.Position));
        w.writeEndElement();
    }
    w.writeEndElement();

    w.writeStartElement(QStringLiteral("elements"));
    for (int i = 1; i <= doc.Elements().Count(); ++i)
        WriteElement(w, *doc.Elements().Item(i));
    w.writeEndElement();

    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// Replaces the content of the document with the layout in the XML. On failure it returns false
// with the reader's first problem as the message, and the document keeps its content.
bool ReadLayoutXml(const QByteArray& xml, LayoutDocument& document)
{
    // Read into a scratch layout first, so that a damaged file changes nothing.
    LayoutDocument scratch;
    // Set before reading, so that elements enter a scratch layout with the same default style and
    // workspace as their final one.
    scratch.SetDefaultStyle(document.DefaultStyle());
    scratch.SetWorkspace(document.ConnectedWorkspace());
    Reader reader(xml);
    if (!reader.Read(scratch))
        return Fail(reader.Problem(), false);

    // Reading has succeeded by now, and none of the steps below returns early. The lists are
    // cleared first because the loops further down only append.
    document.Elements().Clear();
    document.RulerLines().Clear();
    document.Page() = scratch.Page();
    document.SetGridSpacing(scratch.GridSpacing());
    document.SetPageBreak(scratch.PageBreak());
    document.SetGridSnapable(scratch.GridSnapable());
    // The result of Add needs no test, since the same orientations were already accepted by the
    // scratch layout.
    for (const LytRulerLine& g : scratch.RulerLines().List())
        document.RulerLines().Add(g.Orientation, g.Position);
    while (scratch.Elements().Count() > 0) {
        // Taking the first element moves the next one up to position 1, so elements A, B, C arrive
        // as A, B, C. They are moved with their ownership, not copied, and the loop ends once the
        // scratch list is empty.
        LytElementPtr e = scratch.Elements().Take(scratch.Elements().Item(1));
        document.Elements().Insert(document.Elements().Count() + 1, std::move(e));
    }
    return true;
}

bool SaveLayoutFile(const LayoutDocument& document, const QString& path)
{
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed save
    // leaves an earlier layout at this path intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Fail(QStringLiteral("Cannot write the layout %1: %2").arg(path, file.errorString()),
                    false);
    const QByteArray xml = WriteLayoutXml(document);
    // The commit is reached only if every byte was written. After a short write the function
    // returns without it, and the temporary file is discarded.
    if (file.write(xml) != xml.size() || !file.commit())
        return Fail(QStringLiteral("Cannot write the layout %1: %2").arg(path, file.errorString()),
                    false);
    return true;
}

// Returns false with a message that names the path; as in ReadLayoutXml, the document is then
// unchanged.
bool LoadLayoutFile(const QString& path, LayoutDocument& document)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("Cannot read the layout %1: %2").arg(path, file.errorString()),
                    false);
    // Layouts are small; a file far larger is not one.
    constexpr qint64 kMaxLayoutBytes = 64ll * 1024 * 1024;
    // Tested before readAll, so an oversized file is not pulled into memory. The limit is 67108864
    // bytes, and a file of exactly that size still passes.
    if (file.size() > kMaxLayoutBytes)
        return Fail(QStringLiteral("The file %1 is too large for a layout").arg(path), false);
    // The description is fetched while the new message is being built, before Fail is called, so
    // it still holds the reason from ReadLayoutXml and the user sees both path and cause.
    if (!ReadLayoutXml(file.readAll(), document))
        return Fail(QStringLiteral("The layout %1 cannot be read: %2")
                        .arg(path, EngineError().Description()),
                    false);
    return true;
}

} // namespace engine
