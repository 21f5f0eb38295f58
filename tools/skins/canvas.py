"""A small raster of RGB pixels with the few drawing steps the skin art needs,
and writers of BMP and PPM files."""

import struct

MAGENTA = (255, 0, 255)


class Canvas:
    def __init__(self, width, height, colour=(0, 0, 0)):
        self.width = width
        self.height = height
        self.pixels = [[colour] * width for _ in range(height)]

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = colour

    def rect(self, x0, y0, x1, y1, colour):
        """Fills [x0, x1) x [y0, y1)."""
        for y in range(max(y0, 0), min(y1, self.height)):
            row = self.pixels[y]
            for x in range(max(x0, 0), min(x1, self.width)):
                row[x] = colour

    def frame(self, x0, y0, x1, y1, colour):
        self.rect(x0, y0, x1, y0 + 1, colour)
        self.rect(x0, y1 - 1, x1, y1, colour)
        self.rect(x0, y0, x0 + 1, y1, colour)
        self.rect(x1 - 1, y0, x1, y1, colour)

    def bevel(self, x0, y0, x1, y1, light, dark):
        """A raised edge: light top and left, dark bottom and right."""
        self.rect(x0, y0, x1, y0 + 1, light)
        self.rect(x0, y0, x0 + 1, y1, light)
        self.rect(x0, y1 - 1, x1, y1, dark)
        self.rect(x1 - 1, y0, x1, y1, dark)

    def vgradient(self, x0, y0, x1, y1, top, bottom):
        span = max(y1 - y0 - 1, 1)
        for y in range(y0, y1):
            t = (y - y0) / span
            self.rect(x0, y, x1, y + 1, mix(top, bottom, t))

    def disk(self, cx, cy, radius, colour):
        """Pixels whose centres lie within radius of (cx, cy)."""
        for y in range(self.height):
            for x in range(self.width):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= radius * radius:
                    self.pixels[y][x] = colour

    def polygon(self, points, colour):
        """Pixels whose centres lie inside the polygon (even-odd)."""
        for y in range(self.height):
            for x in range(self.width):
                if inside(points, x + 0.5, y + 0.5):
                    self.pixels[y][x] = colour

    def line(self, x0, y0, x1, y1, width, colour):
        """A thick straight stroke with square ends, as a polygon."""
        dx, dy = x1 - x0, y1 - y0
        length = (dx * dx + dy * dy) ** 0.5 or 1.0
        ux, uy = dx / length * width / 2, dy / length * width / 2
        nx, ny = -uy, ux
        self.polygon([(x0 - ux + nx, y0 - uy + ny), (x1 + ux + nx, y1 + uy + ny),
                      (x1 + ux - nx, y1 + uy - ny), (x0 - ux - nx, y0 - uy - ny)], colour)

    def paste(self, other, left, top):
        for y in range(other.height):
            for x in range(other.width):
                self.put(left + x, top + y, other.pixels[y][x])

    def bmp(self):
        """A 24-bit bottom-up BMP file with its image size filled in."""
        stride = (self.width * 3 + 3) & ~3
        rows = bytearray()
        for y in range(self.height - 1, -1, -1):
            row = bytearray()
            for r, g, b in self.pixels[y]:
                row += bytes((b, g, r))
            rows += row + bytes(stride - len(row))
        header = struct.pack('<IiiHHIIiiII', 40, self.width, self.height, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
        return b'BM' + struct.pack('<IHHI', 54 + len(rows), 0, 0, 54) + header + bytes(rows)

    def ppm(self):
        body = bytearray()
        for row in self.pixels:
            for pixel in row:
                body += bytes(pixel)
        return b'P6\n%d %d\n255\n' % (self.width, self.height) + bytes(body)


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def inside(points, x, y):
    result = False
    j = len(points) - 1
    for i in range(len(points)):
        xi, yi = points[i]
        xj, yj = points[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            result = not result
        j = i
    return result
