"""The caption font "DARVOLT ISDB-T": the ARIB additional symbols at U+5A01 to
U+5E5E (rows 0x7A to 0x7E, cells 0x21 to 0x7E). Marks named by Latin letters
get a frame around those letters in our stroke alphabet; every other symbol
shares one framed placeholder with a cross. No outline comes from another font."""

import io

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

from stroke_letters import LETTERS

FAMILY = 'DARVOLT ISDB-T'
EM = 1000
ASCENT = 880
DESCENT = 120
# The lettered marks of the first row, by cell.
LETTERED_MARKS = {0x50: 'HV', 0x51: 'SD', 0x52: 'P', 0x53: 'W', 0x54: 'MV', 0x59: 'S', 0x5D: 'SS', 0x5E: 'B',
                  0x5F: 'N', 0x72: 'PPV'}
# The frame every symbol has, and the area inside it.
OUTER = (40, -80, 960, 840)
BORDER = 60
INNER = (OUTER[0] + BORDER, OUTER[1] + BORDER, OUTER[2] - BORDER, OUTER[3] - BORDER)
# Fixed timestamps keep two builds identical (2024-01-01, seconds since 1904).
TIMESTAMP = 3786825600


def clockwise(points):
    """TrueType fills clockwise outlines; reverses counter-clockwise ones."""
    area = sum(points[i][0] * points[(i + 1) % len(points)][1] - points[(i + 1) % len(points)][0] * points[i][1]
               for i in range(len(points)))
    return points if area < 0 else list(reversed(points))


def add_contour(pen, points):
    pen.moveTo(points[0])
    for point in points[1:]:
        pen.lineTo(point)
    pen.closePath()


def rectangle(left, bottom, right, top):
    return [(left, bottom), (left, top), (right, top), (right, bottom)]


def stroke(x0, y0, x1, y1, half):
    dx, dy = x1 - x0, y1 - y0
    length = (dx * dx + dy * dy) ** 0.5
    ux, uy = dx / length * half, dy / length * half
    nx, ny = -uy, ux
    corners = [(x0 - ux + nx, y0 - uy + ny), (x1 + ux + nx, y1 + uy + ny),
               (x1 + ux - nx, y1 + uy - ny), (x0 - ux - nx, y0 - uy - ny)]
    return [(round(x), round(y)) for x, y in corners]


def framed_glyph(inside):
    """A frame (outer clockwise, hole counter-clockwise) with strokes inside."""
    pen = TTGlyphPen(None)
    add_contour(pen, clockwise(rectangle(*OUTER)))
    add_contour(pen, list(reversed(clockwise(rectangle(*INNER)))))
    for segment in inside:
        add_contour(pen, clockwise(stroke(*segment)))
    return pen.glyph()


def letters_inside(text):
    """Strokes of the text centred in the frame, with their half width."""
    left, bottom, right, top = INNER
    margin = 70
    room_w, room_h = right - left - 2 * margin, top - bottom - 2 * margin
    unit = min(room_w / (len(text) * 5.5 - 1.5), room_h / 6)
    half = unit * 0.45
    x = left + (right - left - (len(text) * 5.5 - 1.5) * unit) / 2
    y_top = bottom + (top - bottom + 6 * unit) / 2
    segments = []
    for letter in text:
        for x0, y0, x1, y1 in LETTERS[letter]:
            segments.append((x + x0 * unit, y_top - y0 * unit, x + x1 * unit, y_top - y1 * unit, half))
        x += 5.5 * unit
    return segments


def placeholder_inside():
    left, bottom, right, top = INNER
    m = 110
    return [(left + m, bottom + m, right - m, top - m, 35), (left + m, top - m, right - m, bottom + m, 35)]


def build():
    """The font file's bytes."""
    glyphs = {'.notdef': framed_glyph([]), 'space': TTGlyphPen(None).glyph(), 'placeholder': framed_glyph(placeholder_inside())}
    cmap = {0x20: 'space'}
    for row in range(0x7A, 0x7F):
        for cell in range(0x21, 0x7F):
            code = (row - 0x20) << 8 | (cell - 0x20)
            text = LETTERED_MARKS.get(cell) if row == 0x7A else None
            if text:
                name = 'mark' + text
                glyphs[name] = framed_glyph(letters_inside(text))
                cmap[code] = name
            else:
                cmap[code] = 'placeholder'
    order = list(glyphs)
    builder = FontBuilder(EM, isTTF=True)
    builder.font.recalcTimestamp = False
    builder.setupGlyphOrder(order)
    builder.setupCharacterMap(cmap)
    builder.setupGlyf(glyphs)
    builder.setupHorizontalMetrics({name: (EM if name != 'space' else EM // 2, 0) for name in order})
    builder.setupHorizontalHeader(ascent=ASCENT, descent=-DESCENT)
    builder.setupNameTable({'familyName': FAMILY, 'styleName': 'Regular', 'uniqueFontIdentifier': FAMILY + ' Regular',
                            'fullName': FAMILY, 'psName': 'DARVOLT-ISDB-T', 'version': 'Version 1.000'})
    builder.setupOS2(sTypoAscender=ASCENT, sTypoDescender=-DESCENT, usWinAscent=ASCENT, usWinDescent=DESCENT)
    builder.setupPost()
    builder.setupHead(unitsPerEm=EM, created=TIMESTAMP, modified=TIMESTAMP)
    builder.font['head'].created = TIMESTAMP
    builder.font['head'].modified = TIMESTAMP
    out = io.BytesIO()
    builder.save(out)
    return out.getvalue()
