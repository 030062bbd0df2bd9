#!/usr/bin/env python3
"""Writes the report templates of resources/Templ as flat ODF (.fods, .fodt).

The forms follow the usual layout of the technical-inventory documents: a title page, the
numbered sections, and tables with their header rows, column numbers and ruled data rows. The
reports write into them by sheet index, row and column, and by cell name; those places are
fixed here:

  7. Экспликация.fods             sheet 0: data from row 8 (columns A-M), "_END_" at row 35
  Техпаспорт (инд.жил.дом).fods   sheets 0-8 (explication on 8 from row 10, composition on 2
                                  from row 10, improvements on 6 from row 6, summary in
                                  column 10 of sheet 1)
  Техпаспорт (кв).fods            sheets 0-5 (explication on 4 from row 10, summary in
                                  column 14 of sheet 1)
  2. Состав объекта.fodt          first table: 3 header rows, data rows 4-46
  Техпаспорт (нежилое здание).fods              sheets 0-6 (explication by purpose on 6
                                                from row 10, area calculations on 2 from
                                                row 4, improvements on 3 from row 6)
  Техпаспорт (нежилое здание+табл.стоимости).fods  sheets 0-7 (explication on 7, general
                                                row 11 and area calculations from row 15
                                                on 1, cost sheets 2 and 3)
  Техпаспорт (нежилое помещение).fods           sheets 0-4 (explication on 4)
  Техпаспорт (здание).fods                      sheets 0-12 (explication on 11 from row 9,
                                                composition on 2 from row 10 with the
                                                improvements from row 28, land plot row 11
                                                of 5, area calculations on 6 from row 6)
  Техпаспорт (линейный объект).fods             sheets 0-4 (tables from rows 17, 24, 18)
  Техпаспорт (лэп).fods                         sheets 0-6 (explication and network table
                                                from rows 5 and 14)

Run from the repository root: scripts/make_report_templates.py
"""

import os
from xml.sax.saxutils import escape

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "Templ")

NAMESPACES = (
    'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
    'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
    'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
    'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
    'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
    'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" '
    'xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"')

FONT = "Liberation Serif"
LINE = "0.5pt solid #000000"
THICK = "1.2pt solid #000000"


def attr(value):
    return escape(str(value), {'"': "&quot;"})


def column_letters(col):
    letters = ""
    while col > 0:
        col, rest = divmod(col - 1, 26)
        letters = chr(ord("A") + rest) + letters
    return letters


# ---------------------------------------------------------------------------------------------
# Spreadsheets

# Cell styles: name -> (font size pt, bold, italic, alignment, borders, number format, wrap)
CELL_STYLES = {
    "title": (14, True, False, "center", None, None, False),
    "title2": (12, True, False, "center", None, None, True),
    "big": (22, True, False, "center", None, None, False),
    "sub": (12, False, False, "center", None, None, True),
    "note": (8, False, True, "center", None, None, True),
    "label": (10, False, False, "start", None, None, False),
    "labelb": (10, True, False, "start", None, None, False),
    "value": (10, False, False, "start", "bottom", None, False),
    "valuec": (11, False, True, "center", None, None, True),
    "head": (8, True, False, "center", "all", None, True),
    "numh": (7, False, True, "center", "all", None, False),
    "cell": (9, False, False, "start", "all", None, True),
    "cellc": (9, False, False, "center", "all", None, False),
    "cellw": (9, False, False, "center", "all", None, True),
    "area": (9, False, False, "end", "all", "N1", False),
    "narea": (5, False, False, "end", "all", "N1", False),
    # The area columns of the passports' explications: a zero sum shows as an empty cell.
    "areaz": (9, False, False, "end", "all", "N1Z", False),
    "nareaz": (5, False, False, "end", "all", "N1Z", False),
    "height": (9, False, False, "end", "all", "N2", False),
    "nheight": (5, False, False, "end", "all", "N2", False),
    # Quantities of the ruled tables and of the value cells: whole numbers (pieces, cubic
    # metres), areas and lengths in metres, heights and depths, kilometres.
    "cellc0": (9, False, False, "center", "all", "N0", False),
    "cellc1": (9, False, False, "center", "all", "N1", False),
    "cellc2": (9, False, False, "center", "all", "N2", False),
    "cellc3": (9, False, False, "center", "all", "N3", False),
    "tvalue0": (10, False, False, "center", "all", "N0", True),
    "tvalue1": (10, False, False, "center", "all", "N1", True),
    "tvalue3": (10, False, False, "center", "all", "N3", True),
    "formula": (8, False, False, "start", "all", None, False),
    "tlabel": (10, False, False, "start", "all", None, True),
    "tvalue": (10, False, False, "center", "all", None, True),
    "stamp": (8, False, False, "start", "all", None, True),
    "stampb": (8, True, False, "start", "all", None, True),
    "frame": (10, False, False, "start", "frame", None, False),
}


def cell_style_xml(name, cell_format):
    size, bold, italic, align, borders, fmt, wrap = cell_format
    data = f' style:data-style-name="{fmt}"' if fmt else ""
    props = ['style:vertical-align="middle"']
    if wrap:
        props.append('fo:wrap-option="wrap"')
    if borders == "all":
        props.append(f'fo:border="{LINE}"')
    elif borders == "bottom":
        props.append(f'fo:border-bottom="{LINE}"')
    elif borders == "frame":
        props.append(f'fo:border="{THICK}"')
    text = [f'style:font-name="{FONT}"', f'fo:font-size="{size}pt"']
    if bold:
        text.append('fo:font-weight="bold"')
    if italic:
        text.append('fo:font-style="italic"')
    para = f'<style:paragraph-properties fo:text-align="{align}" fo:margin-left="0.05cm"/>'
    return (f'  <style:style style:name="{name}" style:family="table-cell" '
            f'style:parent-style-name="Default"{data}>\n'
            f'   <style:table-cell-properties style:text-align-source="fix" {" ".join(props)}/>\n'
            f'   {para}\n'
            f'   <style:text-properties {" ".join(text)}/>\n'
            f'  </style:style>\n')


class Sheet:
    def __init__(self, name, widths, landscape=False, hidden=()):
        self.name = name
        self.widths = widths  # centimetres, columns 1..n
        self.landscape = landscape
        self.hidden = set(hidden)
        self.cells = {}  # (row, col) -> (text, style, colspan, rowspan)
        self.fill = {}  # (row, col) -> style of an empty cell
        self.heights = {}
        self.names = []

    def put(self, row, col, text, style="label", cs=1, rs=1):
        self.cells[(row, col)] = (text, style, cs, rs)

    def box(self, r1, c1, r2, c2, style):
        for r in range(r1, r2 + 1):
            for c in range(c1, c2 + 1):
                self.fill[(r, c)] = style

    def name_cell(self, name, row, col):
        self.names.append((name, row, col))

    def height(self, row, cm):
        self.heights[row] = cm

    def address(self, row, col):
        return f"$'{self.name}'.${column_letters(col)}${row}"


def render_sheet(sheet, column_styles, row_styles):
    ncols = len(sheet.widths)
    last_row = max([r for r, _ in sheet.cells] + [r for r, _ in sheet.fill] + [1])
    covered = set()
    for (r, c), (_, _, cs, rs) in sheet.cells.items():
        for dr in range(rs):
            for dc in range(cs):
                if dr or dc:
                    covered.add((r + dr, c + dc))
    out = [f'   <table:table table:name="{attr(sheet.name)}" '
           f'table:style-name="{"taL" if sheet.landscape else "taP"}">\n']
    for col, width in enumerate(sheet.widths, start=1):
        style = column_styles.setdefault(width, f"co{len(column_styles) + 1}")
        hidden = ' table:visibility="collapse"' if col in sheet.hidden else ""
        out.append(f'    <table:table-column table:style-name="{style}"{hidden}/>\n')
    for row in range(1, last_row + 1):
        height = sheet.heights.get(row)
        rstyle = ""
        if height:
            rstyle = f' table:style-name="{row_styles.setdefault(height, f"ro{len(row_styles) + 1}")}"'
        out.append(f"    <table:table-row{rstyle}>\n")
        pending = None  # (xml, count) of a run of equal empty cells
        cells = []
        for col in range(1, ncols + 1):
            if (row, col) in covered:
                style = sheet.fill.get((row, col))
                xml = (f'<table:covered-table-cell table:style-name="{style}"/>' if style
                       else "<table:covered-table-cell/>")
                cells.append((xml, None))
                continue
            if (row, col) in sheet.cells:
                text, style, cs, rs = sheet.cells[(row, col)]
                spans = ""
                if cs > 1:
                    spans += f' table:number-columns-spanned="{cs}"'
                if rs > 1:
                    spans += f' table:number-rows-spanned="{rs}"'
                value = ""
                if text != "":
                    paragraphs = "".join(f"<text:p>{escape(p)}</text:p>"
                                         for p in str(text).split("\n"))
                    value = f' office:value-type="string">{paragraphs}</table:table-cell>'
                else:
                    value = "/>"
                cells.append((f'<table:table-cell table:style-name="{style}"{spans}{value}',
                              None))
                continue
            style = sheet.fill.get((row, col))
            key = style or ""
            cells.append((None, key))
        # Runs of empty cells of one style are written once with a repeat count.
        i = 0
        while i < len(cells):
            xml, key = cells[i]
            if xml is not None:
                out.append(f"     {xml}\n")
                i += 1
                continue
            j = i
            while j < len(cells) and cells[j][0] is None and cells[j][1] == key:
                j += 1
            count = j - i
            rep = f' table:number-columns-repeated="{count}"' if count > 1 else ""
            st = f' table:style-name="{key}"' if key else ""
            out.append(f"     <table:table-cell{st}{rep}/>\n")
            i = j
        out.append("    </table:table-row>\n")
    out.append("   </table:table>\n")
    return "".join(out)


def write_spreadsheet(filename, sheets):
    column_styles = {}
    row_styles = {}
    bodies = [render_sheet(s, column_styles, row_styles) for s in sheets]
    styles = [cell_style_xml(n, s) for n, s in CELL_STYLES.items()]
    columns = "".join(
        f'  <style:style style:name="{name}" style:family="table-column">'
        f'<style:table-column-properties style:column-width="{width:g}cm"/></style:style>\n'
        for width, name in column_styles.items())
    rows = "".join(
        f'  <style:style style:name="{name}" style:family="table-row">'
        f'<style:table-row-properties style:row-height="{h:g}cm" '
        f'style:use-optimal-row-height="false"/></style:style>\n'
        for h, name in row_styles.items())
    names = "".join(
        f'    <table:named-range table:name="{attr(n)}" '
        f'table:base-cell-address="{attr(s.address(r, c))}" '
        f'table:cell-range-address="{attr(s.address(r, c))}"/>\n'
        for s in sheets for (n, r, c) in s.names)
    xml = f'''<?xml version="1.0" encoding="UTF-8"?>
<office:document {NAMESPACES} office:version="1.3"
 office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
 <office:font-face-decls>
  <style:font-face style:name="{FONT}" svg:font-family="&apos;{FONT}&apos;"
   style:font-family-generic="roman" style:font-pitch="variable"/>
 </office:font-face-decls>
 <office:styles>
  <style:default-style style:family="table-cell">
   <style:text-properties style:font-name="{FONT}" fo:font-size="10pt"/>
  </style:default-style>
  <style:style style:name="Default" style:family="table-cell"/>
 </office:styles>
 <office:automatic-styles>
  <number:number-style style:name="N0"><number:number number:decimal-places="0"
   number:min-decimal-places="0" number:min-integer-digits="1"/></number:number-style>
  <number:number-style style:name="N1"><number:number number:decimal-places="1"
   number:min-decimal-places="1" number:min-integer-digits="1"/></number:number-style>
  <number:number-style style:name="N3"><number:number number:decimal-places="3"
   number:min-decimal-places="3" number:min-integer-digits="1"/></number:number-style>
  <number:number-style style:name="N2"><number:number number:decimal-places="2"
   number:min-decimal-places="2" number:min-integer-digits="1"/></number:number-style>
  <number:number-style style:name="N1ZP" style:volatile="true"><number:number
   number:decimal-places="1" number:min-decimal-places="1" number:min-integer-digits="1"/>
  </number:number-style>
  <number:number-style style:name="N1ZN" style:volatile="true"><number:text>-</number:text>
   <number:number number:decimal-places="1" number:min-decimal-places="1"
   number:min-integer-digits="1"/></number:number-style>
  <number:number-style style:name="N1Z"><number:text></number:text>
   <style:map style:condition="value()&gt;0" style:apply-style-name="N1ZP"/>
   <style:map style:condition="value()&lt;0" style:apply-style-name="N1ZN"/>
  </number:number-style>
{columns}{rows}  <style:style style:name="taP" style:family="table" style:master-page-name="Portrait">
   <style:table-properties table:display="true"/>
  </style:style>
  <style:style style:name="taL" style:family="table" style:master-page-name="Landscape">
   <style:table-properties table:display="true"/>
  </style:style>
{"".join(styles)}  <style:page-layout style:name="pmP">
   <style:page-layout-properties fo:page-width="21cm" fo:page-height="29.7cm"
    style:print-orientation="portrait" fo:margin-top="1.2cm" fo:margin-bottom="1.2cm"
    fo:margin-left="1.5cm" fo:margin-right="1.2cm" style:print-page-order="ttb"/>
  </style:page-layout>
  <style:page-layout style:name="pmL">
   <style:page-layout-properties fo:page-width="29.7cm" fo:page-height="21cm"
    style:print-orientation="landscape" fo:margin-top="1cm" fo:margin-bottom="1cm"
    fo:margin-left="0.8cm" fo:margin-right="0.8cm" style:print-page-order="ttb"/>
  </style:page-layout>
 </office:automatic-styles>
 <office:master-styles>
  <style:master-page style:name="Portrait" style:page-layout-name="pmP">
   <style:header style:display="false"/><style:footer style:display="false"/>
  </style:master-page>
  <style:master-page style:name="Landscape" style:page-layout-name="pmL">
   <style:header style:display="false"/><style:footer style:display="false"/>
  </style:master-page>
 </office:master-styles>
 <office:body>
  <office:spreadsheet>
{"".join(bodies)}   <table:named-expressions>
{names}   </table:named-expressions>
  </office:spreadsheet>
 </office:body>
</office:document>
'''
    with open(os.path.join(OUT, filename), "w", encoding="utf-8") as f:
        f.write(xml)


# The explication columns A-M (28.0 cm on a landscape sheet).
EXPLICATION_WIDTHS = [1.3, 1.7, 1.7, 1.3, 5.0, 1.9, 1.9, 1.9, 1.9, 1.9, 1.5, 2.0, 3.9]
EXPLICATION_FORMATS = ["cellc", "cellc", "cellc", "cellc", "cell", "area", "area", "area",
                       "area", "area", "height", "area", "formula"]
# The passports show a zero subtotal as an empty cell; the floor explication shows it.
PASSPORT_EXPLICATION_FORMATS = [f.replace("area", "areaz") for f in EXPLICATION_FORMATS]


def explication_table(sheet, head, data_first, data_last, formats=EXPLICATION_FORMATS):
    """Header rows head..head+2, the column numbers at head+3, ruled rows to data_last."""
    h = head
    sheet.put(h, 1, "Литера", "head", rs=3)
    sheet.put(h, 2, "Этаж", "head", rs=3)
    sheet.put(h, 3, "№ квартиры (помещения)", "head", rs=3)
    sheet.put(h, 4, "№ комнаты", "head", rs=3)
    sheet.put(h, 5, "Наименование частей помещения", "head", rs=3)
    sheet.put(h, 6, "Площадь, кв.м", "head", cs=5)
    sheet.put(h, 11, "Высота, м", "head", rs=3)
    sheet.put(h, 12, "Самовольно переоборудованная площадь, кв.м", "head", rs=3)
    sheet.put(h, 13, "Формула подсчета площади", "head", rs=3)
    sheet.put(h + 1, 6, "общая", "head", rs=2)
    sheet.put(h + 1, 7, "жилая и подсобная", "head", rs=2)
    sheet.put(h + 1, 8, "в том числе", "head", cs=2)
    sheet.put(h + 1, 10, "холодных помещений (лоджий, балконов, веранд)", "head", rs=2)
    sheet.put(h + 2, 8, "жилая", "head")
    sheet.put(h + 2, 9, "подсобная", "head")
    sheet.box(h, 1, h + 2, 13, "head")
    sheet.height(h, 0.6)
    sheet.height(h + 1, 1.4)
    sheet.height(h + 2, 0.6)
    for c in range(1, 14):
        sheet.put(h + 3, c, str(c), "numh")
    for r in range(data_first, data_last + 1):
        for c, style in enumerate(formats, start=1):
            sheet.fill[(r, c)] = style


def explication_report():
    s = Sheet("Экспликация", EXPLICATION_WIDTHS, landscape=True)
    s.put(1, 1, "ЭКСПЛИКАЦИЯ К ПОЭТАЖНОМУ ПЛАНУ", "title", cs=13)
    s.height(1, 0.8)
    s.put(2, 1, "(площади помещений указаны в квадратных метрах)", "note", cs=13)
    explication_table(s, 4, 8, 29)
    # Five rows above "_END_" stay under the table after the spare rows are removed.
    s.put(31, 2, "Экспликацию составил", "label", cs=3)
    s.put(31, 5, "", "value")
    s.put(31, 6, "(подпись, фамилия)", "note", cs=3)
    s.put(33, 2, "Проверил", "label", cs=3)
    s.put(33, 5, "", "value")
    s.put(33, 6, "(подпись, фамилия)", "note", cs=3)
    s.put(34, 2, "Дата", "label", cs=3)
    s.put(34, 5, "", "value")
    s.put(35, 1, "", "label")
    s.name_cell("_END_", 35, 1)
    write_spreadsheet("7. Экспликация.fods", [s])


def passport_explication(name, title, subtitle):
    s = Sheet(name, EXPLICATION_WIDTHS, landscape=True)
    s.put(2, 1, title, "title", cs=13)
    s.height(2, 0.8)
    s.put(3, 1, subtitle, "sub", cs=13)
    s.put(4, 1, "(площади помещений указаны в квадратных метрах)", "note", cs=13)
    explication_table(s, 6, 10, 29, PASSPORT_EXPLICATION_FORMATS)
    s.put(31, 2, "Дата составления", "label", cs=3)
    s.put(31, 5, "", "value")
    s.name_cell("СОСТАВЛЕН2", 31, 5)
    s.put(32, 2, "Экспликацию составил", "label", cs=3)
    s.put(32, 5, "", "value")
    s.name_cell("ПОДГОТОВИЛ2", 32, 5)
    s.put(33, 2, "Проверил", "label", cs=3)
    s.put(33, 5, "", "value")
    s.name_cell("ПРОВЕРИЛ2", 33, 5)
    return s


PORTRAIT = [0.6, 5.6, 11.6]  # 17.8 cm


def title_sheet(kind_line, object_name, rows):
    """Title page: organisation, the document's name, the object's address lines."""
    s = Sheet("Титул", PORTRAIT)
    s.put(2, 2, "", "title2", cs=2)
    s.name_cell("ПРОЕКТН_ОРГАН", 2, 2)
    s.height(2, 1.2)
    s.put(3, 2, "(наименование организации технической инвентаризации)", "note", cs=2)
    s.put(7, 2, "ТЕХНИЧЕСКИЙ ПАСПОРТ", "big", cs=2)
    s.height(7, 1.4)
    s.put(8, 2, kind_line, "sub", cs=2)
    row = 9
    if object_name:
        s.put(9, 2, "", "title2", cs=2)
        s.name_cell(object_name, 9, 2)
        s.height(9, 0.9)
        row = 10
    s.put(row + 2, 2, "Адрес (местоположение) объекта учета", "labelb", cs=2)
    r = row + 3
    for caption, name in rows:
        s.put(r, 2, caption, "label")
        s.put(r, 3, "", "value")
        s.name_cell(name, r, 3)
        s.height(r, 0.7)
        r += 1
    s.put(r + 2, 2, "", "valuec", cs=2)
    s.name_cell("СОСТАВЛЕН", r + 2, 2)
    s.height(r + 2, 0.9)
    s.put(r + 5, 2, "Руководитель", "label")
    s.put(r + 5, 3, "", "value")
    s.name_cell("РУКОВОДИТЕЛЬ", r + 5, 3)
    s.put(r + 6, 3, "(подпись, фамилия, инициалы)", "note")
    s.put(r + 7, 2, "М.П.", "label")
    return s


def summary_sheet(title, value_col, items, value_styles=None):
    """Label and value rows; items: row -> caption. The value stands in value_col, in the
    style value_styles gives its row (a plain value when none)."""
    label_cols = value_col - 2
    widths = [0.6] + [12.9 / label_cols] * label_cols + [4.3]
    s = Sheet("Общие сведения", widths)
    s.put(2, 2, title, "title2", cs=value_col - 1)
    s.height(2, 0.9)
    for row, caption in items.items():
        s.put(row, 2, caption, "tlabel", cs=label_cols)
        s.box(row, 2, row, value_col - 1, "tlabel")
        s.fill[(row, value_col)] = (value_styles or {}).get(row, "tvalue")
        s.height(row, 0.65)
    return s


def plan_sheet(name, title, stamp_names):
    """A framed drawing field and the stamp: organisation, head, address."""
    s = Sheet(name, [0.6, 2.6, 4.2, 4.2, 6.2])
    s.put(2, 2, title, "title2", cs=4)
    s.height(2, 0.9)
    s.put(4, 2, "", "frame", cs=4, rs=34)
    s.height(4, 0.6)
    org, head, address = stamp_names
    s.put(39, 2, "Организация", "stampb")
    s.put(39, 3, "", "stamp", cs=3)
    s.name_cell(org, 39, 3)
    s.put(40, 2, "Руководитель", "stampb")
    s.put(40, 3, "", "stamp", cs=3)
    s.name_cell(head, 40, 3)
    s.put(41, 2, "", "stamp", cs=4)
    s.name_cell(address, 41, 2)
    s.put(42, 2, "Исполнитель", "stampb")
    s.put(42, 3, "", "stamp")
    s.put(42, 4, "Масштаб", "stampb")
    s.put(42, 5, "", "stamp")
    s.box(39, 2, 42, 5, "stamp")
    for r in range(39, 43):
        s.height(r, 0.6)
    return s


def simple_table(name, title, widths, heads, rows, landscape=False, first=4):
    s = Sheet(name, [0.6] + widths, landscape=landscape)
    n = len(widths)
    s.put(2, 2, title, "title2", cs=n)
    s.height(2, 0.9)
    for i, h in enumerate(heads):
        s.put(first, 2 + i, h, "head")
        s.put(first + 1, 2 + i, str(i + 1), "numh")
    s.height(first, 1.2)
    for k, values in enumerate(rows):
        r = first + 2 + k
        for i in range(n):
            text = values[i] if i < len(values) else ""
            s.put(r, 2 + i, text, "cell" if text else "cell")
        s.height(r, 0.65)
    return s


def house_passport():
    title = title_sheet("на индивидуальный жилой дом", None, [
        ("Инвентарный номер", "ИНВ_НОМЕР"),
        ("Субъект Российской Федерации", "СУБЪЕКТ"),
        ("Район (округ)", "ОКРУГ"),
        ("Город (населенный пункт)", "ГОРОД"),
        ("Район города", "РАЙОН"),
        ("Улица (проспект, переулок)", "УЛИЦА"),
        ("Дом №", "ДОМ"),
        ("Корпус (строение)", "СТРОЕНИЕ"),
    ])
    summary = summary_sheet("1. ОБЩИЕ СВЕДЕНИЯ", 10, {
        4: "Назначение объекта",
        5: "Фактическое использование",
        6: "Кадастровый номер земельного участка",
        7: "Площадь земельного участка по документам, кв.м",
        8: "Площадь земельного участка фактическая, кв.м",
        9: "Площадь застройки, кв.м",
        10: "Наличие самовольных построек",
        12: "Сведения о правообладателях",
        13: "Документы, подтверждающие право",
        15: "Характеристики жилого дома",
        16: "Материал наружных стен",
        17: "Группа капитальности",
        18: "Год постройки",
        19: "Общая площадь жилого дома, кв.м",
        20: "Жилая площадь, кв.м",
        21: "Число этажей надземной части",
        22: "Число этажей подземной части",
        23: "Износ, %",
    }, {19: "tvalue1", 20: "tvalue1", 21: "tvalue0", 22: "tvalue0"})
    # The composition: the columns the report writes stand out, the rest are hidden.
    used = {1: 1.6, 3: 6.4, 12: 2.2, 16: 4.0, 18: 3.0, 22: 1.6, 26: 2.3, 30: 2.6, 35: 1.8,
            36: 2.2}
    widths = [used.get(c, 0.5) for c in range(1, 37)]
    comp = Sheet("Состав объекта", widths, landscape=True,
                 hidden=[c for c in range(1, 37) if c not in used])
    comp.put(2, 1, "2. СОСТАВ ОБЪЕКТА", "title2", cs=36)
    comp.height(2, 0.9)
    comp.put(3, 1, "(строения и сооружения на земельном участке)", "note", cs=36)
    heads = {1: "Литера", 3: "Наименование построек и сооружений", 12: "Год постройки",
             16: "Материал стен", 30: "Площадь застройки, кв.м", 35: "Высота, м",
             36: "Объем, куб.м"}
    spans = {1: 2, 3: 9, 12: 4, 16: 2, 30: 5, 35: 1, 36: 1}
    for c, text in heads.items():
        comp.put(6, c, text, "head", cs=spans[c], rs=3)
    comp.put(6, 18, "Измеритель", "head", cs=12)
    comp.put(7, 18, "наименование", "head", cs=4, rs=2)
    comp.put(7, 22, "ед. изм.", "head", cs=4, rs=2)
    comp.put(7, 26, "величина", "head", cs=4, rs=2)
    comp.box(6, 1, 8, 36, "head")
    comp.height(6, 0.6)
    comp.height(7, 0.6)
    comp.height(8, 0.6)
    for i, c in enumerate(sorted(used), start=1):
        comp.put(9, c, str(i), "numh")
    formats = {1: "cellc", 3: "cell", 12: "cellc", 16: "cell", 18: "cell", 22: "cellc",
               26: "cellc1", 30: "cellc1", 35: "cellc2", 36: "cellc0"}
    for r in range(10, 38):
        for c in range(1, 37):
            comp.fill[(r, c)] = formats.get(c, "cell")

    land = simple_table("Экспликация з.у.", "3. ЭКСПЛИКАЦИЯ ЗЕМЕЛЬНОГО УЧАСТКА",
                        [2.7, 2.7, 2.7, 2.7, 2.7, 2.7, 2.7, 2.7, 2.7, 3.0],
                        ["Площадь участка по документам", "Площадь участка фактически",
                         "Застроенная", "Незастроенная", "Двор", "Озеленение", "Огород",
                         "Сад", "Прочая", "Примечание"],
                        [[] for _ in range(5)], landscape=True)
    situation = plan_sheet("Ситуационный план", "4. СИТУАЦИОННЫЙ ПЛАН",
                           ("ПРОЕКТН_ОРГАН1", "РУКОВОДИТЕЛЬ1", "АДРЕС1"))
    elements = simple_table(
        "Конструктивные элементы", "5. ОПИСАНИЕ КОНСТРУКТИВНЫХ ЭЛЕМЕНТОВ",
        [1.5, 6.5, 9.0, 4.5, 2.8, 2.8],
        ["Литера", "Наименование конструктивных элементов",
         "Описание (материал, конструкция, отделка)", "Техническое состояние",
         "Удельный вес, %", "Износ, %"],
        [["", name] for name in [
            "Фундаменты", "Наружные и внутренние капитальные стены", "Перегородки",
            "Перекрытия (чердачные, междуэтажные, подвальные)", "Крыша", "Полы",
            "Проемы (оконные, дверные)", "Отделочные работы",
            "Санитарно-технические и электротехнические работы", "Прочие работы"]],
        landscape=True)

    impr = Sheet("Благоустройство", [1.5] + [2.1] * 10 + [2.2, 3.0], landscape=True)
    impr.put(1, 1, "6. БЛАГОУСТРОЙСТВО (площадь, кв.м)", "title2", cs=13)
    impr.height(1, 0.9)
    impr.put(2, 1, "Литера", "head", rs=3)
    for c, text in [(2, "Водопровод"), (4, "Канализация"), (6, "Отопление"),
                    (8, "Горячее водоснабжение"), (10, "Газоснабжение")]:
        impr.put(2, c, text, "head", cs=2)
    impr.put(2, 12, "Электро-\nснабжение", "head", rs=3)
    impr.put(2, 13, "Другие элементы благоустройства", "head", rs=3)
    for c, text in [(2, "центральный"), (3, "автономный"), (4, "центральная"),
                    (5, "автономная"), (6, "центральное"),
                    (7, "групповая или собственная котельная, АГВ, другое"),
                    (8, "центральное"), (9, "автономное"), (10, "центральное"),
                    (11, "автономное (баллонное)")]:
        impr.put(3, c, text, "head", rs=2)
    impr.box(2, 1, 4, 13, "head")
    impr.height(2, 0.6)
    impr.height(3, 0.9)
    impr.height(4, 0.6)
    for c in range(1, 14):
        impr.put(5, c, str(c), "numh")
    impr.box(6, 1, 37, 1, "cellc")
    impr.box(6, 2, 37, 12, "cellc1")
    impr.box(6, 13, 37, 13, "cell")

    plan = plan_sheet("Поэтажный план", "7. ПОЭТАЖНЫЙ ПЛАН",
                      ("ПРОЕКТН_ОРГАН2", "РУКОВОДИТЕЛЬ2", "АДРЕС2"))
    explication = passport_explication("Экспликация", "8. ЭКСПЛИКАЦИЯ К ПОЭТАЖНОМУ ПЛАНУ",
                                       "жилого дома")
    write_spreadsheet("Техпаспорт (инд.жил.дом).fods",
                      [title, summary, comp, land, situation, elements, impr, plan,
                       explication])


def flat_passport():
    title = title_sheet("на жилое помещение (квартиру)", "ОБЪЕКТ", [
        ("Субъект Российской Федерации", "СУБЪЕКТ"),
        ("Район (округ)", "ОКРУГ"),
        ("Город (населенный пункт)", "ГОРОД"),
        ("Район города", "РАЙОН"),
        ("Улица (проспект, переулок)", "УЛИЦА"),
        ("Дом №", "ДОМ"),
        ("Корпус (строение)", "СТРОЕНИЕ"),
        ("Квартира №", "КВАРТИРА"),
        ("Литера", "ЛИТЕРА"),
    ])
    summary = summary_sheet("1. ОБЩИЕ СВЕДЕНИЯ О КВАРТИРЕ", 14, {
        4: "Назначение помещения",
        5: "Год постройки дома",
        6: "Этажность дома",
        7: "Материал наружных стен дома",
        8: "Сведения о правообладателях",
        9: "Документы, подтверждающие право",
        11: "Характеристики квартиры",
        12: "Тип квартиры",
        13: "Количество комнат",
        14: "в том числе жилых",
        15: "Наличие самовольной перепланировки",
        16: "Высота помещений, м",
        17: "Этаж расположения квартиры",
        18: "Количество уровней",
        20: "Общая площадь квартиры, кв.м",
        21: "Жилая площадь квартиры, кв.м",
        22: "Площадь лоджий, балконов, веранд (холодных), кв.м",
    }, {16: "tvalue1", 20: "tvalue1", 21: "tvalue1", 22: "tvalue1"})
    plan = plan_sheet("Поэтажный план", "2. ПОЭТАЖНЫЙ ПЛАН",
                      ("ПРОЕКТН_ОРГАН4", "РУКОВОДИТЕЛЬ4", "АДРЕС4"))
    description = simple_table(
        "Описание", "3. ОПИСАНИЕ КОНСТРУКТИВНЫХ ЭЛЕМЕНТОВ И ИНЖЕНЕРНОГО ОБОРУДОВАНИЯ",
        [7.0, 8.0, 2.8],
        ["Наименование элементов", "Описание (материал, конструкция, отделка)",
         "Состояние"],
        [[name] for name in ["Стены и перегородки", "Перекрытия", "Полы", "Окна", "Двери",
                             "Внутренняя отделка", "Отопление", "Водопровод",
                             "Канализация", "Горячее водоснабжение", "Газоснабжение",
                             "Электроснабжение"]])
    explication = passport_explication("Экспликация", "4. ЭКСПЛИКАЦИЯ К ПОЭТАЖНОМУ ПЛАНУ",
                                       "квартиры")
    marks = Sheet("Отметки", PORTRAIT)
    marks.put(2, 2, "5. ОТМЕТКИ О СОСТАВЛЕНИИ ПАСПОРТА", "title2", cs=2)
    marks.height(2, 0.9)
    marks.put(4, 2, "Паспорт составлен по состоянию на", "label")
    marks.put(4, 3, "", "value")
    marks.name_cell("СОСТАВЛЕН3", 4, 3)
    marks.put(6, 2, "Руководитель", "label")
    marks.put(6, 3, "", "value")
    marks.name_cell("РУКОВОДИТЕЛЬ3", 6, 3)
    marks.put(7, 3, "(подпись, фамилия, инициалы)", "note")
    marks.put(8, 2, "М.П.", "label")
    marks.put(11, 2, "Последующие обследования", "labelb", cs=2)
    marks.put(12, 2, "Дата", "head")
    marks.put(12, 3, "Отметка об изменениях", "head")
    marks.box(13, 2, 20, 3, "cell")
    write_spreadsheet("Техпаспорт (кв).fods",
                      [title, summary, plan, description, explication, marks])


# ---------------------------------------------------------------------------------------------
# The non-residential passports

NONRES_ADDRESS = [
    ("Инвентарный номер", "ИНВ_НОМЕР"),
    ("Субъект Российской Федерации", "СУБЪЕКТ"),
    ("Район (округ)", "ОКРУГ"),
    ("Город (населенный пункт)", "ГОРОД"),
    ("Район города", "РАЙОН"),
    ("Улица (проспект, переулок)", "УЛИЦА"),
    ("Дом №", "ДОМ"),
    ("Корпус (строение)", "СТРОЕНИЕ"),
    ("Местоположение", "МЕСТОПОЛОЖЕНИЕ"),
]


def grid_sheet(name, ncols, landscape=True, width=None):
    total = 27.6 if landscape else 17.8
    return Sheet(name, [width or total / ncols] * ncols, landscape=landscape)


def grid_table(s, head, first, last, columns, title=None, ncols=None, wrap=(), formats=None):
    """A ruled table: columns is a list of (column, span, heading); headings at row head,
    column numbers at head + 1, data rows first..last; the data of the columns in wrap break
    into lines, those of the columns in formats (column -> style) are quantities."""
    if title:
        s.put(head - 2, 2, title, "title2", cs=(ncols or len(s.widths)) - 1)
        s.height(head - 2, 0.9)
    for i, (col, span, text) in enumerate(columns, start=1):
        s.put(head, col, text, "head", cs=span)
        s.box(head, col, head, col + span - 1, "head")
        s.put(head + 1, col, str(i), "numh", cs=span)
        style = (formats or {}).get(col, "cellw" if col in wrap else "cellc")
        for r in range(first, last + 1):
            s.put(r, col, "", style, cs=span)
            s.box(r, col, r, col + span - 1, style)
    s.height(head, 1.3)


def signatures(s, row, col, names):
    captions = {"СОСТАВЛЕН3": "Паспорт составлен по состоянию на",
                "ПОДГОТОВИЛ3": "Паспорт подготовил", "ПРОВЕРИЛ3": "Проверил",
                "РУКОВОДИТЕЛЬ3": "Руководитель"}
    for i, n in enumerate(names):
        s.put(row + i, col, captions[n], "label", cs=6)
        s.put(row + i, col + 7, "", "value", cs=8)
        s.name_cell(n, row + i, col + 7)


AREA_COLUMNS = [(2, 2, "Литера"), (4, 6, "Наименование"), (10, 1, "Этажей"),
                (11, 7, "Формула подсчета площади"), (18, 2, "Площадь, кв.м"),
                (20, 2, "Высота, м"), (22, 2, "Объем, куб.м")]
AREA_FORMATS = {18: "cellc1", 20: "cellc2", 22: "cellc0"}


def area_calculation_sheet(name, title, head=2, first=4, last=9):
    s = grid_sheet(name, 24)
    grid_table(s, head, first, last, AREA_COLUMNS, title=title if head > 2 else None,
               formats=AREA_FORMATS)
    if head == 2:
        s.put(1, 2, title, "title2", cs=22)
    return s


def purpose_explication(name, title):
    widths = [0.9, 1.2, 1.0, 0.9, 2.3, 1.3] + [0.56] * 30 + [0.8, 0.7, 0.8, 1.2]
    s = Sheet(name, widths, landscape=True)
    s.put(2, 1, title, "title", cs=40)
    s.height(2, 0.8)
    s.put(3, 1, "(площади помещений указаны в квадратных метрах)", "note", cs=40)
    heads = {1: "Литера", 2: "Этаж", 3: "№ помещения", 4: "№ комнаты",
             5: "Наименование частей помещения", 6: "Общая площадь", 37: "Холодные",
             38: "Высота", 39: "Самовольно переоборудованная", 40: "Формула"}
    for c, text in heads.items():
        s.put(6, c, text, "head", rs=3)
    purposes = ["Жилое", "Торговое", "Производственное", "Складское", "Бытовое",
                "Транспортное", "Административное", "Общественное питание",
                "Учебно-воспитательное", "Научно-исследовательское",
                "Лечебно-оздоровительное", "Физкультурно-спортивное", "Культурно-зрелищное",
                "Объекты связи", "Прочих"]
    for i, text in enumerate(purposes):
        c = 7 + 2 * i
        s.put(6, c, text, "head", cs=2, rs=2)
        s.put(8, c, "осн.", "head")
        s.put(8, c + 1, "вспом.", "head")
    s.box(6, 1, 8, 40, "head")
    s.height(6, 0.9)
    s.height(7, 1.6)
    for c in range(1, 41):
        s.put(9, c, str(c), "numh")
    for r in range(10, 30):
        for c in range(1, 41):
            s.fill[(r, c)] = ("areaz" if c == 6 else "nheight" if c == 38 else
                              "nareaz" if 7 <= c <= 39 else "cellc")
    return s


def improvements_sheet(name, title):
    impr = Sheet(name, [1.5] + [2.1] * 10 + [2.2, 3.0], landscape=True)
    impr.put(1, 1, title, "title2", cs=13)
    impr.height(1, 0.9)
    impr.put(2, 1, "Литера", "head", rs=3)
    for c, text in [(2, "Водопровод"), (4, "Канализация"), (6, "Отопление"),
                    (8, "Горячее водоснабжение"), (10, "Газоснабжение")]:
        impr.put(2, c, text, "head", cs=2)
    impr.put(2, 12, "Электро-\nснабжение", "head", rs=3)
    impr.put(2, 13, "Другие элементы благоустройства", "head", rs=3)
    for c, text in [(2, "центральный"), (3, "автономный"), (4, "центральная"),
                    (5, "автономная"), (6, "центральное"),
                    (7, "групповая или собственная котельная, АГВ, другое"),
                    (8, "центральное"), (9, "автономное"), (10, "центральное"),
                    (11, "автономное (баллонное)")]:
        impr.put(3, c, text, "head", rs=2)
    impr.box(2, 1, 4, 13, "head")
    impr.height(3, 0.9)
    for c in range(1, 14):
        impr.put(5, c, str(c), "numh")
    impr.box(6, 1, 39, 13, "cellc")
    impr.box(6, 2, 39, 12, "cellc1")
    return impr


GENERAL_COLUMNS = [(2, 3, "Литера"), (5, 8, "Наименование"), (13, 6, "Назначение"),
                   (19, 6, "Фактическое использование"), (25, 3, "Год постройки"),
                   (28, 3, "Этажей надземных"), (31, 3, "Этажей подземных"),
                   (34, 3, "Износ")]


def general_sheet(name, title):
    s = grid_sheet(name, 36)
    s.put(1, 2, title, "title2", cs=35)
    s.height(1, 0.9)
    grid_table(s, 2, 4, 4, GENERAL_COLUMNS)
    return s


def nonres_building_passport():
    title = title_sheet("на нежилое здание", "ОБЪЕКТ", NONRES_ADDRESS)
    general = general_sheet("Общие сведения", "1. ОБЩИЕ СВЕДЕНИЯ")
    areas = area_calculation_sheet("Исчисление площадей",
                                   "2. ИСЧИСЛЕНИЕ ПЛОЩАДЕЙ И ОБЪЕМОВ ЗДАНИЯ")
    signatures(areas, 13, 2, ["СОСТАВЛЕН3", "ПОДГОТОВИЛ3", "ПРОВЕРИЛ3", "РУКОВОДИТЕЛЬ3"])
    impr = improvements_sheet("Благоустройство", "3. БЛАГОУСТРОЙСТВО (площадь, кв.м)")
    situation = plan_sheet("Ситуационный план", "4. СИТУАЦИОННЫЙ ПЛАН",
                           ("ПРОЕКТН_ОРГАН1", "РУКОВОДИТЕЛЬ1", "АДРЕС1"))
    plan = plan_sheet("Поэтажный план", "5. ПОЭТАЖНЫЙ ПЛАН",
                      ("ПРОЕКТН_ОРГАН2", "РУКОВОДИТЕЛЬ2", "АДРЕС2"))
    explication = purpose_explication("Экспликация",
                                      "6. ЭКСПЛИКАЦИЯ К ПОЭТАЖНОМУ ПЛАНУ ЗДАНИЯ")
    write_spreadsheet("Техпаспорт (нежилое здание).fods",
                      [title, general, areas, impr, situation, plan, explication])


def nonres_building_cost_passport():
    title = title_sheet("на нежилое здание", "ОБЪЕКТ", NONRES_ADDRESS)
    # General information at row 11 and the area calculations from row 15 share one sheet.
    general = grid_sheet("Общие сведения", 24)
    general.put(7, 2, "1. ОБЩИЕ СВЕДЕНИЯ", "title2", cs=23)
    grid_table(general, 9, 11, 11,
               [(2, 6, "Литера"), (8, 4, "Наименование"), (12, 3, "Назначение"),
                (15, 3, "Фактическое использование"), (18, 2, "Этажей надземных"),
                (20, 2, "Этажей подземных"), (22, 3, "Год постройки")])
    general.put(12, 2, "2. ИСЧИСЛЕНИЕ ПЛОЩАДЕЙ И ОБЪЕМОВ", "title2", cs=23)
    grid_table(general, 13, 15, 20, AREA_COLUMNS, formats=AREA_FORMATS)
    cost1 = grid_sheet("Стоимость", 12)
    cost1.put(1, 2, "3. ИСЧИСЛЕНИЕ ВОССТАНОВИТЕЛЬНОЙ СТОИМОСТИ", "title2", cs=11)
    for col, text in [(2, "Литера"), (6, "Год постройки"), (10, "Этажей")]:
        cost1.put(3, col, text, "label")
        cost1.put(3, col + 1, "", "value")
    cost2 = grid_sheet("Стоимость здания", 24)
    cost2.put(1, 2, "4. СТОИМОСТЬ ЗДАНИЯ", "title2", cs=23)
    grid_table(cost2, 3, 5, 5, [(2, 2, "Литера"), (4, 15, "Наименование"),
                                (19, 2, "Объем, куб.м"), (21, 2, "Износ, %")],
               formats={19: "cellc0"})
    signatures(cost2, 9, 2, ["СОСТАВЛЕН3", "ПОДГОТОВИЛ3", "ПРОВЕРИЛ3", "РУКОВОДИТЕЛЬ3"])
    impr = improvements_sheet("Благоустройство", "5. БЛАГОУСТРОЙСТВО (площадь, кв.м)")
    situation = plan_sheet("Ситуационный план", "6. СИТУАЦИОННЫЙ ПЛАН",
                           ("ПРОЕКТН_ОРГАН1", "РУКОВОДИТЕЛЬ1", "АДРЕС1"))
    plan = plan_sheet("Поэтажный план", "7. ПОЭТАЖНЫЙ ПЛАН",
                      ("ПРОЕКТН_ОРГАН2", "РУКОВОДИТЕЛЬ2", "АДРЕС2"))
    explication = purpose_explication("Экспликация",
                                      "8. ЭКСПЛИКАЦИЯ К ПОЭТАЖНОМУ ПЛАНУ ЗДАНИЯ")
    write_spreadsheet("Техпаспорт (нежилое здание+табл.стоимости).fods",
                      [title, general, cost1, cost2, impr, situation, plan, explication])


def nonres_premises_passport():
    rows = NONRES_ADDRESS + [("Помещение №", "КВАРТИРА"), ("Литера", "ЛИТЕРА")]
    title = title_sheet("на нежилое помещение", "ОБЪЕКТ", rows)
    general = general_sheet("Общие сведения", "1. ОБЩИЕ СВЕДЕНИЯ")
    for row, caption in {9: "Номер помещения", 10: "Литера", 11: "Этаж",
                         12: "Наименование объекта", 13: "Назначение",
                         14: "Фактическое использование", 15: "Общая площадь, кв.м",
                         16: "Самовольно переоборудованная площадь, кв.м"}.items():
        general.put(row, 2, caption, "tlabel", cs=16)
        general.box(row, 2, row, 17, "tlabel")
        value = "tvalue1" if row in (15, 16) else "tvalue"
        general.put(row, 18, "", value, cs=8)
        general.box(row, 18, row, 25, value)
    areas = area_calculation_sheet("Исчисление площадей",
                                   "2. ИСЧИСЛЕНИЕ ПЛОЩАДЕЙ И ОБЪЕМОВ ЗДАНИЯ")
    signatures(areas, 13, 2, ["СОСТАВЛЕН3", "ПОДГОТОВИЛ3", "ПРОВЕРИЛ3", "РУКОВОДИТЕЛЬ3"])
    plan = plan_sheet("Поэтажный план", "3. ПОЭТАЖНЫЙ ПЛАН",
                      ("ПРОЕКТН_ОРГАН2", "РУКОВОДИТЕЛЬ2", "АДРЕС2"))
    explication = purpose_explication("Экспликация",
                                      "4. ЭКСПЛИКАЦИЯ К ПОЭТАЖНОМУ ПЛАНУ ПОМЕЩЕНИЯ")
    write_spreadsheet("Техпаспорт (нежилое помещение).fods",
                      [title, general, areas, plan, explication])


def building_explication():
    widths = [1.3, 1.7, 1.7, 1.3, 5.0, 3.9, 1.9, 1.9, 1.9, 1.9, 1.5, 2.0]
    s = Sheet("Экспликация", widths, landscape=True)
    s.put(2, 1, "11. ЭКСПЛИКАЦИЯ К ПОЭТАЖНОМУ ПЛАНУ ЗДАНИЯ", "title", cs=12)
    s.height(2, 0.8)
    s.put(3, 1, "(площади помещений указаны в квадратных метрах)", "note", cs=12)
    heads = ["Литера", "Этаж", "№ помещения", "№ комнаты", "Наименование частей помещения",
             "Формула подсчета площади", "Общая площадь", "основная", "вспомогательная",
             "холодные", "Высота, м", "Самовольно переоборудованная"]
    for c, text in enumerate(heads, start=1):
        s.put(5, c, text, "head", rs=2)
        s.put(7, c, str(c), "numh")
    s.box(5, 1, 6, 12, "head")
    s.height(5, 0.8)
    s.height(6, 0.8)
    formats = ["cellc", "cellc", "cellc", "cellc", "cell", "formula", "areaz", "areaz", "areaz",
               "areaz", "height", "areaz"]
    for r in range(9, 30):
        for c, style in enumerate(formats, start=1):
            s.fill[(r, c)] = style
    return s


def building_passport():
    title = title_sheet("на здание", "ОБЪЕКТ", NONRES_ADDRESS[:8] + [("Литера", "ЛИТЕРА")])
    info = summary_sheet("1. ОБЩИЕ СВЕДЕНИЯ", 21, {
        15: "Фактическое использование",
        16: "Использование",
        17: "Литера",
        18: "Число этажей (надземных / подземных)",
        19: "Год постройки",
        21: "Общая площадь / основная площадь, кв.м",
        22: "Износ, %",
        23: "Балансовая стоимость",
    })
    comp = Sheet("Состав объекта", [1.2, 2.5, 2.5, 1.0, 1.6, 1.8, 1.0, 2.8, 1.3, 1.6, 1.4, 1.0,
                                    1.3, 1.4, 1.8, 2.0], landscape=True)
    comp.put(6, 1, "2. СОСТАВ ОБЪЕКТА", "title2", cs=16)
    grid_table(comp, 8, 10, 20,
               [(1, 1, "Литера"), (2, 3, "Наименование"), (5, 1, "Год постройки"),
                (6, 2, "Материал стен"), (8, 1, "Измеритель"), (9, 1, "Ед. изм."),
                (10, 1, "Величина"), (11, 2, "Площадь застройки"), (13, 1, "Высота"),
                (14, 1, "Объем"), (15, 2, "Инвентарная стоимость")],
               formats={10: "cellc1", 11: "cellc1", 13: "cellc2", 14: "cellc0"})
    comp.put(24, 1, "3. БЛАГОУСТРОЙСТВО (площадь, кв.м)", "title2", cs=16)
    grid_table(comp, 26, 28, 31,
               [(1, 2, "Литера"), (3, 1, "Водопровод"), (4, 1, "Канализация"),
                (5, 1, "Отопление центр."), (6, 1, "Групп. котельная"),
                (7, 1, "Собств. котельная"), (8, 1, "АГВ"), (9, 1, "Другое"),
                (10, 1, "Горячее водоснабжение"), (11, 1, "Газ центр."), (12, 1, "Газ баллон."),
                (13, 1, "Электро-снабжение"), (14, 1, "Лифты, шт"), (15, 1, "Вентиляция"),
                (16, 1, "Телефон")],
               formats={c: "cellc0" if c == 14 else "cellc1" for c in range(3, 17)})
    spare = grid_sheet("Конструктивные элементы", 8)
    spare.put(2, 2, "4. ОПИСАНИЕ КОНСТРУКТИВНЫХ ЭЛЕМЕНТОВ", "title2", cs=7)
    situation = plan_sheet("Ситуационный план", "5. СИТУАЦИОННЫЙ ПЛАН",
                           ("ПРОЕКТН_ОРГАН1", "РУКОВОДИТЕЛЬ1", "АДРЕС1"))
    land = grid_sheet("Экспликация з.у.", 8)
    grid_table(land, 9, 11, 11,
               [(c, 1, t) for c, t in enumerate(
                   ["Площадь по документам", "Площадь фактически", "Застроенная (литерами)",
                    "Застроенная (прочими)", "Замощенная", "Озеленение", "Грунт"], start=1)],
               title="6. ЭКСПЛИКАЦИЯ ЗЕМЕЛЬНОГО УЧАСТКА",
               formats={c: "cellc1" for c in range(1, 8)})
    areas = area_calculation_sheet("Исчисление площадей", "7. ИСЧИСЛЕНИЕ ПЛОЩАДЕЙ И ОБЪЕМОВ",
                                   head=4, first=6, last=11)
    cost1 = grid_sheet("Стоимость", 12)
    cost1.put(1, 2, "8. ИСЧИСЛЕНИЕ ВОССТАНОВИТЕЛЬНОЙ СТОИМОСТИ", "title2", cs=11)
    for col, text in [(2, "Литера"), (6, "Год постройки"), (10, "Этажей")]:
        cost1.put(3, col, text, "label")
        cost1.put(3, col + 1, "", "value")
    spare2 = grid_sheet("Примечания", 8)
    spare2.put(2, 2, "9. ПРИМЕЧАНИЯ", "title2", cs=7)
    cost2 = grid_sheet("Стоимость здания", 24)
    cost2.put(1, 2, "10. СТОИМОСТЬ ЗДАНИЯ", "title2", cs=23)
    grid_table(cost2, 3, 5, 5, [(2, 2, "Литера"), (4, 15, "Наименование"),
                                (19, 2, "Объем, куб.м"), (21, 2, "Износ, %")],
               formats={19: "cellc0"})
    plan = plan_sheet("Поэтажный план", "11. ПОЭТАЖНЫЙ ПЛАН",
                      ("ПРОЕКТН_ОРГАН2", "РУКОВОДИТЕЛЬ2", "АДРЕС2"))
    explication = building_explication()
    marks = grid_sheet("Отметки", 20, landscape=False)
    marks.put(2, 2, "13. ОТМЕТКИ О СОСТАВЛЕНИИ ПАСПОРТА", "title2", cs=19)
    signatures(marks, 4, 2, ["СОСТАВЛЕН3", "ПОДГОТОВИЛ3", "ПРОВЕРИЛ3", "РУКОВОДИТЕЛЬ3"])
    write_spreadsheet("Техпаспорт (здание).fods",
                      [title, info, comp, spare, situation, land, areas, cost1, spare2, cost2,
                       plan, explication, marks])


# ---------------------------------------------------------------------------------------------
# The passports of a linear object and of a power line


def linear_title(kind_line):
    s = title_sheet(kind_line, "ОБЪЕКТ", NONRES_ADDRESS)
    s.put(40, 2, "Исполнитель", "label")
    s.put(40, 3, "", "value")
    s.name_cell("ПРОЕКТН_ОРГАН4", 40, 3)
    return s


def stamp(s, row, col, names, captions=("Организация", "Руководитель", "Адрес")):
    for i, (name, caption) in enumerate(zip(names, captions)):
        s.put(row + i, col, caption, "stampb", cs=3)
        s.put(row + i, col + 3, "", "stamp", cs=10)
        s.box(row + i, col + 3, row + i, col + 12, "stamp")
        s.name_cell(name, row + i, col + 3)


def labeled_rows(s, rows, value_col, label_col=6, label_span=12, value_span=4, value=None):
    """Caption and value rows; value (row -> style) formats the values that are quantities."""
    for row, caption in rows.items():
        style = (value or {}).get(row, "tvalue")
        s.put(row, label_col, caption, "tlabel", cs=label_span)
        s.box(row, label_col, row, label_col + label_span - 1, "tlabel")
        s.put(row, value_col, "", style, cs=value_span)
        s.box(row, value_col, row, value_col + value_span - 1, style)


def linear_passport():
    title = linear_title("на линейный объект")
    general = grid_sheet("Общие сведения", 24)
    general.put(13, 2, "1. ОБЩИЕ СВЕДЕНИЯ", "title2", cs=23)
    grid_table(general, 15, 17, 23,
               [(2, 2, "Литера"), (4, 4, "Наименование"), (8, 4, "Назначение"),
                (12, 3, "Протяженность (площадь)"), (15, 4, "Материал"),
                (19, 2, "Год постройки")],
               formats={12: "cellc1"})
    for r in range(24, 31):
        for col, span in [(2, 2), (4, 2), (6, 7), (13, 3), (16, 4), (20, 3)]:
            general.put(r, col, "", "cellc", cs=span)
            general.box(r, col, r, col + span - 1, "cellc")
    general.put(32, 2, "Нижняя таблица: № п/п, литера, наименование, год постройки, "
                "инвентарный номер, балансовая стоимость", "note", cs=22)
    # The names and materials get the room they need and break into lines.
    plan = Sheet("Поэтажный план", [0.6, 1.3, 4.0, 2.6, 1.6, 1.6, 2.0, 1.8, 1.8, 2.2, 2.2, 1.5,
                                    2.2, 1.8, 0.4], landscape=True)
    plan.put(14, 2, "2. ЗДАНИЯ И СООРУЖЕНИЯ", "title2", cs=13)
    grid_table(plan, 16, 18, 19,
               [(c, 1, t) for c, t in [
                   (2, "Литера"), (3, "Наименование"), (4, "Назначение"),
                   (5, "Этажей надземных"), (6, "Этажей подземных"),
                   (7, "Площадь помещений, кв.м"), (8, "Площадь, кв.м"), (9, "Объем, куб.м"),
                   (10, "Стены"), (11, "Фундамент"), (12, "Год постройки"),
                   (13, "Инвентарная стоимость"), (14, "Инв. номер")]],
               wrap=(3, 4, 10, 11), formats={7: "cellc1", 8: "cellc1", 9: "cellc0"})
    stamp(plan, 22, 2, ["ПРОЕКТН_ОРГАН1", "РУКОВОДИТЕЛЬ1", "АДРЕС1"])
    nets = Sheet("Инженерные сети", [0.5, 1.1, 2.4, 1.8, 2.9, 1.8, 1.5, 1.6, 1.9, 2.2, 1.6, 1.6,
                                     1.4, 1.8, 2.0, 1.3, 0.2], landscape=True)
    nets.put(14, 2, "3. ИНЖЕНЕРНЫЕ СЕТИ", "title2", cs=15)
    grid_table(nets, 16, 18, 19,
               [(c, 1, t) for c, t in [
                   (2, "Литера"), (3, "Наименование"), (4, "Назначение"),
                   (5, "Местоположение"), (6, "Примечание"), (7, "Год постройки"),
                   (8, "Материал, диаметр"), (9, "Напряжение, давление"),
                   (10, "Протяженность, м"), (11, "воздушная"), (12, "подземная"),
                   (13, "Опоры, колодцы"), (14, "Количество"),
                   (15, "Инвентарная стоимость"), (16, "Инв. номер")]],
               wrap=(3, 4, 5, 6, 8, 13),
               formats={9: "cellc1", 10: "cellc1", 11: "cellc1", 12: "cellc1", 14: "cellc0"})
    stamp(nets, 22, 2, ["ПРОЕКТН_ОРГАН5", "РУКОВОДИТЕЛЬ5", "АДРЕС5"])
    marks = grid_sheet("Отметки", 20, landscape=False)
    marks.put(2, 2, "4. ОТМЕТКИ О СОСТАВЛЕНИИ ПАСПОРТА", "title2", cs=19)
    signatures(marks, 4, 2, ["СОСТАВЛЕН3", "ПОДГОТОВИЛ3", "ПРОВЕРИЛ3"])
    write_spreadsheet("Техпаспорт (линейный объект).fods", [title, general, plan, nets, marks])


def power_line_passport():
    title = linear_title("на линию электропередачи")
    g1 = grid_sheet("Общие сведения", 22)
    g1.put(15, 2, "1. ОБЩИЕ СВЕДЕНИЯ", "title2", cs=21)
    g1.put(17, 2, "", "valuec", cs=20)
    labeled_rows(g1, {18: "Назначение"}, 18, label_col=2, label_span=4, value_span=4)
    g1.put(18, 6, "", "value", cs=12)
    labeled_rows(g1, {19: "Год постройки", 20: "Инвентарный номер"}, 10, label_col=2,
                 label_span=8, value_span=4)
    g1.put(24, 2, "Наименование", "label", cs=4)
    g1.put(24, 6, "", "value", cs=12)
    labeled_rows(g1, {25: "Протяженность, км", 26: "воздушная до 10 кВ",
                      27: "воздушная 10 кВ и выше", 28: "подземная до 10 кВ",
                      29: "подземная 10 кВ и выше", 31: "Опоры, шт",
                      32: "деревянные на деревянных приставках",
                      33: "деревянные с ж/б приставками", 34: "железнобетонные",
                      35: "троссовые подвесы", 36: "эстакада"}, 18,
                 value={r: "tvalue3" if r < 30 else "tvalue0" for r in range(25, 37)})
    g2 = grid_sheet("Общие сведения (2)", 22)
    labeled_rows(g2, {4: "Провода, км", 5: "медные", 6: "алюминиевые", 7: "сталеалюминиевые",
                      8: "стальные", 10: "Кронштейны, шт", 11: "железнобетонные",
                      12: "металлические", 14: "Светильники, шт",
                      15: "с лампами накаливания", 16: "с ртутными лампами",
                      17: "со светодиодными лампами", 18: "с люминисцентными лампами",
                      19: "прожекторы", 20: "плафон антивандальный", 22: "Кабели, км",
                      35: "Дорожное покрытие, кв.м", 36: "асфальтобетонные", 37: "булыжные",
                      38: "тротуары"}, 18,
                 value={r: "tvalue3" if r <= 8 or r == 22 else "tvalue1" if r >= 35
                        else "tvalue0" for r in range(4, 39)})
    g2.put(23, 6, "", "label", cs=12)
    g2.put(23, 18, "", "tvalue3", cs=3)
    g2.put(23, 21, "", "label", cs=2)

    def object_sheet(name, title_text, first_cols, second_cols, first_formats,
                     second_formats):
        s = grid_sheet(name, 23)
        s.put(1, 2, title_text, "title2", cs=22)
        grid_table(s, 3, 5, 13, first_cols, formats=first_formats)
        for r in range(14, 23):
            for col, span, _ in second_cols:
                style = second_formats.get(col, "cellc")
                s.put(r, col, "", style, cs=span)
                s.box(r, col, r, col + span - 1, style)
        return s

    expl = object_sheet("Экспликация", "2. ЭКСПЛИКАЦИЯ",
                        [(2, 1, "Литера"), (3, 1, "№ уч."), (4, 4, "Начало участка"),
                         (8, 4, "Конец участка"), (12, 3, "Протяженность, км"),
                         (15, 3, "Провода (кабели), км"), (18, 4, "Марка, материал")],
                        [(2, 1, ""), (3, 1, ""), (4, 4, ""), (8, 2, ""), (10, 2, ""),
                         (12, 3, ""), (15, 6, ""), (21, 2, "")],
                        {12: "cellc3", 15: "cellc3"}, {10: "cellc1", 12: "cellc3", 15: "cellc0"})
    net = object_sheet("Стоимость сети", "3. СТОИМОСТЬ СЕТИ",
                       [(c, 1, t) for c, t in [
                           (2, "Дата"), (4, "Литера"), (5, "№ уч."), (6, "Наименование"),
                           (9, "Год"), (10, "Напряжение"), (11, "Начало"),
                           (13, "Провода"), (15, "Провода, км"), (16, "Кабели"),
                           (18, "Глубина"), (19, "Кабели, км"), (20, "Покрытие"),
                           (22, "Покрытие, кв.м")]],
                       [(c, 1, "") for c in (3, 5, 6, 8, 9, 11, 19)],
                       {10: "cellc1", 15: "cellc3", 18: "cellc2", 19: "cellc3", 22: "cellc1"},
                       {5: "cellc0", 8: "cellc0", 11: "cellc0"})
    plan = grid_sheet("Ситуационный план", 15)
    plan.put(2, 2, "4. СИТУАЦИОННЫЙ ПЛАН", "title2", cs=13)
    plan.put(4, 2, "", "frame", cs=13, rs=30)
    stamp(plan, 36, 2, ["ПРОЕКТН_ОРГАН5", "РУКОВОДИТЕЛЬ5", "АДРЕС5"])
    marks = grid_sheet("Отметки", 20, landscape=False)
    marks.put(2, 2, "5. ОТМЕТКИ О СОСТАВЛЕНИИ ПАСПОРТА", "title2", cs=19)
    signatures(marks, 4, 2, ["СОСТАВЛЕН3", "ПОДГОТОВИЛ3", "ПРОВЕРИЛ3", "РУКОВОДИТЕЛЬ3"])
    write_spreadsheet("Техпаспорт (лэп).fods", [title, g1, g2, expl, net, plan, marks])


# ---------------------------------------------------------------------------------------------
# The composition document

COMPOSITION_WIDTHS = [1.5, 6.2, 2.0, 4.0, 3.0, 1.5, 2.0, 2.5, 1.8, 2.2]  # 26.7 cm


def composition_document():
    cols = len(COMPOSITION_WIDTHS)
    column_styles = "".join(
        f'  <style:style style:name="Tab.{column_letters(i + 1)}" style:family="table-column">'
        f'<style:table-column-properties style:column-width="{w:g}cm"/></style:style>\n'
        for i, w in enumerate(COMPOSITION_WIDTHS))
    columns = "".join(f'    <table:table-column table:style-name="Tab.{column_letters(i + 1)}"/>\n'
                      for i in range(cols))

    def cell(text, para="TableHead", cs=1, rs=1):
        spans = ""
        if cs > 1:
            spans += f' table:number-columns-spanned="{cs}"'
        if rs > 1:
            spans += f' table:number-rows-spanned="{rs}"'
        return (f'     <table:table-cell table:style-name="Cell" office:value-type="string"'
                f'{spans}><text:p text:style-name="{para}">{escape(text)}</text:p>'
                f'</table:table-cell>\n')

    covered = '     <table:covered-table-cell table:style-name="Cell"/>\n'
    row1 = (cell("Литера", rs=2) + cell("Наименование построек и сооружений", rs=2) +
            cell("Год постройки", rs=2) + cell("Материал стен", rs=2) +
            cell("Измеритель", cs=3) + covered * 2 + cell("Площадь застройки, кв.м", rs=2) +
            cell("Высота, м", rs=2) + cell("Объем, куб.м", rs=2))
    row2 = (covered * 4 + cell("наименование") + cell("ед. изм.") + cell("величина") +
            covered * 3)
    row3 = "".join(cell(str(i + 1), "TableNumber") for i in range(cols))
    paragraph = ["TableCenter", "TableText", "TableCenter", "TableText", "TableText",
                 "TableCenter", "TableCenter", "TableCenter", "TableCenter", "TableCenter"]
    data_row = "".join(
        f'     <table:table-cell table:style-name="Cell"><text:p text:style-name="{p}"/>'
        f'</table:table-cell>\n' for p in paragraph)
    rows = "".join(f"    <table:table-row>\n{data_row}    </table:table-row>\n"
                   for _ in range(4, 47))

    xml = f'''<?xml version="1.0" encoding="UTF-8"?>
<office:document {NAMESPACES} office:version="1.3"
 office:mimetype="application/vnd.oasis.opendocument.text">
 <office:font-face-decls>
  <style:font-face style:name="{FONT}" svg:font-family="&apos;{FONT}&apos;"
   style:font-family-generic="roman" style:font-pitch="variable"/>
 </office:font-face-decls>
 <office:styles>
  <style:default-style style:family="paragraph">
   <style:text-properties style:font-name="{FONT}" fo:font-size="10pt"/>
  </style:default-style>
  <style:style style:name="Standard" style:family="paragraph"/>
  <style:style style:name="Title" style:family="paragraph" style:parent-style-name="Standard">
   <style:paragraph-properties fo:text-align="center" fo:margin-bottom="0.1cm"/>
   <style:text-properties fo:font-size="14pt" fo:font-weight="bold"/>
  </style:style>
  <style:style style:name="Subtitle" style:family="paragraph" style:parent-style-name="Standard">
   <style:paragraph-properties fo:text-align="center" fo:margin-bottom="0.3cm"/>
   <style:text-properties fo:font-size="9pt" fo:font-style="italic"/>
  </style:style>
  <style:style style:name="TableText" style:family="paragraph" style:parent-style-name="Standard">
   <style:text-properties fo:font-size="9pt"/>
  </style:style>
  <style:style style:name="TableCenter" style:family="paragraph" style:parent-style-name="TableText">
   <style:paragraph-properties fo:text-align="center"/>
  </style:style>
  <style:style style:name="TableHead" style:family="paragraph" style:parent-style-name="TableText">
   <style:paragraph-properties fo:text-align="center"/>
   <style:text-properties fo:font-size="8pt" fo:font-weight="bold"/>
  </style:style>
  <style:style style:name="TableNumber" style:family="paragraph" style:parent-style-name="TableText">
   <style:paragraph-properties fo:text-align="center"/>
   <style:text-properties fo:font-size="7pt" fo:font-style="italic"/>
  </style:style>
 </office:styles>
 <office:automatic-styles>
  <style:page-layout style:name="pm1">
   <style:page-layout-properties fo:page-width="29.7cm" fo:page-height="21cm"
    style:print-orientation="landscape" fo:margin-top="1.2cm" fo:margin-bottom="1.2cm"
    fo:margin-left="1.5cm" fo:margin-right="1.5cm"/>
  </style:page-layout>
  <style:style style:name="Tab" style:family="table">
   <style:table-properties style:width="26.7cm" table:align="center"/>
  </style:style>
{column_styles}  <style:style style:name="Cell" style:family="table-cell">
   <style:table-cell-properties fo:padding="0.05cm" fo:border="{LINE}" style:vertical-align="middle"/>
  </style:style>
 </office:automatic-styles>
 <office:master-styles>
  <style:master-page style:name="Standard" style:page-layout-name="pm1"/>
 </office:master-styles>
 <office:body>
  <office:text>
   <text:p text:style-name="Title">СОСТАВ ОБЪЕКТА</text:p>
   <text:p text:style-name="Subtitle">(строения и сооружения, линейные объекты)</text:p>
   <table:table table:name="Состав" table:style-name="Tab">
{columns}    <table:table-header-rows>
    <table:table-row>
{row1}    </table:table-row>
    <table:table-row>
{row2}    </table:table-row>
    <table:table-row>
{row3}    </table:table-row>
    </table:table-header-rows>
{rows}   </table:table>
   <text:p text:style-name="Standard"/>
  </office:text>
 </office:body>
</office:document>
'''
    with open(os.path.join(OUT, "2. Состав объекта.fodt"), "w", encoding="utf-8") as f:
        f.write(xml)


def main():
    os.makedirs(OUT, exist_ok=True)
    explication_report()
    house_passport()
    flat_passport()
    composition_document()
    nonres_building_passport()
    nonres_building_cost_passport()
    nonres_premises_passport()
    building_passport()
    linear_passport()
    power_line_passport()


if __name__ == "__main__":
    main()
