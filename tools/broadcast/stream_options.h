// How one transport stream is to be written: length, coding, and the deliberate faults of the
// splitter's test fixtures.
#pragma once

#include <cstddef>
#include <string>

#include "caption_track.h"
#include "jst_time.h"

namespace broadcast {

struct StreamOptions {
  int durationSeconds = 16;
  JstSeconds startTime = 0;  // JST clock at the first packet
  int audioChannels = 1;
  int videoBitRate = 160000;
  int audioBitRate = 48000;
  int audioFramesPerPes = 1;  // ADTS frames carried by one audio PES
  int packetsPerSecond = 270;  // 406080 bit/s, about the one-segment rate
  bool withoutVideo = false;   // a sound-only service: no video stream in the PMT or the multiplex (PCR still on 0x1081)
  // Every that many seconds (from then on) a white picture and a 1 kHz burst presented together;
  // black pictures and silence between them.
  double syncMarks = 0;

  std::string captionsFrom;       // caption file in the fixtures' format, instead of the sample statements
  double captionInterval = 1.0;   // seconds between records of that file
  CaptionStyle captionStyle;

  // Fixture faults.
  int packetSize = 188;             // 188, 192 (4-byte time code before each) or 204 (16 parity bytes after)
  size_t garbagePrefix = 0;         // bytes without 0x47 before the first packet
  bool withoutPat = false;          // the PMT is found through the NIT only
  double pmtVersionChangeAt = -1;   // from then a PMT of version 1 moves the audio to PID 0x1084
  bool secondService = false;       // a second service (PMT 0x1FC9, in PAT and NIT) lists MPEG-2 video on 0x1091
  double videoPtsJumpAt = -1;       // from then the video PTS run 12 s behind
  int repeatedVideoPts = 0;         // the first N pictures all carry the first picture's PTS
  double videoPtsAheadAt = -1;      // the one picture at that time carries a PTS 5 s ahead
  double audioPtsDropAt = -1;       // four audio frames from then carry PTS 3 frames back
  double eitVersionChangeAt = -1;   // from then EIT version 1: the following event becomes present
  double truncatedSectionsAt = -1;  // the tables sent in that second claim 188 bytes more than they carry
  int transportErrorEvery = 0;      // every Nth video packet has the transport error indicator set
  int fourByteAudPictures = 0;      // the first N access units start with 00 00 00 01 09
  bool eitUndefinedDuration = false;  // the following programme's duration is undefined (FF FF FF)
  double packetLoss = 0;            // this share of the packets, drawn at random (fixed seed), is lost
};

}  // namespace broadcast
