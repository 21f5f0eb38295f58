/*
 * Computes the jump-to-end target: a 2 s medium gives -10000000, raised to 0.
 */
#include "PlaybackSeek.h"

LONGLONG SeekToEndPosition(LONGLONG duration) {
  const LONGLONG position = duration - 30000000;
  return position < 0 ? 0 : position;
}
