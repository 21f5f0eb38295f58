// What the tuner's driver understands: control codes, command blocks, the
// read layout. The library sends exactly these; the stand-in answers them.
#pragma once

#include <cstdint>

#include "base/guid.h"
#include "base/wintypes.h"

namespace pelko_tuner {

// Control codes of "\\.\Pelko" (device type 0x22, any access).
constexpr DWORD kIoctlReset = 0x222031;
constexpr DWORD kIoctlPipeSetup = 0x222035;
constexpr DWORD kIoctlReadReply = 0x22204E;
constexpr DWORD kIoctlSendCommand = 0x222051;
constexpr DWORD kIoctlStartStream = 0x222078;
constexpr DWORD kIoctlStopStream = 0x22207C;
constexpr DWORD kIoctlReadTs = 0x222082;
constexpr DWORD kIoctlOpenEvent = 0x222089;

// Command block (13 bytes) kinds in byte 0 and requests in byte 1.
constexpr size_t kCommandBlockSize = 13;
constexpr BYTE kCommandRead = 1;
constexpr BYTE kCommandWrite = 2;
constexpr BYTE kCommandStreamOn = 6;
constexpr BYTE kCommandStreamOff = 7;
constexpr BYTE kRequestChipInfo = 0x9F;
constexpr BYTE kRequestTune = 0x10;
constexpr BYTE kRequestLockStatus = 0x11;
constexpr BYTE kRequestStreamOn = 0x20;
constexpr BYTE kRequestStreamOff = 0x21;
constexpr size_t kChipInfoSize = 6;

// Read of the stream: eight 256-byte packet slots, then eight status records.
constexpr size_t kPacketSize = 188;
constexpr size_t kSlotSize = 256;
constexpr size_t kSlotCount = 8;
constexpr size_t kStatusOffset = kSlotSize * kSlotCount;  // 2048
constexpr size_t kStatusRecordSize = 12;
constexpr size_t kReadResultSize = kStatusOffset + kStatusRecordSize * kSlotCount;  // 2144
constexpr size_t kReadRequestSize = 20;
constexpr size_t kStartStreamBlockSize = 20;

// Slot byte counts that carry a signal reading: chip type 0 has two level
// bytes, chip type 1 three.
constexpr DWORD kSlotBytesWithLevel[2] = {190, 191};

// The named event the driver opens on IOCTL_TUNER_OPEN_EVENT.
constexpr const char16_t* kRingEventName = u"QuarnEvent";

// The device-interface class announced on plug and unplug (USB device).
inline constexpr GUID kUsbDeviceInterface = {0xA5DCBF10, 0x6530, 0x11D2,
                                             {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};

}  // namespace pelko_tuner
