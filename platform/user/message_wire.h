// What a process writes on another's message socket: one request, then for
// both kinds one reply. WM_COPYDATA's bytes follow the request.
#pragma once

#include <cstdint>

constexpr uint32_t kPelkoMessageMagic = 0x534D4B50;  // "PKMS"
// The largest WM_COPYDATA that crosses.
constexpr uint32_t kPelkoMaxCopyData = 16u << 20;

enum class PelkoMessageKind : uint32_t { Post = 1, Send = 2 };

struct PelkoMessageRequest {
  uint32_t magic;
  uint32_t kind;
  uint64_t hwnd;
  uint32_t message;
  uint32_t timeout;  // a send's time-out, on the layer's clock
  uint64_t wParam;
  int64_t lParam;
  uint64_t copyDataTag;
  uint32_t copyDataBytes;
  uint32_t flags;  // kPelkoGrantsForeground
};

// The sender lets the receiving process take the desktop's foreground while
// it handles the message.
constexpr uint32_t kPelkoGrantsForeground = 1;

struct PelkoMessageReply {
  uint32_t magic;
  uint32_t delivered;
  int64_t result;
  uint32_t error;
  uint32_t reserved;
};
