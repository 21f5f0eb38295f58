/*
 * Compares the user id the kernel recorded for the socket's peer with this process's real user id.
 */
#include "user/peercheck.h"

#include <sys/socket.h>
#include <unistd.h>

bool PelkoSocketPeerIsSameUser(int socketFd) {
  struct ucred peer {};
  socklen_t length = sizeof peer;
  if (getsockopt(socketFd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || length != sizeof peer) return false;
  return peer.uid == getuid();
}
