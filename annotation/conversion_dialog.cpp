/*
 * Lets the user pick a typical object from pictures that are made by really building each object
 * on a small sample shape. SetObjectKind fills the list for a source kind, calling Picture per
 * name; Picture builds the geometry, scales it to the icon and paints it through the recursive
 * DrawMember. The remembered kind and item belong to the caller and are passed by reference, so
 * they outlast the dialog. SetObjectKind has to run before the dialog is shown, since the
 * constructor leaves the list empty and OK does nothing without a choice.
 */
#include "annotation/conversion_dialog.h"

#include "annotation/typical_objects.h"
#include "common/form_font.h"
#include "engine/geometry_group.h"
#include "engine/geometry_text.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace annotation {
namespace {

// Red sits in the lowest byte and blue in the third, so 255 becomes (255, 0, 0).
QColor FromColorRef(engine::ColorRef c)
{
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

// Paints one geometry, calling itself for the members of a compound. The at function turns map
// points into pixmap points, so no scaling happens here.
void DrawMember(QPainter& p, const engine::Geometry& g,
                const std::function<QPointF(engine::Point)>& at)
{
    const engine::Style style = g.GetStyle() ? *g.GetStyle() : engine::Style{};
    QPen pen(FromColorRef(style.Color));
    pen.setWidthF(1.0);
    // Style 5 draws no outline, 0 a solid one, and the rest all become dashes.
    if (style.LineStyle == 5)
        pen = Qt::NoPen;
    else if (style.LineStyle != 0)
        pen.setStyle(Qt::DashLine);
    p.setPen(pen);
    switch (g.GeometryType()) {
    case engine::kGeoCompound: {
        const auto& group = static_cast<const engine::GeoCompound&>(g);
        for (int i = 1; i <= group.PartCount(); ++i)
            if (const engine::Geometry* m = group.Member(i))
                DrawMember(p, *m, at);
        break;
    }
    case engine::kGeoRegion: {
        // All rings go into one path. Its default odd-even filling leaves inner rings open as
        // holes, which separate polygons would paint over.
        QPainterPath path;
        for (const engine::Points& ring : static_cast<const engine::GeoRegion&>(g).Parts()) {
            QPolygonF poly;
            for (const engine::Point& pt : ring.Data())
                poly << at(pt);
            path.addPolygon(poly);
        }
        p.setBrush(style.FillStyle == 1 ? QBrush(Qt::NoBrush)
                                        : QBrush(FromColorRef(style.FillColor)));
        p.drawPath(path);
        break;
    }
    case engine::kGeoLine:
        for (const engine::Points& part : static_cast<const engine::GeoLine&>(g).Parts()) {
            QPolygonF poly;
            for (const engine::Point& pt : part.Data())
                poly << at(pt);
            p.drawPolyline(poly);
        }
        break;
    case engine::kGeoText:
        for (const engine::TextPart& part : static_cast<const engine::GeoText&>(g).Parts())
            p.drawText(at({part.X, part.Y}), part.Text);
        break;
    default:
        // Other shapes are drawn as a region; the recursion ends there because regions have their
        // own case. A failed conversion draws nothing.
        if (std::unique_ptr<engine::GeoRegion> r = g.ConvertToRegion(36))
            DrawMember(p, *r, at);
        break;
    }
}

// A picture of the typical object built on a sample shape of the kind.
QPixmap Picture(int kind, const QString& name)
{
    // The size matches the icon size set in the constructor; the scale and centre below depend on
    // it too.
    QPixmap pix(200, 60);
    pix.fill(Qt::white);
    engine::GeometryPtr sample;
    // The sample for a line depends on the name: 12 units across for names with this prefix, 4
    // units upright for the others.
    if (kind == 0)
        sample = std::make_unique<engine::GeoLine>(name.startsWith(QString::fromUtf8("Хв"))
                                                       ? engine::Points({{0, 0}, {12, 0}})
                                                       : engine::Points({{0, 0}, {0, 4}}));
    else if (kind == 1) {
        // A stove is taller than wide whichever corner it starts from.
        const bool stove = name.startsWith(QString::fromUtf8("Піч")) &&
                           !name.startsWith(QString::fromUtf8("Пічне"));
        sample = std::make_unique<engine::GeoRegion>(
            stove ? engine::Points({{0, 0}, {1.6, 0}, {1.6, 1.6}, {0, 1.6}})
                  : engine::Points({{0, 0}, {3, 0}, {3, 1.6}, {0, 1.6}}));
    } else {
        auto text = std::make_unique<engine::GeoText>();
        text->GetTextStyle().FontHeight = 0.5;
        text->GetTextStyle().Align = 6;
        text->AddPart({.Text = QStringLiteral("Текст"), .X = 0, .Y = 0});
        sample = std::move(text);
    }
    BuildContext context;
    context.specialFloor = true;
    BuildResult built = BuildTypicalObject(name, *sample, context);
    // An object that cannot be built keeps a blank white picture, so its place in the list, and
    // with it the index, is not lost.
    if (!built.geometry)
        return pix;
    engine::Rect b = built.geometry->Bounds();
    // Fits the bounds into 180 by 50 pixels, leaving margins of 10 and 5. Bounds of 3 by 1.6 give
    // min(60, 31.25) = 31.25. The lower limit avoids dividing by zero for a flat shape such as a
    // level line.
    const double scale =
        std::min(180.0 / std::max(b.Width(), 1e-9), 50.0 / std::max(b.Height(), 1e-9));
    // Centres the shape at (100, 30) and flips y, which grows upwards on the plan and downwards in
    // the pixmap.
    const auto at = [&](engine::Point pt) {
        return QPointF(100 + (pt.X - b.CenterPoint().X) * scale,
                       30 - (pt.Y - b.CenterPoint().Y) * scale);
    };
    QPainter painter(&pix);
    painter.setRenderHint(QPainter::Antialiasing);
    DrawMember(painter, *built.geometry, at);
    return pix;
}

} // namespace

TFormConvToObj::TFormConvToObj(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8("Конвертировать в типовый объект"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    setFont(f);
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(QString::fromUtf8("Выберите тип:"), this);
    ComboBoxEx1 = new QComboBox(this);
    ComboBoxEx1->setIconSize(QSize(200, 60));
    ComboBoxEx1->setMaxVisibleItems(10);
    auto* buttons = new QHBoxLayout;
    ButtonOK = new QPushButton(QString::fromUtf8("ОК"), this);
    ButtonOK->setDefault(true);
    ButtonCancel = new QPushButton(QString::fromUtf8("Отмена"), this);
    buttons->addStretch(1);
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    layout->addWidget(Label1);
    layout->addWidget(ComboBoxEx1);
    layout->addLayout(buttons);
    // With nothing chosen the dialog stays open.
    connect(ButtonOK, &QPushButton::clicked, this, [this] {
        if (ComboBoxEx1->currentIndex() >= 0)
            accept();
    });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    common::EnlargeFontIfBig(this);
    // Comes last, because the size hint depends on the finished layout and on the font that may
    // just have been enlarged.
    setFixedSize(sizeHint().expandedTo(QSize(287, 150)));
}

// Items have no text: the picture is the icon and the name is kept as item data. The user's choice
// is not written to lastItem here; the caller has to store ChosenIndex itself.
void TFormConvToObj::SetObjectKind(int kind, int& lastKind, int& lastItem)
{
    ComboBoxEx1->clear();
    for (const QString& name : TypicalObjectNames(kind))
        ComboBoxEx1->addItem(QIcon(Picture(kind, name)), QString(), name);
    if (kind != lastKind)
        lastItem = -1;
    lastKind = kind;
    // A remembered position beyond the end of the list selects nothing: with 5 items, 7 becomes
    // -1.
    ComboBoxEx1->setCurrentIndex(lastItem < ComboBoxEx1->count() ? lastItem : -1);
}

int TFormConvToObj::ChosenIndex() const
{
    // Items are added in the order of TypicalObjectNames, so the index is also the position in
    // that list for the same kind.
    return ComboBoxEx1->currentIndex();
}

} // namespace annotation
