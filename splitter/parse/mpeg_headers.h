// Records filled by the elementary-stream header readers. Packed, with bit
// fields listed from the least significant bit of their byte or word.
#pragma once

#include "base/wintypes.h"

#pragma pack(push, 1)
// Not an overlay for stream bytes: pts and dts are full 8-byte values here but 5-byte coded fields
// in a PES header, so a reader has to fill the record field by field.
struct PesHeader {
  WORD length;
  BYTE type : 2, ptsPresent : 1, dtsPresent : 1, : 4;
  LONGLONG pts;
  LONGLONG dts;
  LONGLONG stdBufferSize;
  BYTE scrambling : 2, priority : 1, alignment : 1, copyright : 1, original : 1, escr : 1, esRate : 1;
  BYTE dsmTrickMode : 1, additionalCopyInfo : 1, crc : 1, extension : 1, : 4;
  BYTE headerDataLength;
};

// The first bit field takes the lowest bit, so transportError is bit 0 here although the packet
// carries it in the top bit of its second byte. Copying raw packet bytes over the record would
// scramble the flags and the pid.
struct TsHeader {
  BYTE sync;
  BYTE transportError : 1, payloadUnitStart : 1, priority : 1, : 5;
  WORD pid : 13, : 3;
  BYTE scrambling : 2, adaptationFieldPresent : 1, payloadPresent : 1, continuityCounter : 4;
  BYTE adaptationFieldLength;
  BYTE discontinuity : 1, randomAccess : 1, esPriority : 1, pcr : 1, opcr : 1, splicingPoint : 1, privateData : 1,
      extension : 1;
  DWORD bytesLeft;
  LONGLONG next;
};

struct PvaHeader {
  WORD sync;
  BYTE streamId;
  BYTE counter;
  BYTE reserved;
  BYTE flags;  // PTS flag in bit 3, prebyte count in bits 6-7
  WORD length;
  LONGLONG pts;
};

struct SyncPacketHeader {
  WORD sync;
  BYTE timeStampFlag;
  BYTE streamNumber;
  WORD field;
  LONGLONG timeStamp;
  LONGLONG second;
  DWORD payloadLength;
};

struct MpegVideoHeader {
  WORD width;
  WORD height;
  BYTE aspectCode : 4, : 4;
  // The unit changes while the header is being read. At 25 frames a second the count is 27000000 /
  // 25 = 1080000, and the finished value is 1080000 * 10 / 27 = 400000.
  DWORD frameTime;  // 27 MHz count while reading, 100 ns units when done
  DWORD bitRate;
  DWORD vbvBufferSize;
  BYTE constrained : 1, loadIntraMatrix : 1, : 6;
  BYTE intraMatrix[64];
  BYTE loadNonIntraMatrix : 1, : 7;
  BYTE nonIntraMatrix[64];
  BYTE extensionId : 4, profileLevelEscape : 1, profile : 3;
  BYTE level : 4, progressiveSequence : 1, chromaFormat : 2, lowDelay : 1;
  DWORD aspectX;
  DWORD aspectY;
};

struct MpegAudioHeader {
  // The two bit-field words hold 16 bits each, 11 + 2 + 2 + 1 in this one. The members after them
  // have no place in the coded header and are worked out from it.
  WORD sync : 11, version : 2, layer : 2, protection : 1;
  WORD bitRateIndex : 4, sampleRateIndex : 2, padding : 1, privateBit : 1, channelMode : 2, modeExtension : 2,
      copyright : 1, original : 1, emphasis : 2;
  DWORD sampleRate;
  DWORD frameLength;
  DWORD bytesPerSecond;
  LONGLONG frameTime;
};

struct AacHeader {
  WORD sync : 12, id : 1, layer : 2, protectionAbsent : 1;
  WORD profile : 2, sampleRateIndex : 4, privateBit : 1, channels : 3, original : 1, home : 1,
      copyrightIdBit : 1, copyrightIdStart : 1, : 2;
  // Thirteen bits, so a frame length tops out at 8191 bytes.
  WORD frameLength : 13, : 3;
  WORD bufferFullness : 11, rawDataBlocks : 2, : 3;
  WORD crc;
  DWORD payloadLength;
  DWORD bytesPerSecond;
  LONGLONG frameTime;
};

struct Ac3Header {
  WORD sync;
  WORD crc1;
  BYTE fscod : 2, frmsizecod : 6;
  BYTE bsid : 5, bsmod : 3;
  BYTE acmod : 3, cmixlev : 2, surmixlev : 2, : 1;
  BYTE dsurmod : 2, lfeon : 1, : 5;
};

struct DtsHeader {
  DWORD sync;
  BYTE frameType : 1, deficitSamples : 5, crcPresent : 1, : 1;
  BYTE nblks : 7, : 1;
  WORD frameSize;
  BYTE amode : 6, : 2;
  BYTE sfreq : 4, : 4;
  BYTE rate : 5, : 3;
};

struct LpcmHeader {
  BYTE emphasis : 1, mute : 1, reserved1 : 1, frameNumber : 5;
  BYTE quantisation : 2, sampleRate : 2, reserved2 : 1, channels : 3;
  BYTE dynamicRange;
};

struct AvcHeader {
  BYTE profile;
  BYTE level;
  DWORD width;
  DWORD height;
};

struct Ps2AudioHeader {
  DWORD type;
  DWORD sampleRate;
  DWORD channels;
  DWORD interleave;
};
#pragma pack(pop)

// These sizes hold only under pack(1). With LONGLONG aligned to 8 bytes, PesHeader would pad pts
// to offset 8 and grow from 30 to 40 bytes. A changed field needs its sum here redone.
static_assert(sizeof(PesHeader) == 30);
static_assert(sizeof(TsHeader) == 19);
static_assert(sizeof(PvaHeader) == 16);
static_assert(sizeof(SyncPacketHeader) == 26);
static_assert(sizeof(MpegVideoHeader) == 157);
static_assert(sizeof(MpegAudioHeader) == 24);
static_assert(sizeof(AacHeader) == 26);
static_assert(sizeof(Ac3Header) == 8);
static_assert(sizeof(DtsHeader) == 11);
static_assert(sizeof(LpcmHeader) == 3);
static_assert(sizeof(AvcHeader) == 10);
static_assert(sizeof(Ps2AudioHeader) == 16);
