"""The player's skin pictures, drawn by id at the sizes of the table."""

import channel_art
import frame_art
from canvas import MAGENTA, Canvas, mix
from stroke_letters import strokes, text_width

LIST_BACK = (0x26, 0x26, 0x26)
STEEL = (0x4A, 0x52, 0x6B)
LIGHT = (0xB8, 0xC4, 0xDC)
DARK = (0x14, 0x16, 0x1C)
ACCENT = (0x3C, 0x9C, 0xE8)
HOT = (0x78, 0xC8, 0xFF)


def track(width, height):
    c = Canvas(width, height, (0x30, 0x32, 0x38))
    middle = width // 2
    c.rect(middle - 2, 0, middle + 2, height, DARK)
    c.rect(middle + 2, 0, middle + 3, height, (0x50, 0x54, 0x60))
    return c


def button_face(c, left, width, height, look):
    """A bevelled square button face: 0 normal, 1 pressed, 2 hover."""
    top, bottom = [((0x68, 0x70, 0x88), (0x38, 0x3C, 0x4C)),
                   ((0x2C, 0x30, 0x3C), (0x50, 0x56, 0x68)),
                   ((0x80, 0x9C, 0xC8), (0x40, 0x50, 0x70))][look]
    c.vgradient(left, 0, left + width, height, top, bottom)
    if look == 1:
        c.bevel(left, 0, left + width, height, DARK, LIGHT)
    else:
        c.bevel(left, 0, left + width, height, LIGHT, DARK)


def thumb_strip(width, height):
    frame = width // 3
    c = Canvas(width, height)
    for look in range(3):
        left = look * frame
        button_face(c, left, frame, height, look)
        for y in (4, 6, 8):  # grip lines
            c.rect(left + 3, y, left + frame - 3, y + 1, DARK if look != 1 else LIGHT)
    return c


def arrow_strip(width, height, up):
    frame = width // 3
    c = Canvas(width, height)
    for look in range(3):
        left = look * frame
        button_face(c, left, frame, height, look)
        shift = 1 if look == 1 else 0
        cx = left + frame / 2 + shift
        tip, base = (3.5, 8.5) if up else (8.5, 3.5)
        c.polygon([(cx, tip + shift), (cx + 4, base + shift), (cx - 4, base + shift)], LIGHT if look else (0xE0, 0xE4, 0xF0))
    return c


def current_row(width, height):
    c = Canvas(width, height)
    c.vgradient(0, 0, width, height, (0x2E, 0x5E, 0x9C), (0x16, 0x30, 0x58))
    c.rect(0, 0, width, 1, (0x6C, 0x9C, 0xDC))
    c.rect(0, height - 1, width, height, (0x0C, 0x18, 0x30))
    return c


def seek_bar(width, height, colour, groove, bar_height, top):
    """A seek bar on the control bar's own rows (the slider's window is a
    rectangle, so nothing of it may be transparent), groove rows tall."""
    c = Canvas(width, height)
    c.paste(frame_art.bar(width, bar_height), 0, -top)
    middle = (height - groove) // 2
    c.vgradient(0, middle, width, middle + groove, mix(colour, (255, 255, 255), 0.3), colour)
    return c


def wedge(width, height, colour):
    """A volume wedge rising to the right, magenta above it."""
    c = Canvas(width, height, MAGENTA)
    c.polygon([(0, height), (width, 0), (width, height)], colour)
    return c


def knob(width, height, hot):
    c = Canvas(width, height, MAGENTA)
    c.disk(width / 2, height / 2, min(width, height) / 2, HOT if hot else LIGHT)
    c.disk(width / 2 - 0.5, height / 2 - 0.5, min(width, height) / 2 - 1.5, (255, 255, 255) if hot else (0xDC, 0xE4, 0xF4))
    return c


def compact_knob(width, height, hot):
    c = Canvas(width, height, MAGENTA)
    c.rect(1, 0, width - 1, height, HOT if hot else LIGHT)
    c.rect(0, 1, width, height - 1, HOT if hot else LIGHT)
    return c


def row_icons(width, height, count):
    """Small icons on magenta, one per frame: television looks and marks."""
    frame = width // count
    c = Canvas(width, height, MAGENTA)
    colours = [(0x9C, 0xA8, 0xC0), HOT, (0xE8, 0x50, 0x40), (0xF0, 0xC0, 0x40), (0x60, 0xD0, 0x80), (0xC0, 0x80, 0xE0)]
    for i in range(count):
        left = i * frame
        colour = colours[i % len(colours)]
        if i < 2:  # a screen on a stand
            c.frame(left + 1, 2, left + frame - 1, height - 3, colour)
            c.rect(left + 3, 4, left + frame - 3, height - 5, mix(colour, (0, 0, 0), 0.5))
            c.rect(left + frame // 2 - 1, height - 3, left + frame // 2 + 1, height - 1, colour)
        else:
            c.disk(left + frame / 2, height / 2, frame / 2 - 1.5, colour)
    return c


def file_icons(width, height):
    frame = width // 2
    c = Canvas(width, height, MAGENTA)
    c.disk(frame / 2, height / 2, 5, (0xE8, 0x40, 0x40))  # a recording
    c.polygon([(frame + 4, 2), (frame + 12, height / 2), (frame + 4, height - 2)], HOT)  # other media
    return c


def fold_marks(width, height):
    frame = width // 2
    c = Canvas(width, height, MAGENTA)
    for i in range(2):
        left = i * frame
        c.frame(left + 2, 2, left + frame - 2, height - 2, LIGHT)
        c.rect(left + 5, height // 2, left + frame - 5, height // 2 + 1, LIGHT)
        if i == 0:
            c.rect(left + frame // 2, 5, left + frame // 2 + 1, height - 5, LIGHT)
    return c


def time_background(width, height, video):
    c = Canvas(width, height)
    c.vgradient(0, 0, width, height, (0x10, 0x14, 0x1C), (0x22, 0x28, 0x34) if not video else (0x28, 0x1C, 0x14))
    c.frame(0, 0, width, height, STEEL)
    return c


# Segments of the 4 x 9 digits: a top, b upper right, c lower right, d bottom,
# e lower left, f upper left, g middle.
DIGIT_SEGMENTS = ['abcdef', 'bc', 'abged', 'abgcd', 'fgbc', 'afgcd', 'afgedc', 'abc', 'abcdefg', 'abcdfg']


def digit(value):
    c = Canvas(4, 9)
    on = set(DIGIT_SEGMENTS[value])
    ink = (0xD8, 0xF0, 0xFF)
    if 'a' in on: c.rect(0, 0, 4, 1, ink)
    if 'b' in on: c.rect(3, 0, 4, 5, ink)
    if 'c' in on: c.rect(3, 4, 4, 9, ink)
    if 'd' in on: c.rect(0, 8, 4, 9, ink)
    if 'e' in on: c.rect(0, 4, 1, 9, ink)
    if 'f' in on: c.rect(0, 0, 1, 5, ink)
    if 'g' in on: c.rect(0, 4, 4, 5, ink)
    return c


def colon():
    c = Canvas(1, 9)
    c.put(0, 2, (0xD8, 0xF0, 0xFF))
    c.put(0, 6, (0xD8, 0xF0, 0xFF))
    return c


def slash():
    c = Canvas(4, 10)
    for y in range(10):
        c.put(3 - y * 4 // 10, y, (0xD8, 0xF0, 0xFF))
    return c


def background(motif):
    """A 320 x 240 backdrop: a dark gradient, a motif and the name in strokes."""
    c = Canvas(320, 240)
    c.vgradient(0, 0, 320, 240, (0x1C, 0x24, 0x38), (0x06, 0x08, 0x10))
    if motif == 'rings':
        for radius, shade in ((70, 0.15), (52, 0.3), (34, 0.45), (16, 0.6)):
            c.disk(160, 104, radius, mix((0x1C, 0x24, 0x38), ACCENT, shade))
    elif motif == 'screen':
        c.rect(92, 52, 228, 144, STEEL)
        c.vgradient(98, 58, 222, 138, (0x30, 0x6C, 0xB0), (0x10, 0x20, 0x40))
        c.line(130, 20, 160, 52, 3, LIGHT)
        c.line(190, 20, 160, 52, 3, LIGHT)
    else:
        c.rect(60, 70, 260, 134, (0x10, 0x10, 0x14))
        for x in range(66, 260, 16):
            c.rect(x, 74, x + 8, 80, (0xC0, 0xC4, 0xCC))
            c.rect(x, 124, x + 8, 130, (0xC0, 0xC4, 0xCC))
        for x in range(70, 250, 46):
            c.vgradient(x, 86, x + 38, 118, (0x60, 0x80, 0xB0), (0x20, 0x28, 0x40))
    unit = 6
    left = (320 - text_width('PELKO', unit)) / 2
    for x0, y0, x1, y1 in strokes('PELKO', left, 170, unit):
        c.line(x0, y0, x1, y1, 3, (0xD0, 0xDC, 0xF0))
    return c


def draw(art_id, width, height, frames, packed=False):
    """The canvas of one table entry; packed tells apart the two kinds that
    share an id."""
    channel = channel_art.makers(width, height, frames)
    if art_id in channel:
        return channel[art_id]()
    frame = frame_art.makers(width, height, frames)
    if art_id in frame and (packed or art_id != 476):
        return frame[art_id]()
    makers = {
        314: lambda: track(width, height),
        315: lambda: thumb_strip(width, height),
        425: lambda: arrow_strip(width, height, True),
        426: lambda: arrow_strip(width, height, False),
        413: lambda: current_row(width, height),
        203: lambda: seek_bar(width, height, (0x40, 0x44, 0x50), 3, 62, 2),
        204: lambda: seek_bar(width, height, ACCENT, 3, 62, 2),
        205: lambda: wedge(width, height, (0x40, 0x44, 0x50)),
        206: lambda: wedge(width, height, ACCENT),
        221: lambda: knob(width, height, False),
        450: lambda: knob(width, height, True),
        408: lambda: seek_bar(width, height, (0x40, 0x44, 0x50), 2, 32, 21),
        409: lambda: seek_bar(width, height, ACCENT, 2, 32, 21),
        407: lambda: compact_knob(width, height, False),
        451: lambda: compact_knob(width, height, True),
        411: lambda: wedge(width, height, (0x40, 0x44, 0x50)),
        410: lambda: wedge(width, height, ACCENT),
        378: lambda: Canvas(width, height, MAGENTA),
        463: lambda: row_icons(width, height, frames),
        380: lambda: file_icons(width, height),
        179: lambda: fold_marks(width, height),
        438: lambda: time_background(width, height, False),
        477: lambda: time_background(width, height, True),
        476: colon,
        475: slash,
        424: lambda: background('rings'),
        178: lambda: background('screen'),
        423: lambda: background('film'),
    }
    if 440 <= art_id <= 449:
        return digit(art_id - 440)
    return makers[art_id]()
