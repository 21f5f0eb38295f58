/*
 * Owns and reads the CLIPBOARD selection through a private X connection served by one detached
 * thread. Public methods pack their work into a closure, which Call queues; an eventfd wakes the
 * thread, which runs it while the caller waits. Between calls the thread answers other programs'
 * requests from the content stored by Offer. Reading sends a conversion request and handles events
 * until the reply arrives, so requests are still answered meanwhile. If the connection is lost, a
 * global flag releases waiting callers.
 */
#include "display/x11_clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "base/unicode.h"
#include "display/display_backend.h"
#include "display/x11_errors.h"

namespace pelko::display {

namespace {

// How long another program may take to hand its selection over.
constexpr auto kReadTimeout = std::chrono::milliseconds(2000);
// The largest selection taken from another program.
constexpr size_t kMaxForeignBytes = 256u * 1024 * 1024;

// The end of each call, and the loss of the connection, which stops the
// clipboard thread for good: a call waits for either.
std::mutex g_callsMutex;
std::condition_variable g_callsChanged;
bool g_connectionLost = false;

}  // namespace

// Once Open has started the thread, these members are touched only on it, directly or inside work
// given to Call, so they have no lock of their own.
struct X11Clipboard::Connection {
  Display* display = nullptr;
  Window window = 0;
  Atom clipboard = 0, targets = 0, utf8 = 0, string = 0, text = 0, textPlain = 0, png = 0, bmp = 0, incr = 0,
       property = 0;
  bool owns = false;
  std::string utf8Text;
  std::vector<uint8_t> pngBytes, bmpBytes;
  bool hasText = false, hasImage = false;

  ~Connection() {
    if (display) XCloseDisplay(display);
  }
  Atom Intern(const char* name) { return XInternAtom(display, name, False); }
  // The request limit is counted in 4-byte units, and the extended one is 0 when the server lacks
  // big requests. The 1024 bytes taken off leave room for the request's header: 65535 units give
  // 262140 - 1024 = 261116 bytes.
  size_t MaxPropertyBytes() const {
    long units = XExtendedMaxRequestSize(display);
    if (units == 0) units = XMaxRequestSize(display);
    return static_cast<size_t>(units) * 4 - 1024;
  }
  std::vector<Atom> Offered() const {
    std::vector<Atom> offered{targets};
    if (hasText) offered.insert(offered.end(), {utf8, string, text, textPlain});
    if (hasImage) offered.insert(offered.end(), {png, bmp});
    return offered;
  }

  // Writes the data into a property on the requestor's window, then sends SelectionNotify naming
  // that property. A refusal is sent too, with property None, so that the requestor need not wait
  // for its timeout.
  void Answer(const XSelectionRequestEvent& request) {
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    // Older clients may name no property; by convention the target's atom then serves as the
    // property.
    reply.property = request.property != None ? request.property : request.target;
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    if (request.target == targets) {
      const std::vector<Atom> offered = Offered();
      XChangeProperty(display, request.requestor, reply.property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(offered.data()), static_cast<int>(offered.size()));
    } else if (hasText && (request.target == utf8 || request.target == string || request.target == text ||
                           request.target == textPlain)) {
      bytes = reinterpret_cast<const uint8_t*>(utf8Text.data());
      size = utf8Text.size();
    } else if (hasImage && request.target == png) {
      bytes = pngBytes.data();
      size = pngBytes.size();
    } else if (hasImage && request.target == bmp) {
      bytes = bmpBytes.data();
      size = bmpBytes.size();
    } else {
      reply.property = None;
    }
    // The second test catches an empty picture, whose vector may give a null pointer: it is still
    // answered, with a property of zero length. TARGETS was already written above.
    if (bytes != nullptr || (reply.property != None && request.target != targets)) {
      if (size > MaxPropertyBytes()) {
        reply.property = None;  // too large for one property; pictures of a screen are far smaller
      } else {
        // TEXT leaves the encoding to the owner, so the reply must name the real one.
        const Atom type = request.target == text ? utf8 : request.target;
        XChangeProperty(display, request.requestor, reply.property, type, 8, PropModeReplace, bytes,
                        static_cast<int>(size));
      }
    }
    XEvent event{};
    event.xselection = reply;
    XSendEvent(display, request.requestor, False, NoEventMask, &event);
    XFlush(display);
  }

  void Handle(XEvent& event) {
    if (event.type == SelectionRequest && event.xselectionrequest.selection == clipboard) {
      Answer(event.xselectionrequest);
    } else if (event.type == SelectionClear && event.xselectionclear.selection == clipboard) {
      // Another client has taken the selection; the stored content stays but is no longer
      // announced as ours.
      owns = false;
    }
  }

  // Waits for the next event on the connection until the deadline.
  bool NextEvent(XEvent& event, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
      // Xlib may already have read events into its own queue, where poll cannot see them, so the
      // queue is checked before each sleep. XPending also flushes waiting requests.
      if (XPending(display)) {
        XNextEvent(display, &event);
        return true;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0) return false;
      pollfd fd{ConnectionNumber(display), POLLIN, 0};
      poll(&fd, 1, static_cast<int>(left));
    }
  }

  // Reads and deletes our property; appends its bytes. False when it is not there.
  bool TakeProperty(std::vector<uint8_t>& out, Atom& type) {
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length is given in 4-byte units, hence the division. The server deletes the property
    // only when this read reaches its end, and during a transfer in pieces that deletion is what
    // asks for the next one.
    if (XGetWindowProperty(display, window, property, 0, static_cast<long>(kMaxForeignBytes / 4), True,
                           AnyPropertyType, &type, &format, &count, &after, &data) != Success)
      return false;
    if (data == nullptr) return type != None;
    const size_t unit = format == 32 ? sizeof(long) : static_cast<size_t>(format / 8);
    if (format == 32) {
      // Xlib hands 32-bit items as longs.
      const long* items = reinterpret_cast<const long*>(data);
      for (unsigned long i = 0; i < count && out.size() + 4 <= kMaxForeignBytes; ++i) {
        // A long may have 8 bytes, so only the low 32 bits are kept, lowest byte first: 0x0102
        // becomes 02 01 00 00. Targets puts the atoms together in the same order.
        const uint32_t v = static_cast<uint32_t>(items[i]);
        out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
      }
    } else if (unit != 0 && count <= (kMaxForeignBytes - out.size()) / unit) {
      out.insert(out.end(), data, data + count * unit);
    }
    XFree(data);
    return true;
  }

  // Must run on the clipboard thread. When this program owns the selection itself, its own
  // SelectionRequest arrives in the loop below and Handle answers it, so reading back needs no
  // special case.
  std::optional<std::vector<uint8_t>> Convert(Atom target) {
    // Removes anything left by an earlier conversion, so it cannot be taken for this answer.
    XDeleteProperty(display, window, property);
    XConvertSelection(display, clipboard, target, property, window, CurrentTime);
    XFlush(display);
    const auto deadline = std::chrono::steady_clock::now() + kReadTimeout;
    XEvent event;
    for (;;) {
      if (!NextEvent(event, deadline)) return std::nullopt;
      if (event.type == SelectionNotify && event.xselection.requestor == window) break;
      Handle(event);
    }
    if (event.xselection.property == None) return std::nullopt;
    std::vector<uint8_t> bytes;
    Atom type = None;
    if (!TakeProperty(bytes, type)) return std::nullopt;
    // Type INCR means the property held only an announcement, not data. TakeProperty has deleted
    // it, which tells the owner to begin.
    if (type != incr) return bytes;
    // Large data come in pieces: each deletion of the property asks for the next.
    bytes.clear();
    for (;;) {
      // The deadline starts anew with every event, so a long transfer may exceed 2000 ms in total
      // as long as events keep coming.
      if (!NextEvent(event, std::chrono::steady_clock::now() + kReadTimeout)) return std::nullopt;
      if (event.type != PropertyNotify || event.xproperty.atom != property || event.xproperty.state != PropertyNewValue) {
        Handle(event);
        continue;
      }
      const size_t before = bytes.size();
      if (!TakeProperty(bytes, type)) return std::nullopt;
      // A piece of zero length marks the end of the transfer.
      if (bytes.size() == before) return bytes;
      if (bytes.size() >= kMaxForeignBytes) return std::nullopt;
    }
  }
};

X11Clipboard* X11Clipboard::Get() {
  // The initializer runs once even with several threads calling, and a null result is kept as
  // well: a failed opening is not tried again.
  static X11Clipboard* clipboard = [] {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == 0 || !PelkoDisplayIsInteractive()) return static_cast<X11Clipboard*>(nullptr);
    auto* made = new X11Clipboard;  // lives as long as the process
    if (!made->Open()) {
      delete made;
      return static_cast<X11Clipboard*>(nullptr);
    }
    return made;
  }();
  return clipboard;
}

bool X11Clipboard::Open() {
  m_x = std::make_unique<Connection>();
  Connection& x = *m_x;
  x.display = XOpenDisplay(nullptr);
  if (x.display == nullptr) return false;
  X11WhenConnectionLost(x.display, [] {
    {
      // The flag is set under the mutex that Call waits with, so a caller between its test and its
      // sleep cannot miss the notification.
      std::lock_guard<std::mutex> hold(g_callsMutex);
      g_connectionLost = true;
    }
    g_callsChanged.notify_all();
  });
  x.window = XCreateSimpleWindow(x.display, DefaultRootWindow(x.display), 0, 0, 1, 1, 0, 0, 0);
  // Without this mask no PropertyNotify would arrive, and Convert could not see the pieces of a
  // large transfer.
  XSelectInput(x.display, x.window, PropertyChangeMask);
  x.clipboard = x.Intern("CLIPBOARD");
  x.targets = x.Intern("TARGETS");
  x.utf8 = x.Intern("UTF8_STRING");
  x.string = XA_STRING;
  x.text = x.Intern("TEXT");
  x.textPlain = x.Intern("text/plain;charset=utf-8");
  x.png = x.Intern("image/png");
  x.bmp = x.Intern("image/bmp");
  x.incr = x.Intern("INCR");
  x.property = x.Intern("PELKO_SELECTION");
  m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (m_wake < 0) return false;
  // Started last, since Run uses the connection, the atoms and the eventfd without further checks.
  m_thread = std::thread([this] { Run(); });
  m_thread.detach();
  return true;
}

void X11Clipboard::Run() {
  Connection& x = *m_x;
  for (;;) {
    // Emptied before each poll: work run below may have made Xlib queue events that no longer show
    // on the socket.
    while (XPending(x.display)) {
      XEvent event;
      XNextEvent(x.display, &event);
      x.Handle(event);
    }
    pollfd fds[2] = {{ConnectionNumber(x.display), POLLIN, 0}, {m_wake, POLLIN, 0}};
    poll(fds, 2, -1);
    if (fds[1].revents & POLLIN) {
      uint64_t count = 0;
      // Reading resets the counter. Several writes may merge into one wake-up, so the loop below
      // runs calls until the queue is empty.
      [[maybe_unused]] ssize_t got = read(m_wake, &count, sizeof count);
      for (;;) {
        std::function<void()> work;
        {
          std::lock_guard<std::mutex> hold(m_mutex);
          if (m_calls.empty()) break;
          work = std::move(m_calls.front());
          m_calls.pop_front();
        }
        // Run without m_mutex, so other threads can queue calls meanwhile.
        work();
      }
    }
  }
}

// Must not be called from the clipboard thread, which would then wait for itself. The done flag is
// shared because the queued closure can outlive this call when the connection is lost.
void X11Clipboard::Call(std::function<void()> work) {
  auto done = std::make_shared<bool>(false);
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_calls.push_back([work, done] {
      work();
      {
        std::lock_guard<std::mutex> hold(g_callsMutex);
        *done = true;
      }
      g_callsChanged.notify_all();
    });
  }
  const uint64_t one = 1;
  // Written after the push, so the woken thread finds the call in the queue.
  [[maybe_unused]] ssize_t put = write(m_wake, &one, sizeof one);
  // Once the connection is lost the work never ends, nor touches the caller's things again.
  std::unique_lock<std::mutex> hold(g_callsMutex);
  g_callsChanged.wait(hold, [&] { return *done || g_connectionLost; });
}

void X11Clipboard::Offer(std::optional<std::u16string> text, std::optional<ClipboardImage> image) {
  // Encoded here, not on the clipboard thread, which must keep answering.
  std::string utf8 = text ? PelkoUtf16ToUtf8(*text) : std::string();
  std::vector<uint8_t> png = image ? PngOf(*image) : std::vector<uint8_t>();
  std::vector<uint8_t> bmp = image ? BmpFileOf(*image) : std::vector<uint8_t>();
  Call([&] {
    Connection& x = *m_x;
    x.hasText = text.has_value();
    x.hasImage = image.has_value();
    x.utf8Text = std::move(utf8);
    x.pngBytes = std::move(png);
    x.bmpBytes = std::move(bmp);
    XSetSelectionOwner(x.display, x.clipboard, x.window, CurrentTime);
    // Setting the owner returns no result, so the server is asked who owns the selection now.
    x.owns = XGetSelectionOwner(x.display, x.clipboard) == x.window;
    XFlush(x.display);
  });
}

bool X11Clipboard::Owns() {
  bool owns = false;
  Call([&] { owns = m_x->owns; });
  return owns;
}

std::vector<std::string> X11Clipboard::Targets() {
  std::vector<std::string> names;
  Call([&] {
    Connection& x = *m_x;
    // Without an owner there is nothing to convert, and the list stays empty.
    if (XGetSelectionOwner(x.display, x.clipboard) == None) return;
    std::optional<std::vector<uint8_t>> bytes = x.Convert(x.targets);
    if (!bytes) return;
    // Only the targets the layer reads are named: asking the server for the
    // name of an atom another program made up would end in an X error.
    const std::pair<Atom, const char*> known[] = {{x.utf8, "UTF8_STRING"}, {x.string, "STRING"},
                                                  {x.textPlain, "text/plain;charset=utf-8"},
                                                  {x.png, "image/png"}, {x.bmp, "image/bmp"}};
    // Each atom takes four bytes, lowest first; an incomplete group at the end is ignored.
    for (size_t i = 0; i + 4 <= bytes->size(); i += 4) {
      const Atom atom = (*bytes)[i] | (*bytes)[i + 1] << 8 | (*bytes)[i + 2] << 16 | (Atom)(*bytes)[i + 3] << 24;
      for (const auto& [id, name] : known)
        if (atom == id) names.emplace_back(name);
    }
  });
  return names;
}

std::optional<std::vector<uint8_t>> X11Clipboard::Read(const std::string& target) {
  std::optional<std::vector<uint8_t>> bytes;
  Call([&] {
    Connection& x = *m_x;
    if (XGetSelectionOwner(x.display, x.clipboard) == None) return;
    bytes = x.Convert(x.Intern(target.c_str()));
  });
  return bytes;
}

}  // namespace pelko::display
