// The audio renderer's ring of PCM blocks waiting to be played, each run of
// blocks with the stream position (in frames) it is due at. The player side
// takes frames for a stream position: it plays silence where the next block
// is not due yet and drops what is already late. Not locked: the renderer
// guards it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "base/wintypes.h"

class CPcmQueue {
 public:
  static constexpr int64_t kUntimed = INT64_MIN;  // due as soon as reached

  // What one call of Take gave out: a run of frames, played data or silence,
  // starting at a stream position.
  struct Run {
    int64_t position;
    size_t frames;
    bool data;
  };

  void Reset(size_t capacityBytes, int blockAlign, BYTE silence, int64_t toleranceFrames);
  void Clear();
  size_t FreeBytes() const { return m_ring.size() - m_used; }
  size_t UsedBytes() const { return m_used; }
  bool Empty() const { return m_used == 0; }
  int BlockAlign() const { return m_block; }

  // Appends whole blocks due from `startFrame` on; writes at most FreeBytes
  // and returns the bytes taken.
  size_t Write(const BYTE* data, size_t bytes, int64_t startFrame);
  // Fills `frames` frames of `out` for the stream position `playFrame`, moves
  // it on and returns the runs it made.
  std::vector<Run> Take(BYTE* out, size_t frames, int64_t& playFrame);

 private:
  struct Chunk {
    int64_t startFrame;
    size_t bytes;
  };
  void Pop(BYTE* out, size_t bytes);

  std::vector<BYTE> m_ring;
  size_t m_head = 0;  // next byte to play
  size_t m_used = 0;
  std::deque<Chunk> m_chunks;
  int m_block = 1;
  BYTE m_silence = 0;
  int64_t m_tolerance = 0;
};
