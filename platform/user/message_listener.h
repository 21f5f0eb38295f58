// Serves this process's message socket: one thread, one poll loop over the
// listening socket and every connection, so that no peer and no resource
// limit can stop it or end the process. Connections, their time and the bytes
// they may hold are bounded; what does not fit is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class PelkoMessageListener {
 public:
  // Serves `listenFd` (bound, listening, non-blocking) for the rest of the
  // process; false, with nothing started, when its thread cannot be made.
  static bool Start(int listenFd);

  ~PelkoMessageListener();
  PelkoMessageListener(const PelkoMessageListener&) = delete;
  PelkoMessageListener& operator=(const PelkoMessageListener&) = delete;

 private:
  struct Connection;
  struct Answer;

  PelkoMessageListener(int listenFd, int wakeFd);
  [[noreturn]] void Run();
  void Round();
  void AcceptWaiting(uint64_t now);
  bool EvictOldestReading();
  void Serve(Connection& c, short revents);
  void ReadRequest(Connection& c);
  static size_t NextCopyDataCapacity(const Connection& c);
  bool CopyDataGrowthFits(const Connection& c) const;
  bool GrowCopyData(Connection& c);
  void Dispatch(Connection& c);
  void Reply(Connection& c, bool delivered, int64_t result, uint32_t error, size_t alreadyWritten = 0);
  void WriteReply(Connection& c);
  void CollectAnswers();
  void Close(Connection& c);
  short EventsFor(const Connection& c) const;
  int PollTimeout(uint64_t now) const;
  size_t LiveConnections() const;

  int m_listenFd;
  int m_wakeFd;  // written by window threads when an answer is ready
  std::vector<std::unique_ptr<Connection>> m_connections;
  size_t m_bytesInFlight = 0;  // WM_COPYDATA buffers of requests still being read
  uint64_t m_acceptPausedUntil = 0;
};
