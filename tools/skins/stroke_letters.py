"""Our own stroke alphabet: each letter is straight strokes on a grid four
units wide and six tall, y growing downwards."""

LETTERS = {
    'B': [(0, 0, 0, 6), (0, 0, 3, 0), (3, 0, 3, 3), (0, 3, 4, 3), (4, 3, 4, 6), (4, 6, 0, 6)],
    'D': [(0, 0, 0, 6), (0, 0, 3, 0), (3, 0, 4, 1), (4, 1, 4, 5), (4, 5, 3, 6), (3, 6, 0, 6)],
    'E': [(4, 0, 0, 0), (0, 0, 0, 6), (0, 6, 4, 6), (0, 3, 3, 3)],
    'H': [(0, 0, 0, 6), (4, 0, 4, 6), (0, 3, 4, 3)],
    'K': [(0, 0, 0, 6), (0, 3, 4, 0), (0, 3, 4, 6)],
    'L': [(0, 0, 0, 6), (0, 6, 4, 6)],
    'M': [(0, 6, 0, 0), (0, 0, 2, 3), (2, 3, 4, 0), (4, 0, 4, 6)],
    'N': [(0, 6, 0, 0), (0, 0, 4, 6), (4, 6, 4, 0)],
    'O': [(0, 0, 4, 0), (4, 0, 4, 6), (4, 6, 0, 6), (0, 6, 0, 0)],
    'P': [(0, 6, 0, 0), (0, 0, 4, 0), (4, 0, 4, 3), (4, 3, 0, 3)],
    'S': [(4, 0, 0, 0), (0, 0, 0, 3), (0, 3, 4, 3), (4, 3, 4, 6), (4, 6, 0, 6)],
    'V': [(0, 0, 2, 6), (2, 6, 4, 0)],
    'W': [(0, 0, 1, 6), (1, 6, 2, 2), (2, 2, 3, 6), (3, 6, 4, 0)],
}


def strokes(text, left, top, unit, gap=1.5):
    """The strokes of a text as (x0, y0, x1, y1) in pixels, letters side by side."""
    out = []
    x = left
    for letter in text:
        for x0, y0, x1, y1 in LETTERS[letter]:
            out.append((x + x0 * unit, top + y0 * unit, x + x1 * unit, top + y1 * unit))
        x += (4 + gap) * unit
    return out


def text_width(text, unit, gap=1.5):
    return (len(text) * (4 + gap) - gap) * unit
