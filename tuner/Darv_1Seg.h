// The tuner access library's exports. Every call takes the device slot
// (0 to MAX_TUNER_SLOTS - 1) as its last argument; every caller uses slot 0.
#pragma once

#include <windows.h>

#define MAX_TUNER_SLOTS 4

// The module shows these functions and nothing else, under their plain names.
#define DMB_EXPORT __attribute__((visibility("default")))

// Codes of the device layer; only TUNER_ERR_OPEN_FAILED reaches a caller.
#define TUNER_ERR_ALREADY_OPEN 1001
#define TUNER_ERR_OPEN_FAILED 1002
#define TUNER_ERR_REPLY_FAILED 1005
#define TUNER_ERR_COMMAND_FAILED 1006
#define TUNER_ERR_START_FAILED 1008
#define TUNER_ERR_STOP_FAILED 1009

// Posted by a capture loop that gave up for lost sync: wParam the slot,
// lParam the address of the slot's SyncRecord.
#define WM_TUNER_SYNC_LOST (WM_USER + 4010)

// Sent by the channel scan.
#define WM_CHSCAN_COMPLETE (WM_USER + 4000)
#define WM_CHSCAN_PROGRESS (WM_USER + 4001)
#define WM_CHSCAN_FOUND (WM_USER + 4002)
#define WM_CHSCAN_CANCELLED (WM_USER + 4003)

// The stream read request: 2, 256, 8, 1, 1.
struct ReadBufferRequest {
  DWORD pipe;
  DWORD slotSize;
  DWORD slotCount;
  DWORD reserved1;
  DWORD reserved2;
};

// Eight 256-byte packet slots, then eight 12-byte status records whose
// second word is the slot's byte count.
struct ReadBufferResult {
  BYTE slots[8][256];
  struct {
    DWORD first;
    DWORD bytes;
    DWORD third;
  } status[8];
};
static_assert(sizeof(ReadBufferRequest) == 20 && sizeof(ReadBufferResult) == 2144);

// Six words per slot; word 3 is 0x477FFF00 after a capture loop gave up for lost sync.
struct SyncRecord {
  DWORD words[6];
};
constexpr DWORD kSyncLostMark = 0x477FFF00;

extern "C" {
DMB_EXPORT int DMB_OpenDevice(HWND owner, int slot);
DMB_EXPORT int DMB_CloseDevice(HWND owner, int slot);
DMB_EXPORT BOOL DMB_isOpened(int slot);
DMB_EXPORT BOOL DMB_isExistDevice(int slot);
DMB_EXPORT BOOL DMB_SetChannel(int frequencyKHz, int slot);
DMB_EXPORT int DMB_StartStreaming(int slot);
DMB_EXPORT int DMB_StopStreaming(int slot);
DMB_EXPORT BOOL DMB_ReadBuffer(const ReadBufferRequest* request, ReadBufferResult* result, DWORD* bytesReturned,
                              int slot);
DMB_EXPORT int DMB_GetChipsType(int slot);
DMB_EXPORT int DMB_GetFirmwareversion(unsigned char* info, int slot);
DMB_EXPORT int DMB_GetSync(int slot);
DMB_EXPORT BOOL DMB_RegistDeviceNotification(HWND recipient, int slot);
DMB_EXPORT BOOL DMB_UnregistDeviceNotification(int slot);
DMB_EXPORT int DMB_SearchChannel(HWND notify, int* reserved, int slot);
DMB_EXPORT int DMB_StopSearchChannel(int slot);
DMB_EXPORT HANDLE DMB_CheckSensitivity(HWND notify, int paused, int slot);
DMB_EXPORT int DMB_OpenRingEvent(int slot);
}
