// CPacket: one unit of demultiplexed data on its way from the parser to the
// output pin of its track. The pointer is handed on, never copied.
#pragma once

#include "base/wintypes.h"
#include "dshow/mediatype.h"


// What a packet carries; selects how the output pin treats it.
enum PacketKind : DWORD {
  kPacketVideo = 1,
  kPacketAudio = 2,
  kPacketCaption = 3,
};

class CPacket {
 public:
  static constexpr REFERENCE_TIME INVALID_TIME = INT64_MIN;

  CPacket() = default;
  virtual ~CPacket();
  CPacket(const CPacket&) = delete;
  CPacket& operator=(const CPacket&) = delete;

  virtual int GetDataSize() const { return m_size; }

  // Sets the bytes in use; grows the buffer (keeping its first m_size bytes)
  // when the new size exceeds the capacity, with at least 1024 bytes ahead.
  // False, with the packet unchanged, when memory runs out.
  bool SetSize(int size);

  // Hands the broadcast-time record or the media type to this packet, which
  // frees the one it held. The record must come from malloc, the media type
  // from CreateMediaType.
  void SetBroadcastTime(SYSTEMTIME* record);
  void SetMediaType(AM_MEDIA_TYPE* mediaType);
  // Gives up ownership; the caller frees what is returned.
  SYSTEMTIME* DetachBroadcastTime();
  AM_MEDIA_TYPE* DetachMediaType();
  // Back to the state of a new packet, keeping the buffer's room.
  void ClearForReuse();

  DWORD m_trackNumber = 0;
  int m_timeStampBreak = 0;
  BOOL m_discontinuity = FALSE;
  BOOL m_syncPoint = FALSE;
  BOOL m_appendable = FALSE;
  BOOL m_preroll = FALSE;
  SYSTEMTIME* m_broadcastTime = nullptr;
  DWORD m_kind = kPacketVideo;
  REFERENCE_TIME m_start = 0;
  REFERENCE_TIME m_stop = 0;
  BYTE* m_data = nullptr;
  int m_size = 0;
  int m_capacity = 0;
  AM_MEDIA_TYPE* m_mediaType = nullptr;
};
