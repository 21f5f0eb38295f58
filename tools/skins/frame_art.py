"""The main window's frame pieces, its button strips and signal images."""

from canvas import MAGENTA, Canvas, mix
from stroke_letters import strokes, text_width

BAR_TOP = (0x5A, 0x62, 0x7C)
BAR_BOTTOM = (0x22, 0x26, 0x32)
EDGE = (0x8C, 0x98, 0xB4)
SHADOW = (0x0C, 0x0E, 0x14)
INK = (0xE4, 0xEC, 0xFA)
RED = (0xE8, 0x40, 0x38)
GREEN = (0x58, 0xD8, 0x88)


def bar(width, height):
    """A bar's fill: a vertical gradient with a light first and a dark last row."""
    c = Canvas(width, height)
    c.vgradient(0, 0, width, height, BAR_TOP, BAR_BOTTOM)
    c.rect(0, 0, width, 1, EDGE)
    c.rect(0, height - 1, width, height, SHADOW)
    return c


def cut_corner(c, left, top, size, right, bottom):
    """Magenta over a rounded corner of a size-pixel square."""
    for y in range(size):
        for x in range(size):
            dx, dy = size - x - 0.5, size - y - 0.5
            if dx * dx + dy * dy > size * size:
                px = left + (c.width - 1 - x if right else x)
                py = top + (c.height - 1 - y if bottom else y)
                c.put(px, py, MAGENTA)


def top_piece(width, height, side):
    """The title bar's corners (side -1 left, 1 right) and its middle (0)."""
    c = bar(width, height)
    if side:
        c.rect(0 if side < 0 else width - 1, 0, 1 if side < 0 else width, height, EDGE if side < 0 else SHADOW)
        cut_corner(c, 0, 0, width, side > 0, False)
    return c


def bottom_piece(width, height, side):
    """The control bar: left piece (-1) with a panel for the time display,
    right piece (1), middle (0); rounded outer corners below."""
    c = bar(width, height)
    if side < 0:
        c.rect(0, 0, 1, height, EDGE)
        c.rect(4, 2, 100, 18, SHADOW)  # behind the time display
        c.rect(100, 3, width - 2, 4, mix(BAR_TOP, SHADOW, 0.5))  # groove of the seek slider
        cut_corner(c, 0, 0, 6, False, True)
    elif side > 0:
        c.rect(width - 1, 0, width, height, SHADOW)
        cut_corner(c, 0, 0, 6, True, True)
    return c


# The plate's rows in the bottom bar: around the station-and-title text,
# whose 12 rows start at row 31 (H - 31), with room below its descenders.
PLATE_TOP, PLATE_BOTTOM = 27, 48


def inner_piece(width, height, side):
    """The sunken plate of the bottom bar right of the buttons."""
    c = bar(width, height)
    c.rect(0, PLATE_TOP, width, PLATE_BOTTOM, mix(SHADOW, BAR_BOTTOM, 0.5))
    c.rect(0, PLATE_TOP, width, PLATE_TOP + 1, SHADOW)
    c.rect(0, PLATE_BOTTOM - 1, width, PLATE_BOTTOM, EDGE)
    if side < 0:
        c.rect(0, PLATE_TOP, 1, PLATE_BOTTOM, SHADOW)
    elif side > 0:
        c.rect(width - 1, PLATE_TOP, width, PLATE_BOTTOM, EDGE)
    return c


def compact_piece(width, height, side):
    c = bar(width, height)
    if side:
        c.rect(0 if side < 0 else width - 1, 0, 1 if side < 0 else width, height, EDGE if side < 0 else SHADOW)
        cut_corner(c, 0, 0, 5, side > 0, False)
        cut_corner(c, 0, 0, 5, side > 0, True)
    return c


def border(width, height, left):
    c = Canvas(width, height, BAR_BOTTOM)
    c.rect(0 if left else width - 1, 0, 1 if left else width, height, EDGE if left else SHADOW)
    return c


def strip(width, height):
    """Behind the channel-list button: a groove between two ridges."""
    c = Canvas(width, height, BAR_BOTTOM)
    c.rect(0, 0, 1, height, EDGE)
    c.rect(width - 1, 0, width, height, SHADOW)
    c.rect(width // 2, 0, width // 2 + 1, height, SHADOW)
    return c


# Button looks by frame: normal, pressed, hover, disabled (top and bottom colours).
LOOKS = [((0x6C, 0x76, 0x92), (0x30, 0x34, 0x44)),
         ((0x28, 0x2C, 0x38), (0x4C, 0x52, 0x66)),
         ((0x84, 0xA4, 0xD4), (0x3C, 0x4C, 0x70)),
         ((0x4C, 0x4E, 0x54), (0x38, 0x3A, 0x40))]


def icon(c, mark, left, width, height, ink):
    """A mark drawn in the middle of a button frame."""
    cx, cy = left + width / 2, height / 2
    s = min(width, height) * 0.28
    if mark == 'play':
        c.polygon([(cx - s * 0.8, cy - s), (cx + s, cy), (cx - s * 0.8, cy + s)], ink)
    elif mark == 'pause':
        c.rect(int(cx - s * 0.8), int(cy - s), int(cx - s * 0.2), int(cy + s), ink)
        c.rect(int(cx + s * 0.2), int(cy - s), int(cx + s * 0.8), int(cy + s), ink)
    elif mark == 'stop':
        c.rect(int(cx - s * 0.8), int(cy - s * 0.8), int(cx + s * 0.8), int(cy + s * 0.8), ink)
    elif mark in ('previous', 'next'):
        d = -1 if mark == 'previous' else 1
        for shift in (-s * 0.5, s * 0.5):
            x = cx + shift
            c.polygon([(x - d * s * 0.5, cy - s * 0.7), (x + d * s * 0.5, cy), (x - d * s * 0.5, cy + s * 0.7)], ink)
    elif mark == 'record':
        c.disk(cx, cy, s, RED if ink == INK else ink)
    elif mark == 'minimise':
        c.rect(int(cx - s), int(cy + s * 0.4), int(cx + s), int(cy + s * 0.4) + 2, ink)
    elif mark == 'maximise':
        c.frame(int(cx - s), int(cy - s * 0.8), int(cx + s), int(cy + s * 0.8), ink)
        c.rect(int(cx - s), int(cy - s * 0.8), int(cx + s), int(cy - s * 0.8) + 2, ink)
    elif mark == 'restore':
        c.frame(int(cx - s * 0.6), int(cy - s * 0.9), int(cx + s), int(cy + s * 0.3), ink)
        c.frame(int(cx - s), int(cy - s * 0.4), int(cx + s * 0.5), int(cy + s * 0.9), ink)
    elif mark == 'exit':
        c.line(cx - s * 0.8, cy - s * 0.8, cx + s * 0.8, cy + s * 0.8, 2, ink)
        c.line(cx + s * 0.8, cy - s * 0.8, cx - s * 0.8, cy + s * 0.8, 2, ink)
    elif mark == 'full':
        for sx in (-1, 1):
            for sy in (-1, 1):
                x, y = cx + sx * s * 1.4, cy + sy * s * 0.9
                c.rect(int(min(x, x - sx * 4)), int(y), int(max(x, x - sx * 4)), int(y) + 1, ink)
                c.rect(int(x), int(min(y, y - sy * 3)), int(x) + 1, int(max(y, y - sy * 3)), ink)
    elif mark in ('sound', 'muted'):
        c.polygon([(cx - 5, cy - 1.5), (cx - 2, cy - 1.5), (cx + 1, cy - 4), (cx + 1, cy + 4), (cx - 2, cy + 1.5), (cx - 5, cy + 1.5)], ink)
        if mark == 'muted':
            c.line(cx + 3, cy - 3, cx + 7, cy + 3, 1, RED)
        else:
            c.rect(int(cx + 3), int(cy - 2), int(cx + 4), int(cy + 3), ink)
            c.rect(int(cx + 5), int(cy - 3), int(cx + 6), int(cy + 4), ink)
    elif mark == 'list':
        for y in (-s, 0, s):
            c.rect(int(cx - 3), int(cy + y), int(cx + 4), int(cy + y) + 2, ink)
    elif mark.endswith(' off'):  # a lettered switch turned off: its letters struck through in red
        icon(c, mark[:-len(' off')], left, width, height, ink)
        c.line(cx - s * 1.5, cy + s, cx + s * 1.5, cy - s, 2 if height >= 12 else 1, RED)
    else:  # letters
        unit = max(1.0, min((width - 8) / (text_width(mark, 1) + 1), (height - 6) / 6.0))
        unit = min(unit, 2.5)
        x0 = left + (width - text_width(mark, unit)) / 2
        y0 = (height - 6 * unit) / 2
        for a, b, e, f in strokes(mark, x0, y0, unit):
            c.line(a, b, e, f, 1.2, ink)


def button_strip(width, height, frames, mark, blink=False, rounded=True):
    """frames equal button faces side by side, rounded on magenta unless the
    button is drawn opaque (square then); a blinking variant is lit red."""
    frame = width // frames
    c = Canvas(width, height, MAGENTA)
    for look in range(frames):
        left = look * frame
        top, bottom = LOOKS[look]
        if blink:
            top, bottom = mix(top, RED, 0.6), mix(bottom, RED, 0.4)
        face = Canvas(frame, height)
        face.vgradient(0, 0, frame, height, top, bottom)
        light, dark = (SHADOW, EDGE) if look == 1 else (EDGE, SHADOW)
        face.rect(0, 0, frame, 1, light)
        face.rect(0, 0, 1, height, light)
        face.rect(0, height - 1, frame, height, dark)
        face.rect(frame - 1, 0, frame, height, dark)
        radius = 3 if height >= 12 else 2
        for right in (False, True):
            for bottom_side in (False, True):
                if rounded:
                    cut_corner(face, 0, 0, radius, right, bottom_side)
        ink = INK if look != 3 else (0x80, 0x84, 0x8C)
        icon(face, mark, 0, frame, height, ink if not blink else (0xFF, 0xFF, 0xFF))
        c.paste(face, left, 0)
    return c


def signal(width, height, level):
    """Bars of rising height on magenta, level of them lit (0 to 6)."""
    c = Canvas(width, height, MAGENTA)
    for i in range(6):
        x = 1 + i * 3
        top = height - 2 - (i + 1) * (height - 2) // 6
        c.rect(x, top, x + 2, height - 1, GREEN if i < level else (0x50, 0x54, 0x60))
    return c


# The button pictures by id: their mark.
BUTTON_MARKS = {
    332: 'list', 333: 'list',
    180: 'minimise', 394: 'minimise',
    177: 'maximise', 437: 'restore',
    176: 'exit', 395: 'exit',
    352: 'full',
    367: 'LIVE', 392: 'LIVE',
    467: 'CC', 468: 'CC off',
    365: 'record', 402: 'record', 458: 'record', 459: 'record',
    364: 'CAP',
    363: 'TS', 404: 'TS', 460: 'TS', 461: 'TS',
    418: 'OPT', 419: 'OPT',
    184: 'play', 405: 'play', 476: 'play',
    194: 'pause', 462: 'pause',
    183: 'stop', 371: 'stop', 406: 'stop',
    217: 'previous', 387: 'previous', 400: 'previous',
    218: 'next', 388: 'next', 401: 'next',
    457: 'list', 456: 'list',
    435: 'sound', 436: 'muted',
}

BLINKING = {458, 459, 460, 461, 476}

# The signal images by id: how many bars are lit. The player picks 327 for
# the best reception and 320 for none, 326 to 321 on the way down.
SIGNAL_LEVELS = {327: 6, 326: 5, 325: 4, 324: 3, 323: 3, 322: 2, 321: 2, 320: 0}


def makers(width, height, frames):
    """Drawers of the frame's art by id; the packed blink picture 476 shares
    its id with a plain glyph, so the caller asks by kind."""
    table = {
        171: lambda: top_piece(width, height, -1),
        330: lambda: top_piece(width, height, 0),
        173: lambda: top_piece(width, height, 1),
        355: lambda: bottom_piece(width, height, -1),
        412: lambda: bottom_piece(width, height, 0),
        356: lambda: bottom_piece(width, height, 1),
        375: lambda: inner_piece(width, height, -1),
        376: lambda: inner_piece(width, height, 0),
        374: lambda: inner_piece(width, height, 1),
        397: lambda: compact_piece(width, height, -1),
        399: lambda: compact_piece(width, height, 0),
        398: lambda: compact_piece(width, height, 1),
        370: lambda: border(width, height, True),
        369: lambda: border(width, height, False),
        373: lambda: strip(width, height),
    }
    for art_id, level in SIGNAL_LEVELS.items():
        table[art_id] = lambda level=level: signal(width, height, level)
    for art_id, mark in BUTTON_MARKS.items():
        table.setdefault(art_id, lambda mark=mark, art_id=art_id: button_strip(width, height, frames, mark, art_id in BLINKING))
    return table
