/*
 * Brings pictures and DXF drawings into a datasource and writes a vector dataset out as DXF.
 * Import and Export check the datasource and branch on Format. A picture passes in bands from the
 * file reader to the raster writer. A drawing is opened through GDAL, and each feature is checked
 * for range, has its style parsed, becomes a text or a styled geometry, and is added to a new
 * dataset within one transaction. Hatch patterns come from a separate pass over the file's text
 * and are matched to features by entity handle. Failures set the engine error and return false.
 */
#include "engine/data_exchange.h"

#include "engine/dataset.h"
#include "engine/dxf_writer.h"
#include "engine/engine_error.h"
#include "engine/geometry_group.h"
#include "engine/geometry_text.h"
#include "engine/ogr_bridge.h"
#include "engine/raster_files.h"
#include "engine/recordset.h"
#include "engine/resource_library.h"
#include "engine/storage.h"

#include <QFile>
#include <QFileInfo>

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace engine {

namespace {

// Rows of a picture read and stored at a time.
constexpr int kImportBand = 256;

// Lets unique_ptr release a dataset through GDALClose, so each early return of an import closes
// the file.
struct DatasetCloser {
    void operator()(GDALDataset* ds) const { GDALClose(ds); }
};
using GdalDataset = std::unique_ptr<GDALDataset, DatasetCloser>;

// GDAL allocates features on its own heap, so they go back through DestroyFeature and not through
// a plain delete.
struct FeatureDeleter {
    void operator()(OGRFeature* f) const { OGRFeature::DestroyFeature(f); }
};
using Feature = std::unique_ptr<OGRFeature, FeatureDeleter>;

// The style a drawn object of the file takes in the engine. pattern: the map's hatch for a
// drawing's pattern hatch, which the reader gives as a solid brush.
void ApplyOgrStyle(Geometry& g, const ogr::OgrStyle& st, std::optional<int> pattern = {})
{
    // A group takes no style itself. Each member, counted from 1, is styled and then stored back
    // with SetGeometry; the recursion reaches groups inside groups.
    if (g.GeometryType() == kGeoCompound) {
        auto& group = static_cast<GeoCompound&>(g);
        for (int i = 1; i <= group.PartCount(); ++i) {
            GeometryPtr member = group.GetGeometry(i);
            ApplyOgrStyle(*member, st, pattern);
            group.SetGeometry(i, *member);
        }
        return;
    }
    Style s;
    if (g.GeometryType() == kGeoPoint) {
        // A point prefers the symbol colour, then the pen colour, then 0.
        s.Color = st.SymbolColor.value_or(st.PenColor.value_or(0));
        // Sizes are kept in tenths of a point: 2.5 pt becomes 25. Without a positive size the
        // default of Style stays.
        if (st.SymbolSizePt > 0)
            s.SymbolSize = static_cast<int>(std::lround(st.SymbolSizePt * 10.0));
    } else {
        s.Color = st.PenColor.value_or(0);
        // Widths are kept in tenths of a millimetre: 0.25 mm rounds to 3. A width of 0.02 mm would
        // round to 0, so it is raised to 1.
        if (st.PenWidthMm > 0)
            s.LineWidth = std::max(1, static_cast<int>(std::lround(st.PenWidthMm * 10.0)));
    }
    if (g.GeometryType() == kGeoRegion) {
        if (st.BrushColor) {
            s.FillColor = *st.BrushColor;
            // A plain brush fills solid; a hatch code found in the drawing replaces that.
            s.FillStyle = pattern.value_or(kFillSolid);
            // A pattern's lines leave what lies under them in view.
            s.FillTransparent = pattern.has_value();
            if (st.BrushBackColor)
                s.FillBackColor = *st.BrushBackColor;
            // A hatch has no outline of its own.
            if (!st.PenColor)
                s.LineStyle = kLineNone;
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
    // wkbFlatten drops the Z and M flags, so 3D shapes take the same branches as flat ones. One
    // vertex out of range makes the whole geometry unplaceable, and containers are checked by
    // recursion into their parts.
    switch (wkbFlatten(g.getGeometryType())) {
    case wkbPoint:
        return IsImportableCoordinate(g.toPoint()->getX(), g.toPoint()->getY());
    case wkbLineString:
    case wkbLinearRing:
    case wkbCircularString: {
        const OGRSimpleCurve& c = *g.toSimpleCurve();
        for (int i = 0; i < c.getNumPoints(); ++i)
            if (!IsImportableCoordinate(c.getX(i), c.getY(i)))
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
        // This takes in the multi-part types as well, since they derive from the geometry
        // collection.
        if (OGR_GT_IsSubClassOf(g.getGeometryType(), wkbGeometryCollection)) {
            for (const OGRGeometry* member : *g.toGeometryCollection())
                if (!IsPlaceable(*member))
                    return false;
            return true;
        }
        // For the remaining types the corners of the envelope stand in for the vertices.
        OGREnvelope e;
        g.getEnvelope(&e);
        return IsImportableCoordinate(e.MinX, e.MinY) && IsImportableCoordinate(e.MaxX, e.MaxY);
    }
}

// AutoCAD 2007 and later store every text in UTF-8 whatever $DWGCODEPAGE names, and GDAL 3.6
// still decodes by the code page, so such a drawing is opened as UTF-8.
bool DrawingIsUtf8(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // The header variables stand at the start of a DXF file, so the first 64 KB are enough. A file
    // that cannot be opened, or that shows no version here, counts as not UTF-8.
    const QByteArray head = f.read(1 << 16);
    const int at = head.indexOf("$ACADVER");
    if (at < 0)
        return false;
    // "$ACADVER", the group code 1, then the version: "AC1021" is AutoCAD 2007.
    const QList<QByteArray> lines = head.mid(at, 64).split('\n');
    if (lines.size() < 3)
        return false;
    // The trim removes the CR of a CR LF file. "AC1015" gives 1015 and so false, "AC1021" gives
    // true.
    const QByteArray version = lines[2].trimmed();
    bool ok = false;
    // ok stays false unless the text after "AC" is a number, so a malformed version also ends as
    // not UTF-8.
    const int number = version.startsWith("AC") ? version.mid(2).toInt(&ok) : 0;
    return ok && number >= 1021;
}

// The map's hatch nearest to pattern lines in these directions (degrees): one direction gives
// lines across, along, or on one of the diagonals; a second one at right angles a cross.
int NearestHatch(const std::vector<double>& angles)
{
    // Indexed by direction in steps of 45 degrees: 0, 45, 90 and 135.
    static constexpr int kAlong[] = {kFillHorizontal, kFillBackwardDiagonal, kFillVertical,
                                     kFillForwardDiagonal};
    std::set<int> directions; // in eighths of a turn, 0..3
    // The double fmod folds an angle into 0 to 180, negative ones too: -45 becomes 135 and gives
    // 3. The final % 4 joins both ends of the range: 178 rounds to 4 and becomes 0, horizontal
    // like 0 degrees. Angles that are not finite are passed over.
    for (double a : angles)
        if (std::isfinite(a))
            directions.insert(static_cast<int>(std::lround(std::fmod(std::fmod(a, 180.0) + 180.0,
                                                                     180.0) /
                                                           45.0)) %
                              4);
    // No usable angle was found, so a diagonal stands for the unknown pattern.
    if (directions.empty())
        return kFillBackwardDiagonal;
    const int first = *directions.begin();
    // Two steps of 45 degrees make a right angle. Directions 0 and 2 give the upright cross, 1 and
    // 3 the diagonal one.
    if (directions.count((first + 2) % 4))
        return first % 2 == 0 ? kFillCross : kFillDiagonalCross;
    return kAlong[first];
}

// The map's hatch for every pattern hatch of a drawing, by its handle. The reader gives every
// hatch as a solid brush, so the directions of its pattern lines are read from the file.
std::map<QByteArray, int> PatternHatches(const QString& fileName)
{
    std::map<QByteArray, int> out;
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    bool hatch = false, solid = false;
    QByteArray handle;
    std::vector<double> angles;
    // Closes the entity read so far. A hatch is recorded if it is not solid and has a handle; the
    // state is then reset so that nothing leaks into the next entity.
    const auto end = [&] {
        if (hatch && !solid && !handle.isEmpty())
            out[handle] = NearestHatch(angles);
        hatch = solid = false;
        handle.clear();
        angles.clear();
    };
    while (!f.atEnd()) {
        bool ok = false;
        // A text DXF is a run of line pairs, a group code and then its value. Both lines must be
        // read in each round, even for entities that are ignored, or codes and values would change
        // places.
        const int code = f.readLine().trimmed().toInt(&ok);
        if (!ok || f.atEnd())
            break; // a binary drawing, or its end
        const QByteArray value = f.readLine().trimmed();
        // Code 0 begins a new entity, which is also the end of the one before.
        if (code == 0) {
            end();
            hatch = value == "HATCH";
        } else if (!hatch) {
            continue;
        } else if (code == 5) {
            // Upper case here matches the upper case used for the lookup in ImportDrawing.
            handle = value.toUpper();
        } else if (code == 70) {
            // In a HATCH entity code 70 is the solid fill flag.
            solid = value.toInt() == 1;
        } else if (code == 53) {
            // Each line family of the pattern has its own code 53 with its angle, so a cross hatch
            // collects two.
            angles.push_back(value.toDouble());
        }
    }
    // The last entity has no code 0 after it when reading stops early, so it is closed here.
    end();
    return out;
}

// A character the drawing's code page lacks is written as "\U+041A" (four hex digits).
QString DecodeDrawingEscapes(const QString& text)
{
    if (!text.contains(QLatin1String("\\U+"), Qt::CaseInsensitive))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An escape takes seven characters, so fewer left cannot hold one, and the test also keeps
        // the index within the text.
        if (text[i] == u'\\' && text.size() - i >= 7 && text[i + 1].toUpper() == u'U' &&
            text[i + 2] == u'+') {
            const QString hex = text.mid(i + 3, 4);
            const bool ok = std::all_of(hex.begin(), hex.end(), [](QChar c) {
                return c.isDigit() || (c.toLower() >= u'a' && c.toLower() <= u'f');
            });
            if (ok) {
                const auto code = static_cast<char16_t>(hex.toUInt(nullptr, 16));
                // "\U+041A" becomes the single Cyrillic letter with code 041A. The index moves on
                // by 6 and the loop adds the seventh; a sequence without four hex digits is copied
                // unchanged.
                out.append(QChar(code));
                i += 6;
                continue;
            }
        }
        out.append(text[i]);
    }
    return out;
}

// A drawing's label is sized by the height of its capitals, not of its lines.
GeometryPtr TextFromLabel(const OGRGeometry& geometry, const ogr::OgrStyle& st)
{
    // A null result is no error: ImportDrawing then takes the feature as an ordinary geometry.
    if (wkbFlatten(geometry.getGeometryType()) != wkbPoint || st.LabelText.isEmpty())
        return nullptr;
    const auto& p = *geometry.toPoint();
    auto text = std::make_unique<GeoText>();
    TextStyle ts;
    ts.Align = ogr::AlignFromOgrAnchor(st.LabelAnchor);
    if (!st.LabelFont.isEmpty())
        ts.FontName = st.LabelFont;
    // A label without a height gets 1 map unit.
    ts.FontHeight = st.LabelHeight > 0 ? st.LabelHeight : 1.0;
    // Dividing by the capital height of the same font at height 1 turns capital height into font
    // height. If capitals take 0.7 of it, a label of 3 gets about 4.29. The font name must be set
    // before this.
    ts.FontHeight /=
        MeasureTextLine(TextStyle{.FontName = ts.FontName, .FontHeight = 1.0}, 1.0).CapHeight;
    ts.Color = st.LabelColor.value_or(0);
    ts.Transparent = true;
    text->SetTextStyle(ts);
    TextPart part;
    part.Text = DecodeDrawingEscapes(st.LabelText);
    part.X = p.getX();
    part.Y = p.getY();
    part.Angle = st.LabelAngle;
    text->AddPart(part);
    return text;
}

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
    // The sides go left, top, right, bottom with Y upwards: a picture of 640 by 480 gets {0, 480,
    // 640, 0}.
    const Rect bounds{0.0, static_cast<double>(reader.Height()),
                      static_cast<double>(reader.Width()), 0.0};
    const DatasetPtr raster = ds_->CreateDataset(TargetName, kDatasetRaster, 0, bounds);
    if (!raster)
        return false;
    bool ok = false;
    {
        // The inner block ends the writer's life before the dataset may be deleted below.
        RasterWriter writer(raster, reader.Width(), reader.Height(), reader.Dpi());
        ok = writer.Ok();
        while (ok && writer.RowsWritten() < reader.Height()) {
            const QImage band = reader.Next(kImportBand);
            if (band.isNull()) {
                ok = Fail(reader.Error(), false);
                break;
            }
            ok = writer.AddRows(band);
            // Progress is asked after each stored band, the last one included, so false at that
            // point still discards the picture.
            if (ok && Progress && !Progress(writer.RowsWritten(), reader.Height()))
                ok = Fail(QStringLiteral("The import was stopped"), false);
        }
        ok = ok && writer.Commit();
    }
    if (!ok) {
        // The message is saved first and set again afterwards, so that deleting the unfinished
        // dataset cannot replace the reason for the failure.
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
    // Limits GDAL to its DXF driver, so a file of another format is refused even if GDAL could
    // read it.
    const char* dxf[] = {"DXF", nullptr};
    FeaturesRead = 0;
    FeaturesImported = 0;
    FeaturesSkipped = 0;
    ReadComplete = true;
    const ogr::GdalErrors errors;
    CPLErrorReset();
    // Must be set before the file is opened. The setter puts the former value back when the
    // function returns.
    const CPLConfigOptionSetter encoding("DXF_ENCODING",
                                         DrawingIsUtf8(FileName) ? "UTF-8" : nullptr, false);
    GdalDataset src(static_cast<GDALDataset*>(GDALOpenEx(
        QFile::encodeName(FileName).constData(),
        GDAL_OF_VECTOR | GDAL_OF_READONLY | GDAL_OF_VERBOSE_ERROR, dxf, nullptr, nullptr)));
    if (!src) {
        QString why = errors.Reason();
        // A missing file gets its own wording in place of GDAL's message; the last text serves
        // when GDAL gave no reason.
        if (!QFileInfo::exists(FileName))
            why = QStringLiteral("the file does not exist");
        else if (why.isEmpty())
            why = QStringLiteral("it is not a file of this format");
        return Fail(QStringLiteral("The file %1 cannot be read: %2").arg(FileName, why), false);
    }
    Rect bounds = Rect::Empty();
    for (OGRLayer* layer : src->GetLayers()) {
        OGREnvelope e;
        // TRUE makes GDAL scan the layer if it has no extent ready. The envelope is reordered to
        // left, top, right, bottom.
        if (layer && layer->GetExtent(&e, TRUE) == OGRERR_NONE)
            bounds.Unite(Rect{e.MinX, e.MaxY, e.MaxX, e.MinY});
    }
    // Shapes no import takes are left out, so their extent cannot stretch the dataset's; what
    // is taken always lies within ImportBounds.
    if (bounds.IsEmpty() || !IsImportableCoordinate(bounds.Left, bounds.Top) ||
        !IsImportableCoordinate(bounds.Right, bounds.Bottom))
        bounds = ImportBounds();

    // Covers the new dataset and its records together, so a return before Commit leaves neither
    // behind.
    WriteTransaction transaction(*ds_);
    if (!transaction.Ok())
        return false;
    const DatasetPtr target = ds_->CreateDataset(VectorTargetName, kDatasetMixed, 0, bounds);
    if (!target)
        return false;
    // The condition holds for no record, which gives an empty recordset to add to without reading
    // anything.
    RecordsetPtr rs = target->Query(QStringLiteral("-1>0"), true);
    if (!rs)
        return false;
    const std::map<QByteArray, int> patterns = PatternHatches(FileName);
    for (OGRLayer* layer : src->GetLayers()) {
        // After a failed read the remaining layers are passed over as well.
        if (!layer || !ReadComplete)
            continue;
        layer->ResetReading();
        for (;;) {
            // Clears the state before each read, so a failure left from earlier work is not taken
            // for this feature's.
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
            // A feature without geometry, like one GeometryFromOgr cannot convert, counts as read
            // but neither as skipped nor as imported, so the counters need not add up.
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
                std::optional<int> pattern;
                // With no handle field or no matching hatch, pattern stays empty and a brush is
                // drawn solid.
                if (const int at = f->GetFieldIndex("EntityHandle"); at >= 0 && !patterns.empty())
                    if (const auto it = patterns.find(QByteArray(f->GetFieldAsString(at)).toUpper());
                        it != patterns.end())
                        pattern = it->second;
                ApplyOgrStyle(*g, st, pattern);
            }
            if (!rs->AddNew(*g) || !rs->Update())
                return false;
            ++FeaturesImported;
        }
    }
    // An incomplete read is committed too and returns true, so the caller has to look at
    // ReadComplete.
    return transaction.Commit();
}

bool DataExchange::ExportDxf()
{
    const DatasetPtr source = ds_->Datasets().Item(SourceName);
    if (!source)
        return Fail(QStringLiteral("There is no dataset %1 to export").arg(SourceName), false);
    if (!source->IsVector())
        return Fail(QStringLiteral("The dataset %1 is not a drawing").arg(SourceName), false);
    // An empty filter selects all records, which Query returns in the order of QmID.
    RecordsetPtr rs = source->Query(QString(), true);
    if (!rs)
        return false;
    DxfWriter writer(Fills, TextViewScale());
    // Records without a geometry are left out of the drawing.
    for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext())
        if (GeometryPtr g = rs->GetGeometry())
            writer.Add(*g);
    return writer.Save(FileName);
}

} // namespace engine
