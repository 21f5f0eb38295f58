/*
 * Talks to a child program over two pipes: Send writes a line to its standard input, and Answer
 * blocks for the next line of its standard output.
 */
#include "path_sender_process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/unicode.h"

extern char** environ;

PathSender::PathSender(const char* program) {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  // Holding this end itself, the child would never see its input end.
  posix_spawn_file_actions_addclose(&actions, in[1]);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  char* argv[] = {const_cast<char*>(program), nullptr};
  if (posix_spawn(&m_pid, program, &actions, nullptr, argv, environ) != 0) m_pid = 0;
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  // With this copy closed, a child's exit or failed start ends the stream, so Answer returns "no
  // answer".
  close(out[1]);
  m_input = fdopen(in[1], "w");
  m_output = fdopen(out[0], "r");
}

PathSender::~PathSender() {
  if (m_input != nullptr) fclose(m_input);
  if (m_output != nullptr) fclose(m_output);
  int status = 0;
  // Waits only after the closes, since a child reading to end of file exits on them.
  if (m_pid > 0) waitpid(m_pid, &status, 0);
}

void PathSender::Send(int delayMs, const std::u16string& path) {
  fprintf(m_input, "%d %s\n", delayMs, PelkoUtf16ToUtf8(path).c_str());
  // Without the flush the line could stay buffered while Answer waits.
  fflush(m_input);
}

std::string PathSender::Answer() {
  char line[256] = {};
  if (fgets(line, sizeof line, m_output) == nullptr) return "no answer";
  std::string answer(line);
  while (!answer.empty() && answer.back() == '\n') answer.pop_back();
  return answer;
}
