"""The channel window's strips and page buttons, its pages' strips and
buttons, and the compact channel window's frame pieces."""

import frame_art
from canvas import MAGENTA, Canvas, mix

STRIP_TOP = (0x48, 0x50, 0x68)
STRIP_BOTTOM = (0x1C, 0x20, 0x2A)
EDGE = frame_art.EDGE
SHADOW = frame_art.SHADOW
PAGE_BACK = (0x34, 0x34, 0x34)


def strip(width, height, corners_top, corners_bottom):
    """A horizontal strip with rounded outer corners cut on magenta."""
    c = Canvas(width, height)
    c.vgradient(0, 0, width, height, STRIP_TOP, STRIP_BOTTOM)
    c.rect(0, 0, width, 1, EDGE) if corners_top else None
    c.rect(0, height - 1, width, height, SHADOW) if corners_bottom else None
    c.rect(0, 0, 1, height, EDGE)
    c.rect(width - 1, 0, width, height, SHADOW)
    size = min(4, height)
    for right in (False, True):
        if corners_top:
            frame_art.cut_corner(c, 0, 0, size, right, False)
        if corners_bottom:
            frame_art.cut_corner(c, 0, 0, size, right, True)
    return c


def side(width, height, left):
    c = Canvas(width, height, PAGE_BACK)
    c.rect(0 if left else width - 1, 0, 1 if left else width, height, EDGE if left else SHADOW)
    return c


def background(width, height):
    c = Canvas(width, height)
    c.vgradient(0, 0, width, height, (0x2A, 0x2E, 0x3A), (0x10, 0x12, 0x18))
    return c


def compact_piece(width, height, corner):
    """A frame piece of the compact window: corner 'tl', 'tr', 'bl', 'br' or
    None for the stretched top middle."""
    c = Canvas(width, height)
    c.vgradient(0, 0, width, height, STRIP_TOP, STRIP_BOTTOM)
    if corner in ('tl', 'tr', None):
        c.rect(0, 0, width, 1, EDGE)
    if corner in ('bl', 'br'):
        c.rect(0, height - 1, width, height, SHADOW)
    if corner in ('tl', 'bl'):
        c.rect(0, 0, 1, height, EDGE)
    if corner in ('tr', 'br'):
        c.rect(width - 1, 0, width, height, SHADOW)
    if corner:
        frame_art.cut_corner(c, 0, 0, min(width, 4), corner[1] == 'r', corner[0] == 'b')
    return c


LABELS = {344: 'TV', 469: 'EPG', 357: 'FILE', 362: 'SCAN', 389: 'RES', 385: 'ADD', 386: 'DEL', 434: 'X'}


def makers(width, height, frames):
    table = {
        341: lambda: strip(width, height, True, False),
        338: lambda: strip(width, height, False, True),
        342: lambda: background(width, height),
        360: lambda: strip(width, height, True, False),
        471: lambda: strip(width, height, True, False),
        382: lambda: strip(width, height, True, False),
        384: lambda: strip(width, height, False, True),
        361: lambda: side(width, height, True),
        358: lambda: side(width, height, False),
        432: lambda: compact_piece(width, height, 'tl'),
        433: lambda: compact_piece(width, height, None),
        429: lambda: compact_piece(width, height, 'tr'),
        430: lambda: compact_piece(width, height, 'bl'),
        431: lambda: compact_piece(width, height, 'br'),
    }
    # The channel window's buttons are drawn opaque: no colour key, no rounding.
    for art_id, label in LABELS.items():
        table[art_id] = (lambda label=label: frame_art.button_strip(width, height, frames, label, rounded=False))
    return table
