// The CLIPBOARD selection of an X11 desktop, owned by the layer itself on a
// connection and thread of its own: it offers text as UTF8_STRING and
// pictures as image/png and image/bmp, and reads both from other programs.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "display/clipboard_images.h"

namespace pelko::display {

class X11Clipboard {
 public:
  // Null unless the real display is an X11 one.
  static X11Clipboard* Get();

  // Takes the selection with this content.
  void Offer(std::optional<std::u16string> text, std::optional<ClipboardImage> image);
  // Whether the selection is still ours (another program may take it).
  bool Owns();
  // Which of the targets the layer reads the selection's owner offers (atom
  // names); empty when nobody owns it.
  std::vector<std::string> Targets();
  // The selection converted to a target; none when the owner refuses or is slow.
  std::optional<std::vector<uint8_t>> Read(const std::string& target);

 private:
  struct Connection;
  X11Clipboard() = default;
  bool Open();
  void Run();
  // Runs on the clipboard thread and waits for it.
  void Call(std::function<void()> work);

  std::unique_ptr<Connection> m_x;
  std::thread m_thread;
  std::mutex m_mutex;
  std::deque<std::function<void()>> m_calls;
  int m_wake = -1;
};

}  // namespace pelko::display
