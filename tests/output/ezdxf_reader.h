#pragma once

// A DXF file as an outside reader sees it: python3 ezdxf (scripts/deps.sh) reads it and hands
// its entities over as JSON, or draws it with its drawing add-on into a picture.

#include "engine/geometry_types.h"

#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSize>

#include <gtest/gtest.h>

namespace kvz::test {

// Debian's own Python, where python3-ezdxf and python3-matplotlib are installed.
inline QString DebianPython()
{
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3"))
               ? QStringLiteral("/usr/bin/python3")
               : QStringLiteral("python3");
}

// The standard output of the script; empty, with a test failure, when it fails.
inline QByteArray RunPython(const QString& script, const QStringList& args)
{
    QProcess python;
    python.start(DebianPython(), QStringList{QStringLiteral("-c"), script} + args);
    if (!python.waitForFinished(120000) || python.exitCode() != 0) {
        ADD_FAILURE() << "python3 ezdxf (scripts/deps.sh) failed: "
                      << python.readAllStandardError().toStdString();
        return {};
    }
    return python.readAllStandardOutput();
}

// {"audit": errors, "extmin": [x, y], "extmax": [x, y], "bbox": [[x, y], [x, y]],
//  "entities": [...]} with, by type: HATCH pattern, solid, color (0xRRGGBB or null), lines
// ([angle, offset x, offset y] each), paths (vertex lists); MTEXT text, height, insert,
// rotation, bg (the fill flags), bgcolor; LWPOLYLINE points, closed; POINT at.
inline QJsonObject ReadDxfWithEzdxf(const QString& path)
{
    static const QString script = QStringLiteral(R"(
import json, sys, ezdxf
from ezdxf import bbox
doc = ezdxf.readfile(sys.argv[1])
msp = doc.modelspace()
out = {"audit": len(doc.audit().errors),
       "extmin": list(doc.header["$EXTMIN"])[:2], "extmax": list(doc.header["$EXTMAX"])[:2]}
box = bbox.extents(msp)
out["bbox"] = [[box.extmin.x, box.extmin.y], [box.extmax.x, box.extmax.y]]
entities = []
for e in msp:
    d = {"type": e.dxftype()}
    color = e.dxf.true_color if e.dxf.hasattr("true_color") else None
    if e.dxftype() == "HATCH":
        d.update(pattern=e.dxf.pattern_name, solid=bool(e.dxf.solid_fill), color=color,
                 lines=[[l.angle, l.offset.x, l.offset.y] for l in (e.pattern.lines if e.pattern else [])],
                 paths=[[[v[0], v[1]] for v in p.vertices] for p in e.paths])
    elif e.dxftype() == "MTEXT":
        d.update(text=e.plain_text(), height=e.dxf.char_height, insert=list(e.dxf.insert)[:2],
                 rotation=e.dxf.get("rotation", 0), color=color, bg=e.dxf.get("bg_fill", 0),
                 bgcolor=e.dxf.get("bg_fill_true_color", None))
    elif e.dxftype() == "LWPOLYLINE":
        d.update(points=[[p[0], p[1]] for p in e.get_points()], closed=bool(e.closed), color=color)
    elif e.dxftype() == "POINT":
        d.update(at=list(e.dxf.location)[:2])
    entities.append(d)
out["entities"] = entities
print(json.dumps(out))
)");
    return QJsonDocument::fromJson(RunPython(script, {path})).object();
}

// The file drawn by ezdxf's drawing add-on on white, bounds filling a picture of size pixels;
// also saved as png.
inline QImage DrawDxfWithEzdxf(const QString& path, QSize size, const engine::Rect& bounds,
                               const QString& png)
{
    static const QString script = QStringLiteral(R"(
import sys
import matplotlib
matplotlib.use("Agg")
import matplotlib.pyplot as plt
import ezdxf
from ezdxf.addons.drawing import Frontend, RenderContext
from ezdxf.addons.drawing.matplotlib import MatplotlibBackend
from ezdxf.addons.drawing.properties import LayoutProperties
path, png = sys.argv[1], sys.argv[2]
w, h = int(sys.argv[3]), int(sys.argv[4])
left, bottom, right, top = (float(v) for v in sys.argv[5:9])
doc = ezdxf.readfile(path)
msp = doc.modelspace()
fig = plt.figure(figsize=(w / 100, h / 100), dpi=100)
ax = fig.add_axes([0, 0, 1, 1])
ax.set_axis_off()
look = LayoutProperties.from_layout(msp)
look.set_colors("#ffffff")
Frontend(RenderContext(doc), MatplotlibBackend(ax)).draw_layout(
    msp, finalize=False, layout_properties=look)
ax.set_xlim(left, right)
ax.set_ylim(bottom, top)
fig.savefig(png, dpi=100, facecolor="#ffffff")
)");
    RunPython(script,
              {path, png, QString::number(size.width()), QString::number(size.height()),
               QString::number(bounds.Left, 'g', 17), QString::number(bounds.Bottom, 'g', 17),
               QString::number(bounds.Right, 'g', 17), QString::number(bounds.Top, 'g', 17)});
    return QImage(png).convertToFormat(QImage::Format_RGB32);
}

} // namespace kvz::test
