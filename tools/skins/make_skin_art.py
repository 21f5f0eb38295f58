"""Draws the player's skin art into a folder: one file per entry of the table
(player/res/SkinArtTable.h) and skins.rc naming them as resources. The same
inputs always give the same bytes."""

import argparse
import os
import re
import subprocess
import sys
import zlib

# The build's source tree stays free of compiled modules.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import art  # noqa: E402
import caption_font  # noqa: E402

ENTRY = re.compile(r'^SKIN_ART\((\d+), (\w+), (\d+), (\d+), (\d+), "([^"]*)"\)')
INI_TEXT = ('; Layout of the Pelko skin.\r\n[skin]\r\nname=Pelko\r\nversion=1\r\n'
            'background=424\r\nlist_back=262626\r\ntransparent=FF00FF\r\n')


def read_table(path):
    entries = []
    with open(path, encoding='utf-8') as table:
        for line in table:
            match = ENTRY.match(line)
            if match:
                art_id, kind, width, height, frames, what = match.groups()
                entries.append((int(art_id), kind, int(width), int(height), int(frames), what))
    return entries


def write(path, data):
    with open(path, 'wb') as out:
        out.write(data)


def jpeg(canvas, cjpeg, folder, art_id):
    ppm = os.path.join(folder, '%d.ppm' % art_id)
    write(ppm, canvas.ppm())
    data = subprocess.run([cjpeg, '-quality', '88', '-optimize', ppm], check=True, capture_output=True).stdout
    os.remove(ppm)
    return data


FILE_KINDS = {'PACKED_BITMAP': ('%d.bin', 'BINARY'), 'BITMAP': ('%d.bmp', 'BITMAP'), 'JPEG': ('%d.jpg', 'BINARY'),
              'INI': ('%d.ini', 'INI'), 'PACKED_FONT': ('%d.ttf.z', 'BINARY')}


def file_name(art_id, kind):
    if kind not in FILE_KINDS:
        sys.exit('unknown kind %s of %d' % (kind, art_id))
    return FILE_KINDS[kind][0] % art_id


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--table', required=True)
    parser.add_argument('--out', required=True)
    parser.add_argument('--cjpeg', default='cjpeg')
    parser.add_argument('--list', action='store_true', help='print the names of the files it draws, and stop')
    args = parser.parse_args()
    if args.list:
        for art_id, kind, _, _, _, _ in read_table(args.table):
            print(file_name(art_id, kind))
        return
    os.makedirs(args.out, exist_ok=True)
    lines = ['// Drawn by tools/skins/make_skin_art.py.', 'LANGUAGE 0x11, 0x01']
    for art_id, kind, width, height, frames, _ in read_table(args.table):
        name, rtype = file_name(art_id, kind), FILE_KINDS[kind][1]
        if kind == 'PACKED_BITMAP':
            data = zlib.compress(art.draw(art_id, width, height, frames, packed=True).bmp(), 9)
        elif kind == 'BITMAP':
            data = art.draw(art_id, width, height, frames).bmp()
        elif kind == 'JPEG':
            data = jpeg(art.draw(art_id, width, height, frames), args.cjpeg, args.out, art_id)
        elif kind == 'INI':
            data = INI_TEXT.encode('ascii')
        else:
            data = zlib.compress(caption_font.build(), 9)
        write(os.path.join(args.out, name), data)
        lines.append('%d %s "%s"' % (art_id, rtype, name))
    write(os.path.join(args.out, 'skins.rc'), ('\n'.join(lines) + '\n').encode('ascii'))


if __name__ == '__main__':
    main()
