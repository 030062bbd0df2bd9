/*
 * Lists the default styles one per row above a reset button and five scale buttons, and passes
 * what the user does on as signals without changing a style itself. The constructor builds the
 * widgets with captions only. ShowSamples then draws the icons from the StyleSet it is given and
 * keeps no reference to it, so it has to be called again after a style changes. The row number
 * ties the parts together: the caption table, the icon calls and RowDoubleClicked all count the
 * same rows, so inserting a row means renumbering the icon calls and every receiver of the signal.
 */
#include "styles/style_panel.h"

#include "styles/style_preview.h"
#include "styles/style_set.h"

#include <QGridLayout>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace styles {

namespace {

// The array size comes from kStyleRowCount: one caption too many does not compile, but one too few
// leaves a null pointer at the end and the last row without a caption.
constexpr const char* kRows[kStyleRowCount] = {
    "Стиль границы помещения",
    "Стиль промеров помещения",
    "Стиль текста подписей",
    "Стиль линии подписей",
    "Стили материалов стен",
    "Стиль пикетов",
    "",
    "Стиль линий констр.сетки",
    "Стиль подписей констр.сетки",
    "",
    "Стиль опорной точки",
    "",
    "Стиль произвольной точки",
    "Стиль произвольной линии",
    "Стиль произвольного региона",
    "Стиль произвольного текста",
};

// A tag is the scale denominator divided by 100, so tag 5 stands for 1:500. The order here is also
// the order of the buttons in scaleButtons_.
constexpr int kTags[5] = {1, 2, 5, 10, 20};
constexpr QSize kSample(30, 18);

// The letters are always 12 pixels high so that they fit the icon; the height stored in the style
// does not show in the sample.
QIcon TextSample(const engine::TextStyle& style)
{
    QImage image(kSample, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    QFont font(style.FontName);
    font.setPixelSize(12);
    font.setBold(style.Bold);
    font.setItalic(style.Italic);
    font.setUnderline(style.Underline);
    p.setFont(font);
    // Red sits in the lowest byte of the colour and blue in the third: 0x0000FF gives QColor(255,
    // 0, 0).
    p.setPen(QColor(static_cast<int>(style.Color & 0xFF),
                    static_cast<int>((style.Color >> 8) & 0xFF),
                    static_cast<int>((style.Color >> 16) & 0xFF)));
    p.drawText(image.rect(), Qt::AlignCenter, QString::fromUtf8("Аб"));
    return QIcon(QPixmap::fromImage(image));
}

QIcon WallSample(const WallColors& colors)
{
    QImage image(kSample, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    // Wall colour slots count from 1; only the first five get a stripe.
    const int shown[] = {1, 2, 3, 4, 5};
    for (int i = 0; i < 5; ++i) {
        const engine::ColorRef c = colors[shown[i]];
        // Stripes 5 pixels wide start at x = 1, 7, 13, 19 and 25, so the last one ends one pixel
        // before the right edge of the 30 pixel icon.
        p.fillRect(QRect(1 + i * 6, 3, 5, 12),
                   QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                          static_cast<int>((c >> 16) & 0xFF)));
    }
    return QIcon(QPixmap::fromImage(image));
}

QIcon StyleSample(const engine::Style& style, PreviewKind kind, const engine::Resources* r)
{
    // Works on a copy, so the common symbol size used for the icons never reaches the caller's
    // style.
    engine::Style shown = style;
    if (kind == PreviewKind::Symbol)
        shown.SymbolSize = 100;
    return QIcon(QPixmap::fromImage(StylePreviewImage(shown, kind, kSample, r)));
}

} // namespace

QString StyleRowCaption(int row)
{
    return row >= 0 && row < kStyleRowCount ? QString::fromUtf8(kRows[row]) : QString();
}

StylePanel::StylePanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StylePanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ListViewStyle = new QListWidget;
    ListViewStyle->setObjectName(QStringLiteral("ListViewStyle"));
    ListViewStyle->setSelectionMode(QAbstractItemView::SingleSelection);
    ListViewStyle->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewStyle->setIconSize(kSample);
    for (int row = 0; row < kStyleRowCount; ++row)
        ListViewStyle->addItem(StyleRowCaption(row));
    layout->addWidget(ListViewStyle, 1);
    connect(ListViewStyle, &QListWidget::itemDoubleClicked, this,
            [this] { Q_EMIT RowDoubleClicked(ListViewStyle->currentRow()); });

    auto* buttons = new QWidget;
    buttons->setObjectName(QStringLiteral("PanelStylesBtn"));
    auto* grid = new QGridLayout(buttons);
    grid->setContentsMargins(0, 4, 0, 0);
    BDefStyle = new QPushButton(QString::fromUtf8("По умолчанию"));
    BDefStyle->setObjectName(QStringLiteral("BDefStyle"));
    BDefStyle->setToolTip(QString::fromUtf8("Сброс стили по умолчанию"));
    connect(BDefStyle, &QPushButton::clicked, this, &StylePanel::ResetClicked);
    grid->addWidget(BDefStyle, 0, 0, 1, 5);
    for (int i = 0; i < 5; ++i) {
        // The click handler below captures this constant by value, so each button keeps its own
        // tag after the loop has ended.
        const int tag = kTags[i];
        auto* b = new QPushButton(QStringLiteral("1:") + QString::number(tag * 100));
        b->setObjectName(QStringLiteral("BStyle") + QString::number(tag * 100));
        b->setToolTip(QString::fromUtf8("Изменить шрифт подписей для масштаба 1:") +
                      QString::number(tag * 100));
        // An explicit minimum replaces the one derived from the caption, so five buttons side by
        // side do not dictate the width of the panel.
        b->setMinimumWidth(10);
        connect(b, &QPushButton::clicked, this, [this, tag] { Q_EMIT ScaleClicked(tag); });
        scaleButtons_[i] = b;
        grid->addWidget(b, 1, i);
    }
    layout->addWidget(buttons);
}

QPushButton* StylePanel::ScaleButton(int tag) const
{
    // Searches by tag, not by position: tag 5 is found at index 2. An unknown tag yields null,
    // which the caller has to expect.
    for (int i = 0; i < 5; ++i) {
        if (kTags[i] == tag)
            return scaleButtons_[i];
    }
    return nullptr;
}

void StylePanel::ShowSamples(const StyleSet& set, bool special, const engine::Resources* r)
{
    const auto icon = [this](int row, const QIcon& i) {
        if (QListWidgetItem* item = ListViewStyle->item(row))
            item->setIcon(i);
    };
    // The numbers skip the separator rows. The special flag matters only for rows 1, 2 and 15,
    // whose texts exist in two heights.
    icon(0, StyleSample(set.StyleRoomBorderLine, PreviewKind::Region, r));
    icon(1, TextSample(special ? set.StyleRoomDistanceText500 : set.StyleRoomDistanceText));
    icon(2, TextSample(special ? set.StyleLabelText500 : set.StyleLabelText));
    icon(3, StyleSample(set.StyleLabelLine, PreviewKind::Line, r));
    icon(4, WallSample(set.WallMaterialColors));
    icon(5, StyleSample(set.StylePiket, PreviewKind::Symbol, r));
    icon(7, StyleSample(set.StyleSetkaLine, PreviewKind::Line, r));
    icon(8, TextSample(set.StyleSetkaText));
    icon(10, StyleSample(set.StyleOppt, PreviewKind::Symbol, r));
    icon(12, StyleSample(set.StyleDefSymbol, PreviewKind::Symbol, r));
    icon(13, StyleSample(set.StyleDefLine, PreviewKind::Line, r));
    icon(14, StyleSample(set.StyleDefRegion, PreviewKind::Region, r));
    icon(15, TextSample(special ? set.StyleDefText500 : set.StyleDefText));
}

} // namespace styles
