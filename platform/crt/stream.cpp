#include "crt/stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "kernel/kernel.h"

namespace {

constexpr char kCR = '\r';
constexpr char kLF = '\n';
constexpr int kCtrlZ = 0x1A;
constexpr size_t kReadAhead = 4096;

struct StreamState {
  FILE* stream = nullptr;  // the FILE* glibc made for this state
  int fd = -1;
  PelkoStreamMode mode = PelkoStreamMode::Binary;
  bool append = false;
  HANDLE ownedHandle = nullptr;  // closed with the stream
  off64_t pos = 0;  // file offset of the next byte read or written
  // Raw bytes read ahead: the file's bytes [aheadStart, aheadStart + ahead.size()).
  std::vector<char> ahead;
  off64_t aheadStart = 0;
  // A translated byte owed to the reader (half of a UTF-16 unit asked for byte by byte).
  int owedByte = -1;
  // Half of a UTF-16 unit written byte by byte, waiting for its other half.
  int heldByte = -1;
};

std::mutex g_tableLock;
std::unordered_map<FILE*, PelkoStreamMode> g_modes;

// The raw byte at offset, or -1 past the end of the file (or on an error).
int RawByte(StreamState& s, off64_t offset) {
  if (offset < s.aheadStart || offset >= s.aheadStart + (off64_t)s.ahead.size()) {
    s.ahead.resize(kReadAhead);
    ssize_t n = pread64(s.fd, s.ahead.data(), kReadAhead, offset);
    s.ahead.resize(n > 0 ? (size_t)n : 0);
    s.aheadStart = offset;
    if (n <= 0) return -1;
  }
  return (unsigned char)s.ahead[(size_t)(offset - s.aheadStart)];
}

ssize_t ReadBinary(StreamState& s, char* out, size_t size) {
  if (size >= kReadAhead) {
    ssize_t n = pread64(s.fd, out, size, s.pos);
    if (n > 0) s.pos += n;
    return n;
  }
  size_t done = 0;
  for (; done < size; ++done) {
    int b = RawByte(s, s.pos);
    if (b < 0) break;
    out[done] = (char)b;
    ++s.pos;
  }
  return (ssize_t)done;
}

ssize_t ReadText(StreamState& s, char* out, size_t size) {
  size_t done = 0;
  while (done < size) {
    int b = RawByte(s, s.pos);
    if (b < 0 || b == kCtrlZ) break;
    if (b == kCR && RawByte(s, s.pos + 1) == kLF) {
      out[done++] = kLF;
      s.pos += 2;
    } else {
      out[done++] = (char)b;
      ++s.pos;
    }
  }
  return (ssize_t)done;
}

// One UTF-16 unit at pos, or -1 when no whole unit is left.
int RawUnit(StreamState& s, off64_t offset) {
  int lo = RawByte(s, offset);
  int hi = lo < 0 ? -1 : RawByte(s, offset + 1);
  return hi < 0 ? -1 : lo | (hi << 8);
}

ssize_t ReadUtf16Text(StreamState& s, char* out, size_t size) {
  size_t done = 0;
  if (s.owedByte >= 0 && size > 0) {
    out[done++] = (char)s.owedByte;
    s.owedByte = -1;
  }
  while (done < size) {
    int unit = RawUnit(s, s.pos);
    if (unit < 0) break;
    if (unit == kCR && RawUnit(s, s.pos + 2) == kLF) {
      unit = kLF;
      s.pos += 4;
    } else {
      s.pos += 2;
    }
    out[done++] = (char)(unit & 0xFF);
    if (done < size) {
      out[done++] = (char)(unit >> 8);
    } else {
      s.owedByte = unit >> 8;
    }
  }
  return (ssize_t)done;
}

ssize_t CookieRead(void* cookie, char* out, size_t size) {
  StreamState& s = *static_cast<StreamState*>(cookie);
  switch (s.mode) {
    case PelkoStreamMode::Binary: return ReadBinary(s, out, size);
    case PelkoStreamMode::Text: return ReadText(s, out, size);
    case PelkoStreamMode::Utf16Text: return ReadUtf16Text(s, out, size);
  }
  return -1;
}

bool WriteRaw(StreamState& s, const char* data, size_t size) {
  s.ahead.clear();
  s.owedByte = -1;
  while (size > 0) {
    ssize_t n = s.append ? write(s.fd, data, size) : pwrite64(s.fd, data, size, s.pos);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (s.append) {
      s.pos = lseek64(s.fd, 0, SEEK_CUR);
    } else {
      s.pos += n;
    }
    data += n;
    size -= (size_t)n;
  }
  return true;
}

ssize_t CookieWrite(void* cookie, const char* data, size_t size) {
  StreamState& s = *static_cast<StreamState*>(cookie);
  std::string out;
  switch (s.mode) {
    case PelkoStreamMode::Binary:
      return WriteRaw(s, data, size) ? (ssize_t)size : -1;
    case PelkoStreamMode::Text:
      out.reserve(size + size / 8);
      for (size_t i = 0; i < size; ++i) {
        if (data[i] == kLF) out.push_back(kCR);
        out.push_back(data[i]);
      }
      break;
    case PelkoStreamMode::Utf16Text: {
      std::string bytes;
      if (s.heldByte >= 0) bytes.push_back((char)s.heldByte);
      bytes.append(data, size);
      s.heldByte = bytes.size() % 2 != 0 ? (unsigned char)bytes.back() : -1;
      for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        if (bytes[i] == kLF && bytes[i + 1] == 0) out.append("\r\0", 2);
        out.append(bytes, i, 2);
      }
      break;
    }
  }
  return WriteRaw(s, out.data(), out.size()) ? (ssize_t)size : -1;
}

int CookieSeek(void* cookie, off64_t* offset, int whence) {
  StreamState& s = *static_cast<StreamState*>(cookie);
  off64_t base = 0;
  if (whence == SEEK_CUR) {
    base = s.pos;
  } else if (whence == SEEK_END) {
    struct stat64 st;
    if (fstat64(s.fd, &st) != 0) return -1;
    base = st.st_size;
  } else if (whence != SEEK_SET) {
    errno = EINVAL;
    return -1;
  }
  off64_t target = base + *offset;
  if (target < 0) {
    errno = EINVAL;
    return -1;
  }
  if (!(whence == SEEK_CUR && *offset == 0)) {
    s.owedByte = -1;  // ftell asks with SEEK_CUR 0 and must not lose a byte
    s.heldByte = -1;
  }
  s.pos = target;
  *offset = target;
  return 0;
}

int CookieClose(void* cookie) {
  StreamState* s = static_cast<StreamState*>(cookie);
  if (s->stream != nullptr) {
    // Before glibc frees the FILE*, so a new stream at the same address never sees this entry.
    std::lock_guard<std::mutex> lock(g_tableLock);
    g_modes.erase(s->stream);
  }
  int result = close(s->fd);
  if (s->ownedHandle != nullptr) CloseHandle(s->ownedHandle);
  delete s;
  return result;
}

const char* GlibcMode(int openFlags) {
  switch (openFlags & O_ACCMODE) {
    case O_RDONLY: return "r";
    case O_WRONLY: return (openFlags & O_APPEND) ? "a" : "w";
    default: return (openFlags & O_APPEND) ? "a+" : "r+";
  }
}

// ccs=UNICODE: a new or empty file gets the byte-order mark when it is written;
// an existing mark is stepped over.
void PlaceAfterByteOrderMark(StreamState& s, int openFlags) {
  if (RawByte(s, 0) == 0xFF && RawByte(s, 1) == 0xFE) {
    if (!s.append) s.pos = 2;
    return;
  }
  if (RawByte(s, 0) < 0 && (openFlags & O_ACCMODE) != O_RDONLY) {
    static const char kBom[2] = {'\xFF', '\xFE'};
    WriteRaw(s, kBom, 2);
  }
}

FILE* MakeStream(StreamState* s, int openFlags) {
  if (s->mode == PelkoStreamMode::Utf16Text) PlaceAfterByteOrderMark(*s, openFlags);

  cookie_io_functions_t functions{CookieRead, CookieWrite, CookieSeek, CookieClose};
  FILE* stream = fopencookie(s, GlibcMode(openFlags), functions);
  if (stream == nullptr) {
    int err = errno;
    CookieClose(s);
    errno = err;
    return nullptr;
  }
  // The state above keeps its own read-ahead; a glibc buffer on top would make
  // ftell report translated rather than file positions.
  setvbuf(stream, nullptr, _IONBF, 0);
  std::lock_guard<std::mutex> lock(g_tableLock);
  s->stream = stream;
  g_modes[stream] = s->mode;
  return stream;
}

}  // namespace

FILE* PelkoOpenStreamOnHandle(HANDLE file, int accessFlags, PelkoStreamMode mode, bool ownsHandle) {
  int fd = PelkoFileDescriptor(file);
  int copy = fd < 0 ? -1 : fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0 || ((accessFlags & O_APPEND) && fcntl(copy, F_SETFL, O_APPEND) != 0)) {
    int err = fd < 0 ? EBADF : errno;
    if (copy >= 0) close(copy);
    if (ownsHandle) CloseHandle(file);
    errno = err;
    return nullptr;
  }
  auto* s = new StreamState;
  s->fd = copy;
  s->mode = mode;
  s->append = (accessFlags & O_APPEND) != 0;
  s->ownedHandle = ownsHandle ? file : nullptr;
  return MakeStream(s, accessFlags);
}

PelkoStreamMode PelkoStreamModeOf(FILE* stream) {
  std::lock_guard<std::mutex> lock(g_tableLock);
  auto it = g_modes.find(stream);
  return it == g_modes.end() ? PelkoStreamMode::Text : it->second;
}
