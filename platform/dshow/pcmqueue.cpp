/*
 * Stores sound in a byte ring and, beside it, a list of chunks saying when each write is due.
 * Write adds to both and Pop removes from both, so the chunk sizes add up to m_used. Take walks
 * the chunks against the play position and decides between data, silence and dropping.
 */
#include "dshow/pcmqueue.h"

#include <algorithm>
#include <cstring>

void CPcmQueue::Reset(size_t capacityBytes, int blockAlign, BYTE silence, int64_t toleranceFrames) {
  m_block = blockAlign > 0 ? blockAlign : 1;
  // Rounded down to whole blocks, at least one, so that a frame never straddles the ring's end.
  m_ring.assign(std::max<size_t>(capacityBytes / m_block, 1) * m_block, 0);
  m_silence = silence;
  m_tolerance = toleranceFrames;
  Clear();
}

void CPcmQueue::Clear() {
  m_head = 0;
  m_used = 0;
  m_chunks.clear();
}

size_t CPcmQueue::Write(const BYTE* data, size_t bytes, int64_t startFrame) {
  bytes = std::min(bytes, FreeBytes());
  bytes -= bytes % m_block;
  if (bytes == 0) return 0;
  size_t tail = (m_head + m_used) % m_ring.size();
  // The part up to the ring's end goes first, the rest to its start.
  size_t first = std::min(bytes, m_ring.size() - tail);
  std::memcpy(m_ring.data() + tail, data, first);
  std::memcpy(m_ring.data(), data + first, bytes - first);
  m_used += bytes;
  m_chunks.push_back(Chunk{startFrame, bytes});
  return bytes;
}

// Callers must not ask for more than the front chunk holds, as only that chunk is shortened. A
// null `out` discards the bytes.
void CPcmQueue::Pop(BYTE* out, size_t bytes) {
  size_t first = std::min(bytes, m_ring.size() - m_head);
  if (out != nullptr) {
    std::memcpy(out, m_ring.data() + m_head, first);
    std::memcpy(out + first, m_ring.data(), bytes - first);
  }
  m_head = (m_head + bytes) % m_ring.size();
  m_used -= bytes;
  Chunk& chunk = m_chunks.front();
  chunk.bytes -= bytes;
  if (chunk.startFrame != kUntimed) chunk.startFrame += static_cast<int64_t>(bytes / m_block);
  if (chunk.bytes == 0) m_chunks.pop_front();
}

std::vector<CPcmQueue::Run> CPcmQueue::Take(BYTE* out, size_t frames, int64_t& playFrame) {
  std::vector<Run> runs;
  auto emit = [&](size_t count, bool data) {
    if (!runs.empty() && runs.back().data == data) {
      runs.back().frames += count;
    } else {
      runs.push_back(Run{playFrame, count, data});
    }
    playFrame += static_cast<int64_t>(count);
  };
  while (frames > 0) {
    size_t count = frames;
    bool data = false;
    if (!m_chunks.empty()) {
      Chunk& chunk = m_chunks.front();
      size_t chunkFrames = chunk.bytes / m_block;
      // With playFrame 1000 and tolerance 10, a chunk at 1100 gives 100 frames of silence, one at
      // 900 loses its first 100 frames, and one at 995 plays whole.
      int64_t ahead = chunk.startFrame == kUntimed ? 0 : chunk.startFrame - playFrame;
      if (ahead < -m_tolerance) {
        // Already late: the late part is dropped, never played.
        Pop(nullptr, std::min<size_t>(chunkFrames, static_cast<size_t>(-ahead)) * m_block);
        continue;
      }
      if (ahead > m_tolerance) {
        count = std::min<size_t>(frames, static_cast<size_t>(ahead));  // a gap: silence until due
      } else {
        count = std::min(frames, chunkFrames);
        data = true;
      }
    }
    if (data) {
      Pop(out, count * m_block);
    } else {
      std::memset(out, m_silence, count * m_block);
    }
    out += count * m_block;
    frames -= count;
    emit(count, data);
  }
  return runs;
}
