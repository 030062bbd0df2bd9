#include "engine/data_exchange.h"

#include "engine/dataset.h"
#include "engine/engine_error.h"
#include "engine/geometry_group.h"
#include "engine/geometry_text.h"
#include "engine/ogr_bridge.h"
#include "engine/raster_files.h"
#include "engine/recordset.h"
#include "engine/storage.h"

#include <QFile>
#include <QFileInfo>

#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <cmath>
#include <optional>

namespace engine {

namespace {

// Rows of a picture read and stored at a time.
constexpr int kImportBand = 256;

struct DatasetCloser {
    void operator()(GDALDataset* ds) const { GDALClose(ds); }
};
using GdalDataset = std::unique_ptr<GDALDataset, DatasetCloser>;

struct FeatureDeleter {
    void operator()(OGRFeature* f) const { OGRFeature::DestroyFeature(f); }
};
using Feature = std::unique_ptr<OGRFeature, FeatureDeleter>;

QString GdalMessage()
{
    const char* msg = CPLGetLastErrorMsg();
    return msg && *msg ? QString::fromUtf8(msg) : QString();
}

// The style a drawn object of the file takes in the engine.
void ApplyOgrStyle(Geometry& g, const ogr::OgrStyle& st)
{
    if (g.GeometryType() == kGeoCompound) {
        auto& group = static_cast<GeoCompound&>(g);
        for (int i = 1; i <= group.PartCount(); ++i) {
            GeometryPtr member = group.GetGeometry(i);
            ApplyOgrStyle(*member, st);
            group.SetGeometry(i, *member);
        }
        return;
    }
    Style s;
    if (g.GeometryType() == kGeoPoint) {
        s.Color = st.SymbolColor.value_or(st.PenColor.value_or(0));
        if (st.SymbolSizePt > 0)
            s.SymbolSize = static_cast<int>(std::lround(st.SymbolSizePt * 10.0));
    } else {
        s.Color = st.PenColor.value_or(0);
        if (st.PenWidthMm > 0)
            s.LineWidth = std::max(1, static_cast<int>(std::lround(st.PenWidthMm * 10.0)));
    }
    if (g.GeometryType() == kGeoRegion) {
        if (st.BrushColor) {
            s.FillColor = *st.BrushColor;
            s.FillStyle = 0;
            if (st.BrushBackColor)
                s.FillBackColor = *st.BrushBackColor;
        } else {
            s.FillStyle = 1;
            s.FillTransparent = true;
        }
    }
    g.SetStyle(s);
}

// Every vertex of the geometry a coordinate an import takes.
bool IsPlaceable(const OGRGeometry& g)
{
    const auto ok = [](double x, double y) { return IsImportableCoordinate(x, y); };
    switch (wkbFlatten(g.getGeometryType())) {
    case wkbPoint:
        return ok(g.toPoint()->getX(), g.toPoint()->getY());
    case wkbLineString:
    case wkbLinearRing:
    case wkbCircularString: {
        const OGRSimpleCurve& c = *g.toSimpleCurve();
        for (int i = 0; i < c.getNumPoints(); ++i)
            if (!ok(c.getX(i), c.getY(i)))
                return false;
        return true;
    }
    case wkbPolygon:
    case wkbCurvePolygon:
        for (const OGRCurve* ring : *g.toCurvePolygon())
            if (!IsPlaceable(*ring))
                return false;
        return true;
    case wkbCompoundCurve:
        for (const OGRCurve* part : *g.toCompoundCurve())
            if (!IsPlaceable(*part))
                return false;
        return true;
    default:
        if (OGR_GT_IsSubClassOf(g.getGeometryType(), wkbGeometryCollection)) {
            for (const OGRGeometry* member : *g.toGeometryCollection())
                if (!IsPlaceable(*member))
                    return false;
            return true;
        }
        OGREnvelope e;
        g.getEnvelope(&e);
        return ok(e.MinX, e.MinY) && ok(e.MaxX, e.MaxY);
    }
}

GeometryPtr TextFromLabel(const OGRGeometry& geometry, const ogr::OgrStyle& st)
{
    if (wkbFlatten(geometry.getGeometryType()) != wkbPoint || st.LabelText.isEmpty())
        return nullptr;
    const auto& p = *geometry.toPoint();
    auto text = std::make_unique<GeoText>();
    TextStyle ts;
    ts.Align = ogr::AlignFromOgrAnchor(st.LabelAnchor);
    if (!st.LabelFont.isEmpty())
        ts.FontName = st.LabelFont;
    ts.FontHeight = st.LabelHeight > 0 ? st.LabelHeight : 1.0;
    ts.Color = st.LabelColor.value_or(0);
    ts.Transparent = true;
    text->SetTextStyle(ts);
    TextPart part;
    part.Text = st.LabelText;
    part.X = p.getX();
    part.Y = p.getY();
    part.Angle = st.LabelAngle;
    text->AddPart(part);
    return text;
}

// ---------------------------------------------------------------------------------------------
// DXF writing

class DxfWriter {
public:
    explicit DxfWriter(OGRLayer* layer) : layer_(layer) {}

    bool Write(const Geometry& g, const Style* inherited)
    {
        const Style* own = g.GetStyle();
        const Style style = own ? *own : inherited ? *inherited : Style();
        const int type = g.GeometryType();
        if (type == kGeoCompound) {
            const auto& group = static_cast<const GeoCompound&>(g);
            for (int i = 1; i <= group.PartCount(); ++i)
                if (const Geometry* m = group.Member(i); m && !Write(*m, &style))
                    return false;
            return true;
        }
        if (type == kGeoPoint) {
            const auto& p = static_cast<const GeoPoint&>(g);
            return Put(std::make_unique<OGRPoint>(p.X, p.Y), "PEN(c:" + ColorOf(style) + ")");
        }
        if (type == kGeoText)
            return WriteText(static_cast<const GeoText&>(g));
        if (IsRegionLike(type)) {
            std::unique_ptr<GeoRegion> region = g.ConvertToRegion();
            if (!region)
                return true;
            if (style.FillStyle == 0 && !style.FillTransparent)
                if (std::unique_ptr<OGRGeometry> area = ogr::RegionToOgr(*region))
                    if (!Put(std::move(area), "BRUSH(fc:" + ogr::ColorToOgr(style.FillColor) + ")"))
                        return false;
            for (const Points& ring : region->Parts())
                if (ring.Count() >= 2 && !Put(ogr::PointsToOgr(ring), Pen(style)))
                    return false;
            return true;
        }
        if (IsLineLike(type)) {
            std::unique_ptr<GeoLine> line = g.ConvertToLine();
            if (!line)
                return true;
            for (const Points& part : line->Parts())
                if (part.Count() >= 2 && !Put(ogr::PointsToOgr(part), Pen(style)))
                    return false;
            return true;
        }
        return true; // nothing else has a drawing of its own
    }

    int Written() const { return written_; }

private:
    static QByteArray ColorOf(const Style& s) { return ogr::ColorToOgr(s.Color); }
    static QByteArray Pen(const Style& s)
    {
        QByteArray pen = "PEN(c:" + ColorOf(s);
        if (s.LineWidth > 0)
            pen += ",w:" + QByteArray::number(s.LineWidth / 10.0) + "mm";
        return pen + ")";
    }

    bool WriteText(const GeoText& text)
    {
        const TextStyle& ts = text.GetTextStyle();
        const double height = TextLineHeight(ts, TextViewScale());
        for (const TextPart& part : text.Parts()) {
            if (part.Text.isEmpty())
                continue;
            // Line breaks go out as line feeds only, which the writer makes the "\\P" of a
            // multi-line text; a carriage return would stand in the text as "^M".
            QString escaped = part.Text;
            escaped.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                .replace(QLatin1Char('\r'), QLatin1Char('\n'));
            escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
                .replace(QLatin1Char('"'), QStringLiteral("\\\""));
            const QByteArray label =
                "LABEL(f:\"" + ts.FontName.toUtf8() + "\",t:\"" + escaped.toUtf8() +
                "\",s:" + QByteArray::number(height, 'g', 12) +
                "g,a:" + QByteArray::number(part.Angle + ts.Angle, 'g', 12) +
                ",c:" + ogr::ColorToOgr(ts.Color) +
                ",p:" + QByteArray::number(ogr::OgrAnchorFromAlign(ts.Align)) + ")";
            if (!Put(std::make_unique<OGRPoint>(part.X, part.Y), label))
                return false;
        }
        return true;
    }

    bool Put(std::unique_ptr<OGRGeometry> geometry, const QByteArray& style)
    {
        Feature f(OGRFeature::CreateFeature(layer_->GetLayerDefn()));
        f->SetGeometryDirectly(geometry.release());
        f->SetStyleString(style.constData());
        if (layer_->CreateFeature(f.get()) != OGRERR_NONE)
            return Fail(QStringLiteral("Cannot write to the DXF file: %1").arg(GdalMessage()),
                        false);
        ++written_;
        return true;
    }

    OGRLayer* layer_;
    int written_ = 0;
};

} // namespace

DataExchange::DataExchange(DataSourcePtr dataSource) : ds_(std::move(dataSource)) {}

bool DataExchange::Import()
{
    if (!ds_ || !ds_->IsOpen())
        return Fail(QStringLiteral("The datasource of the import is closed"), false);
    switch (Format) {
    case kRasterTiff:
    case kRasterBmp:
    case kRasterPng:
        return ImportPicture();
    case kRasterMrSid:
        return Fail(QStringLiteral("MrSID pictures cannot be read"), false);
    case kExchangeDxf:
        return ImportDrawing();
    default:
        return Fail(QStringLiteral("Unknown import format %1").arg(Format), false);
    }
}

bool DataExchange::Export()
{
    if (!ds_ || !ds_->IsOpen())
        return Fail(QStringLiteral("The datasource of the export is closed"), false);
    if (Format == kExchangeDxf)
        return ExportDxf();
    return Fail(QStringLiteral("Unknown export format %1").arg(Format), false);
}

bool DataExchange::ImportPicture()
{
    if (TargetName.isEmpty())
        return Fail(QStringLiteral("The import has no target dataset"), false);
    RasterFileReader reader;
    if (!reader.Open(FileName))
        return Fail(reader.Error(), false);
    const Rect bounds{0.0, static_cast<double>(reader.Height()),
                      static_cast<double>(reader.Width()), 0.0};
    const DatasetPtr raster = ds_->CreateDataset(TargetName, kDatasetRaster, 0, bounds);
    if (!raster)
        return false;
    bool ok = false;
    {
        RasterWriter writer(raster, reader.Width(), reader.Height(), reader.Dpi());
        ok = writer.Ok();
        while (ok && writer.RowsWritten() < reader.Height()) {
            const QImage band = reader.Next(kImportBand);
            if (band.isNull()) {
                ok = Fail(reader.Error(), false);
                break;
            }
            ok = writer.AddRows(band);
            if (ok && Progress && !Progress(writer.RowsWritten(), reader.Height()))
                ok = Fail(QStringLiteral("The import was stopped"), false);
        }
        ok = ok && writer.Commit();
    }
    if (!ok) {
        const QString error = EngineError().Description();
        ds_->DeleteDataset(TargetName);
        EngineError().Set(error);
    }
    return ok;
}

bool DataExchange::ImportDrawing()
{
    if (VectorTargetName.isEmpty())
        return Fail(QStringLiteral("The import has no target dataset"), false);
    ogr::EnsureDrivers();
    const char* dxf[] = {"DXF", nullptr};
    FeaturesRead = 0;
    FeaturesImported = 0;
    FeaturesSkipped = 0;
    ReadComplete = true;
    const ogr::GdalErrors errors;
    CPLErrorReset();
    GdalDataset src(static_cast<GDALDataset*>(GDALOpenEx(
        QFile::encodeName(FileName).constData(),
        GDAL_OF_VECTOR | GDAL_OF_READONLY | GDAL_OF_VERBOSE_ERROR, dxf, nullptr, nullptr)));
    if (!src) {
        QString why = errors.Reason();
        if (!QFileInfo::exists(FileName))
            why = QStringLiteral("the file does not exist");
        else if (why.isEmpty())
            why = QStringLiteral("it is not a file of this format");
        return Fail(QStringLiteral("The file %1 cannot be read: %2").arg(FileName, why), false);
    }
    Rect bounds = Rect::Empty();
    for (OGRLayer* layer : src->GetLayers()) {
        OGREnvelope e;
        if (layer && layer->GetExtent(&e, TRUE) == OGRERR_NONE)
            bounds.Unite(Rect{e.MinX, e.MaxY, e.MaxX, e.MinY});
    }
    // Shapes no import takes are left out, so their extent cannot stretch the dataset's; what
    // is taken always lies within ImportBounds.
    if (bounds.IsEmpty() || !IsImportableCoordinate(bounds.Left, bounds.Top) ||
        !IsImportableCoordinate(bounds.Right, bounds.Bottom))
        bounds = ImportBounds();

    WriteTransaction transaction(*ds_);
    if (!transaction.Ok())
        return false;
    const DatasetPtr target = ds_->CreateDataset(VectorTargetName, kDatasetMixed, 0, bounds);
    if (!target)
        return false;
    RecordsetPtr rs = target->Query(QStringLiteral("-1>0"), true);
    if (!rs)
        return false;
    for (OGRLayer* layer : src->GetLayers()) {
        if (!layer || !ReadComplete)
            continue;
        layer->ResetReading();
        for (;;) {
            CPLErrorReset();
            Feature f(layer->GetNextFeature());
            if (!f) {
                // The driver's failure to read a feature is no end of the file.
                if (CPLGetLastErrorType() == CE_Failure || CPLGetLastErrorType() == CE_Fatal)
                    ReadComplete = false;
                break;
            }
            ++FeaturesRead;
            const OGRGeometry* geometry = f->GetGeometryRef();
            if (!geometry)
                continue;
            if (!IsPlaceable(*geometry)) {
                ++FeaturesSkipped;
                continue;
            }
            const ogr::OgrStyle st = ogr::ParseStyle(f->GetStyleString());
            GeometryPtr g = st.HasLabel ? TextFromLabel(*geometry, st) : nullptr;
            if (!g) {
                g = ogr::GeometryFromOgr(*geometry);
                if (!g)
                    continue;
                ApplyOgrStyle(*g, st);
            }
            if (!rs->AddNew(*g) || !rs->Update())
                return false;
            ++FeaturesImported;
        }
    }
    return transaction.Commit();
}

bool DataExchange::ExportDxf()
{
    const DatasetPtr source = ds_->Datasets().Item(SourceName);
    if (!source)
        return Fail(QStringLiteral("There is no dataset %1 to export").arg(SourceName), false);
    if (!source->IsVector())
        return Fail(QStringLiteral("The dataset %1 is not a drawing").arg(SourceName), false);
    RecordsetPtr rs = source->Query(QString(), true);
    if (!rs)
        return false;
    ogr::EnsureDrivers();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("DXF");
    if (!driver)
        return Fail(QStringLiteral("The DXF writer is not available"), false);
    CPLErrorReset();
    bool ok = false;
    {
        GdalDataset out(
            driver->Create(QFile::encodeName(FileName).constData(), 0, 0, 0, GDT_Unknown, nullptr));
        if (!out)
            return Fail(
                QStringLiteral("Cannot create the file %1: %2").arg(FileName, GdalMessage()),
                false);
        OGRLayer* layer = out->CreateLayer("entities", nullptr, wkbUnknown, nullptr);
        if (!layer)
            return Fail(QStringLiteral("Cannot write the file %1: %2").arg(FileName, GdalMessage()),
                        false);
        DxfWriter writer(layer);
        ok = true;
        for (rs->MoveFirst(); ok && !rs->IsEOF(); rs->MoveNext())
            if (GeometryPtr g = rs->GetGeometry())
                ok = writer.Write(*g, nullptr);
    }
    // The file is complete only once the writer is closed.
    if (ok && CPLGetLastErrorType() == CE_Failure)
        ok = Fail(QStringLiteral("Cannot write the file %1: %2").arg(FileName, GdalMessage()),
                  false);
    if (!ok)
        QFile::remove(FileName);
    return ok && QFileInfo::exists(FileName);
}

} // namespace engine
