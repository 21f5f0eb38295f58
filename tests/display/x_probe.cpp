/*
 * Acts on an X server as another client would, so that a test can look at and disturb a program's
 * windows from outside the program. The free functions that need the server open a connection of
 * their own by display name and close it before they return, so they share no state, and a
 * connection that cannot be opened gives a fallback result rather than a crash. The classes
 * instead keep their connection in m_display for as long as the object lives, because the server
 * ties a grab, a frame or a window to the connection that made it. Windows are found by id, by
 * title, by screen point or through the lists a window manager publishes on the root.
 */
#include "x_probe.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/scrnsaver.h>

#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "xvfb_session.h"

// SaverState hands out the extension's own state number, so a comparison with SaverOn holds only
// while the two constants are equal.
static_assert(SaverOn == ScreenSaverOn);

// Takes the first id xdotool prints: strtoul stops at the line break after it, so further matches
// are ignored. The tool treats the title as a pattern, so a title that is part of another window's
// title can match that one too. The search is given no display name, so the id is only meaningful
// if the tool looks at the same display as displayName.
bool AskToClose(const std::string& displayName, const char* title) {
  const ToolResult found = RunTool({"xdotool", "search", "--name", title});
  if (found.exitCode != 0) return false;
  return AskToCloseWindow(displayName, std::strtoul(found.out.c_str(), nullptr, 10));
}

// Sends the program the WM_DELETE_WINDOW message a window manager would send, straight to the
// window and with no manager involved. True means the message was sent, not that the window
// closed: the program decides what to do with it.
bool AskToCloseWindow(const std::string& displayName, unsigned long window) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (display == nullptr) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window,
  // whatever events that client has selected.
  XSendEvent(display, window, False, NoEventMask, &event);
  XCloseDisplay(display);
  return true;
}

// Returns -1 when there is no connection or the server cannot answer the query. That lies outside
// the extension's states, whose lowest is 0 for a saver that is off, so a failure is not mistaken
// for "off".
int SaverState(const std::string& displayName) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (display == nullptr) return -1;
  XScreenSaverInfo* info = XScreenSaverAllocInfo();
  int state = -1;
  if (XScreenSaverQueryInfo(display, DefaultRootWindow(display), info)) state = info->state;
  XFree(info);
  XCloseDisplay(display);
  return state;
}

namespace {

// The limit is for one WaitFor. A drop waits once for XdndStatus and once for XdndFinished, so it
// can take about 6000 ms in all.
constexpr int kDropStepTimeoutMs = 3000;

// Waits for an event `wanted` accepts, answering the selection requests of
// the drop target on the way.
bool WaitFor(Display* display, const std::function<bool(const XEvent&)>& wanted,
             const std::function<void(const XSelectionRequestEvent&)>& serve) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDropStepTimeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    // The queue is emptied before the poll below, since events Xlib has already read from the
    // socket would not wake it. XPending also flushes requests that are still waiting to go out.
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      // Requests for the data are served before the event is tested, because a target may want to
      // read the data before it answers; left unserved, it and this loop would wait for each other
      // until the time is up.
      if (event.type == SelectionRequest) serve(event.xselectionrequest);
      if (wanted(event)) return true;
    }
    pollfd wait{ConnectionNumber(display), POLLIN, 0};
    // The wait is cut into 20 ms pieces so that the deadline is looked at again even when the
    // server sends nothing.
    poll(&wait, 1, 20);
  }
  return false;
}

// Sends one XDND message from the source to the target. The first long is the source window in
// each of them, and what l1 to l4 hold depends on the message type.
void SendDnd(Display* display, Window target, Atom type, long l1, long l2, long l3, long l4, Window source) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = target;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(source);
  event.xclient.data.l[1] = l1;
  event.xclient.data.l[2] = l2;
  event.xclient.data.l[3] = l3;
  event.xclient.data.l[4] = l4;
  XSendEvent(display, target, False, NoEventMask, &event);
  XFlush(display);
}

// The window under the point that says it takes drops, from the top-level
// down as a drag source looks for it (a window manager's frame holds the
// program's window); 0 when none does.
Window DropTargetAt(Display* display, int x, int y) {
  const Window root = DefaultRootWindow(display);
  const Atom aware = XInternAtom(display, "XdndAware", False);
  // Each round asks for the mapped child of `above` that holds the point and goes one level down.
  // The root itself is not tested, and the outermost window that carries XdndAware wins over those
  // inside it.
  for (Window above = root, child = 0;; above = child) {
    int unused = 0;
    if (!XTranslateCoordinates(display, root, above, x, y, &unused, &unused, &child) || child == None) return 0;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* version = nullptr;
    // Only the presence of one item counts; the version number in it is not compared with the
    // version 5 the messages announce.
    const bool says = XGetWindowProperty(display, child, aware, 0, 1, False, AnyPropertyType, &type, &format, &items,
                                         &after, &version) == Success &&
                      items == 1;
    if (version) XFree(version);
    if (says) return child;
  }
}

}  // namespace

// A refusal and a point with no target both give false; OfferUriList tells them apart.
bool DropUriList(const std::string& displayName, int x, int y, const std::string& uriList) {
  return OfferUriList(displayName, x, y, uriList) == DropAnswer::Taken;
}

// Plays the source's side of a whole XDND drag: own the selection, enter, position, wait for the
// status, drop, wait for the finish. NoTarget also stands for a connection that could not be
// opened, and Refused also for a target that did not answer in time.
DropAnswer OfferUriList(const std::string& displayName, int x, int y, const std::string& uriList) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (display == nullptr) return DropAnswer::NoTarget;
  const Window root = DefaultRootWindow(display);
  auto atom = [display](const char* name) { return XInternAtom(display, name, False); };
  const Atom selection = atom("XdndSelection"), uriType = atom("text/uri-list");
  const Atom copy = atom("XdndActionCopy"), status = atom("XdndStatus"), finished = atom("XdndFinished");

  const Window target = DropTargetAt(display, x, y);
  DropAnswer answer = DropAnswer::NoTarget;
  if (target != 0) {
    // The source is never mapped. It is there to own the selection and to be the address the
    // target's answers come back to.
    const Window source = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    // The selection is owned before the first message goes out, since the target may ask for the
    // data as soon as it hears of the drag.
    XSetSelectionOwner(display, selection, source, CurrentTime);
    auto serve = [&](const XSelectionRequestEvent& request) {
      XEvent reply{};
      reply.xselection.type = SelectionNotify;
      reply.xselection.requestor = request.requestor;
      reply.xselection.selection = request.selection;
      reply.xselection.target = request.target;
      reply.xselection.time = request.time;
      // A property of None tells the requestor that the conversion was refused. It stays so for
      // each type but text/uri-list.
      reply.xselection.property = None;
      if (request.target == uriType) {
        // The data has to be on the requestor's window before the notify is sent, because the
        // notify is its sign to read the property. The length is the string's size, so no
        // terminating zero goes with it.
        XChangeProperty(display, request.requestor, request.property, uriType, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(uriList.data()), static_cast<int>(uriList.size()));
        reply.xselection.property = request.property;
      }
      XSendEvent(display, request.requestor, False, NoEventMask, &reply);
      XFlush(display);
    };
    // Builds a test for WaitFor that accepts a message of the given type only if its first long
    // names the target, so another window's answer does not count.
    auto fromTarget = [&](Atom message) {
      return [&, message](const XEvent& event) {
        return event.type == ClientMessage && event.xclient.message_type == message &&
               static_cast<Window>(event.xclient.data.l[0]) == target;
      };
    };
    // The answers' first long: whether the target accepts (XdndStatus) or
    // took the drop (XdndFinished).
    bool accepted = false;
    // Adds to fromTarget the reading of bit 0 of the second long into `accepted`. Both waits write
    // the same variable, so it has to be read right after the wait it belongs to, as the
    // conditions below do.
    auto answered = [&](Atom message) {
      return [&, message](const XEvent& event) {
        if (!fromTarget(message)(event)) return false;
        accepted = (event.xclient.data.l[1] & 1) != 0;
        return true;
      };
    };
    // 5L << 24 puts protocol version 5 in the top byte (0x05000000). Bit 0 is clear, which says
    // the types are in this message itself: text/uri-list and two empty places.
    SendDnd(display, target, atom("XdndEnter"), 5L << 24, static_cast<long>(uriType), 0, 0, source);
    // The point is packed as root coordinates, x in the high 16 bits and y in the low ones: (200,
    // 150) becomes 200 * 65536 + 150 = 13107350. A negative y would overwrite the bits of x.
    SendDnd(display, target, atom("XdndPosition"), 0, (static_cast<long>(x) << 16) | y, CurrentTime,
            static_cast<long>(copy), source);
    // A target exists from here on, so whatever fails below, a timeout included, is a refusal and
    // no longer NoTarget.
    answer = DropAnswer::Refused;
    if (WaitFor(display, answered(status), serve) && accepted) {
      SendDnd(display, target, atom("XdndDrop"), 0, CurrentTime, 0, 0, source);
      // The target fetches the list during this wait, so `serve` is needed here as well. Bit 0 of
      // XdndFinished then says whether it really took the drop.
      if (WaitFor(display, answered(finished), serve) && accepted) answer = DropAnswer::Taken;
    } else {
      // Sent after a refusal and after a status that never came, so that the target can forget the
      // drag instead of waiting for a drop.
      SendDnd(display, target, atom("XdndLeave"), 0, 0, 0, 0, source);
    }
    // Destroying the source also gives up the selection, so it has to wait until the target is
    // done with the data.
    XDestroyWindow(display, source);
  }
  XCloseDisplay(display);
  return answer;
}

// Announces a drag whose source window no longer exists, which makes a target that looks for the
// source's type list ask about a dead window. The result says whether there was a target to tell,
// not how it coped.
bool EnterDragFromGoneWindow(const std::string& displayName, int x, int y) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (display == nullptr) return false;
  const Window root = DefaultRootWindow(display);
  const Window target = DropTargetAt(display, x, y);
  if (target != 0) {
    const Window gone = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    // One connection's requests are carried out in order, so the window is gone before the server
    // passes on the message that names it.
    XDestroyWindow(display, gone);
    // Version 5; bit 0: the types are in the source's XdndTypeList.
    SendDnd(display, target, XInternAtom(display, "XdndEnter", False), 5L << 24 | 1, 0, 0, 0, gone);
    XSync(display, False);
  }
  XCloseDisplay(display);
  return target != 0;
}

// Returns the picture as constructed when there is no connection, no XFixes extension or no cursor
// image.
PointerPicture PointerNow(const std::string& displayName) {
  PointerPicture picture;
  Display* display = XOpenDisplay(displayName.c_str());
  if (display == nullptr) return picture;
  int eventBase = 0, errorBase = 0;
  if (XFixesQueryExtension(display, &eventBase, &errorBase)) {
    if (XFixesCursorImage* image = XFixesGetCursorImage(display)) {
      picture.width = image->width;
      picture.height = image->height;
      // XFixes stores each pixel in an unsigned long, whatever that type's size, so the copy goes
      // element by element and not as a block of 32-bit values.
      picture.pixels.assign(image->pixels, image->pixels + static_cast<size_t>(image->width) * image->height);
      // The top byte of an ARGB pixel is its alpha, and one pixel that is not fully transparent is
      // enough: 0x00FFFFFF >> 24 is 0 and adds nothing, 0x01000000 >> 24 is 1 and makes the
      // pointer visible.
      for (unsigned long pixel : picture.pixels) picture.visible = picture.visible || (pixel >> 24) != 0;
      XFree(image);
    }
  }
  XCloseDisplay(display);
  return picture;
}

namespace {

// The window's title (_NET_WM_NAME, else WM_NAME); empty when it has none.
std::string TitleOf(Display* display, Window window) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string title;
  // The length is counted in 32-bit units, so 256 reads at most 1024 bytes and a longer title
  // comes back cut. A property of a type other than UTF8_STRING yields no items and leaves the
  // title empty for the fallback below.
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 256, False,
                         XInternAtom(display, "UTF8_STRING", False), &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr && format == 8)
    title.assign(reinterpret_cast<const char*>(data), count);
  if (data != nullptr) XFree(data);
  char* name = nullptr;
  if (title.empty() && XFetchName(display, window, &name) && name != nullptr) {
    title = name;
    XFree(name);
  }
  return title;
}

// The title of a top-level window: its own, or under a window manager the
// one of the program's window inside its frame.
std::string TopLevelTitle(Display* display, Window window) {
  // Searches depth first and stops at the first title found. Children come bottom first, so among
  // several titled ones the lowest in the stack, with all that lies inside it, is looked at first.
  std::string title = TitleOf(display, window);
  if (!title.empty()) return title;
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, window, &root, &parent, &children, &count)) return title;
  for (unsigned int i = 0; i < count && title.empty(); ++i) title = TopLevelTitle(display, children[i]);
  if (children != nullptr) XFree(children);
  return title;
}

}  // namespace

// Lists the titles of the top-level windows on the screen, topmost first. Windows that are not
// viewable and windows without a title are left out, so an index in the result is not a position
// in the server's stack.
std::vector<std::string> StackedTitles(const std::string& displayName, const std::string& prefix) {
  std::vector<std::string> titles;
  Display* display = XOpenDisplay(displayName.c_str());
  if (display == nullptr) return titles;
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
    for (unsigned int i = count; i-- > 0;) {  // the server lists them bottom first
      XWindowAttributes attributes{};
      if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable) continue;
      const std::string title = TopLevelTitle(display, children[i]);
      // rfind with position 0 can match only at the start, which makes this a "starts with" test.
      // An empty prefix lets each titled window through.
      if (!title.empty() && title.rfind(prefix, 0) == 0) titles.push_back(title);
    }
    if (children != nullptr) XFree(children);
  }
  XCloseDisplay(display);
  return titles;
}

namespace {

// The windows the manager manages (_NET_CLIENT_LIST).
std::vector<Window> ManagedWindows(Display* display) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<Window> clients;
  // Items of format 32 arrive as an array of longs, also where a long has 64 bits, which is why
  // the data can be read as Window values. At most 1024 are read, and without the property the
  // list stays empty.
  if (XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_CLIENT_LIST", False), 0,
                         1024, False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
      data != nullptr)
    clients.assign(reinterpret_cast<const Window*>(data), reinterpret_cast<const Window*>(data) + count);
  if (data != nullptr) XFree(data);
  return clients;
}

// The managed window with this title; 0 when none.
Window ManagedWindow(Display* display, const std::string& title) {
  // The title has to match exactly, unlike xdotool's pattern search; of several windows with the
  // same title the first in the manager's list is taken.
  for (Window client : ManagedWindows(display))
    if (TitleOf(display, client) == title) return client;
  return 0;
}

// Asks the manager of a managed window, as a pager or a task bar does, and
// waits until the server has passed the request on.
void AskManager(Display* display, Window window, const char* message, long first, long second) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, message, False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = first;
  event.xclient.data.l[1] = second;
  // The message goes to the root, with the masks a window manager listens with there, while the
  // event's window field names the window it is about. Sent to the window itself it would reach
  // the program instead of the manager.
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XSync(display, False);
}

}  // namespace

// Returns 1 for a viewable window, 0 for one that is managed but not viewable, such as a minimised
// one that the manager keeps in its list, and -1 when no managed window has the title or the
// server cannot be asked.
int ManagedWindowShown(const std::string& displayName, const std::string& title) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (display == nullptr) return -1;
  int shown = -1;
  if (const Window window = ManagedWindow(display, title)) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes)) shown = attributes.map_state == IsViewable ? 1 : 0;
  }
  XCloseDisplay(display);
  return shown;
}

// True means a managed window with the title was found and the manager was asked. The manager may
// still decide not to activate it, so the effect has to be checked separately.
bool ActivateAsTaskBar(const std::string& displayName, const std::string& title) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (display == nullptr) return false;
  const Window window = ManagedWindow(display, title);
  if (window != 0) AskManager(display, window, "_NET_ACTIVE_WINDOW", 2 /* from a pager or task bar */, CurrentTime);
  XCloseDisplay(display);
  return window != 0;
}

namespace {

// Climbs from the window through its parents until it meets the ancestor. A window counts as lying
// within itself, while the root is never tested and so gives false as an ancestor.
bool WithinWindow(Display* display, Window window, Window ancestor) {
  const Window root = DefaultRootWindow(display);
  while (window != None && window != root) {
    if (window == ancestor) return true;
    Window top = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &top, &parent, &children, &count)) return false;
    if (children != nullptr) XFree(children);
    window = parent;
  }
  return false;
}

// The window the manager manages (_NET_CLIENT_LIST) that is `window` or lies
// in it, as a frame holds it; 0 when none.
Window ManagedWindowIn(Display* display, Window window) {
  // Works for either id: given a frame, it finds the client inside it; given the client itself,
  // the first step of WithinWindow already matches.
  for (Window client : ManagedWindows(display))
    if (WithinWindow(display, client, window)) return client;
  return 0;
}

}  // namespace

// Leaves the closing to the manager, where AskToCloseWindow speaks to the program directly. The
// window may be the program's own or the frame around it; false means that nothing managed was
// found there.
bool AskManagerToCloseWindow(const std::string& displayName, unsigned long window) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (display == nullptr) return false;
  const Window managed = ManagedWindowIn(display, window);
  // This message carries the time first and the source second, the reverse of _NET_ACTIVE_WINDOW
  // in ActivateAsTaskBar.
  if (managed != 0) AskManager(display, managed, "_NET_CLOSE_WINDOW", CurrentTime, 2 /* from a pager or task bar */);
  XCloseDisplay(display);
  return managed != 0;
}

// Reads the window's WM_TRANSIENT_FOR hint and returns the title of the window it names. An empty
// result can mean no connection, no such managed window, no hint or an owner without a title.
std::string OwnerTitle(const std::string& displayName, const std::string& title) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (display == nullptr) return "";
  std::string owner;
  Window ownerWindow = None;
  if (const Window window = ManagedWindow(display, title); window != 0 && XGetTransientForHint(display, window, &ownerWindow))
    owner = TitleOf(display, ownerWindow);
  XCloseDisplay(display);
  return owner;
}

// Gives the manager's own stacking list, topmost first. Windows without a title stay in as empty
// strings, so positions match the manager's list, unlike in StackedTitles.
std::vector<std::string> ManagedStacking(const std::string& displayName) {
  std::vector<std::string> titles;
  Display* display = XOpenDisplay(displayName.c_str());
  if (display == nullptr) return titles;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, DefaultRootWindow(display),
                         XInternAtom(display, "_NET_CLIENT_LIST_STACKING", False), 0, 1024, False, XA_WINDOW, &type,
                         &format, &count, &after, &data) == Success &&
      data != nullptr) {
    const Window* clients = reinterpret_cast<const Window*>(data);
    for (unsigned long i = count; i-- > 0;) titles.push_back(TitleOf(display, clients[i]));  // bottom first
  }
  if (data != nullptr) XFree(data);
  XCloseDisplay(display);
  return titles;
}

// Writes the state onto the window itself, as a manager does after it has changed a window,
// instead of asking a manager for it. When `hidden` is set the window is not moved, and x, y,
// width and height are ignored.
bool SetManagedState(const std::string& displayName, const char* title, bool maximized, bool hidden, int x, int y,
                     int width, int height) {
  const ToolResult found = RunTool({"xdotool", "search", "--name", title});
  if (found.exitCode != 0) return false;
  const Window window = std::strtoul(found.out.c_str(), nullptr, 10);
  Display* display = XOpenDisplay(displayName.c_str());
  if (display == nullptr) return false;
  std::vector<Atom> state;
  if (maximized) {
    state.push_back(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False));
    state.push_back(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
  }
  if (hidden) state.push_back(XInternAtom(display, "_NET_WM_STATE_HIDDEN", False));
  // Goes out before the state, so the program learns of its new place first and then of the state
  // that explains it.
  if (!hidden) XMoveResizeWindow(display, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
  // The whole property is replaced: maximised alone writes two atoms, hidden alone one, and
  // neither leaves it empty, which is how a window is marked restored. Other states that were in
  // it are lost.
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(state.data()), static_cast<int>(state.size()));
  XCloseDisplay(display);
  return true;
}

// Tells whether the window, or something inside it, is what the screen shows at the point. A
// window that covers it there sends the descent down another branch, and the result is false.
bool ShownAt(const std::string& displayName, int x, int y, unsigned long window) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (display == nullptr) return false;
  // Down from the root through the windows that hold the point, as the
  // server finds the window under the pointer.
  const Window root = DefaultRootWindow(display);
  Window at = root, below = None;
  int inX = 0, inY = 0;
  bool found = false;
  // The comparison comes after the step down, so the root itself is never reported as found.
  while (!found && XTranslateCoordinates(display, root, at, x, y, &inX, &inY, &below) && below != None) {
    at = below;
    found = at == window;
  }
  XCloseDisplay(display);
  return found;
}

// Gives left, top, right and bottom with the last two exclusive, as in a RECT: a 300 by 200 window
// at (120, 100) gives 120, 100, 420, 300. The list is empty when the window is not viewable.
std::vector<int> ScreenRectOf(const std::string& displayName, unsigned long window) {
  std::vector<int> rect;
  Display* display = XOpenDisplay(displayName.c_str());
  if (display == nullptr) return rect;
  XWindowAttributes attributes{};
  int x = 0, y = 0;
  Window child = None;
  // The window's own origin is translated to the root because the position in its attributes is
  // relative to its parent, which under a window manager can be a frame.
  if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable &&
      XTranslateCoordinates(display, window, attributes.root, 0, 0, &x, &y, &child))
    rect = {x, y, x + attributes.width, y + attributes.height};
  XCloseDisplay(display);
  return rect;
}

// With the focus on None the server discards key presses until some client sets the focus again.
bool DropInputFocus(const std::string& displayName) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (display == nullptr) return false;
  XSetInputFocus(display, None, RevertToNone, CurrentTime);
  XSync(display, False);
  XCloseDisplay(display);
  return true;
}

// Climbs from the focused window to the first one with a title. None and PointerRoot are special
// values and not windows, so they must not be queried; they give an empty title, as does the root.
std::string FocusedTitle(const std::string& displayName) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (display == nullptr) return "";
  Window focus = None;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  std::string title;
  // The focus may be on a window inside the titled one.
  for (Window window = focus; title.empty() && window != None && window != PointerRoot &&
                              window != DefaultRootWindow(display);) {
    title = TitleOf(display, window);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) break;
    if (children != nullptr) XFree(children);
    window = parent;
  }
  XCloseDisplay(display);
  return title;
}

// While the grab lasts the server carries out requests from this connection only. A call that
// needs an answer over another connection, such as the other probes make, blocks until this object
// is destroyed. The sync makes sure the grab is in force when the constructor returns.
ServerHold::ServerHold(const std::string& displayName) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (display == nullptr) return;
  m_display = display;
  XGrabServer(display);
  XSync(display, False);
}

ServerHold::~ServerHold() {
  if (m_display == nullptr) return;
  Display* display = static_cast<Display*>(m_display);
  XUngrabServer(display);
  XCloseDisplay(display);
}

// Goes through the grabbing connection, the only one the server serves now, and returns once the
// server has handled the request. The window's program can do nothing on the server in response
// until the hold ends.
void ServerHold::Move(unsigned long window, int x, int y) {
  if (m_display == nullptr) return;
  XMoveWindow(static_cast<Display*>(m_display), window, x, y);
  XSync(static_cast<Display*>(m_display), False);
}

// Both sizes have to be at least 1: X rejects a size of zero, and a negative one would wrap in the
// cast.
void ServerHold::Size(unsigned long window, int width, int height) {
  if (m_display == nullptr) return;
  XResizeWindow(static_cast<Display*>(m_display), window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSync(static_cast<Display*>(m_display), False);
}

// Puts the window into a frame the way a window manager does, with the frame at (x, y) and the
// window at (left, top) inside it. The frame lasts as long as the connection, so destroying the
// object undoes it.
FrameOfAnotherProgram::FrameOfAnotherProgram(const std::string& displayName, unsigned long window, int x, int y,
                                             int left, int top) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (display == nullptr) return;
  m_display = display;
  XWindowAttributes attributes{};
  // On failure the connection stays in m_display, and the destructor closes it.
  if (!XGetWindowAttributes(display, window, &attributes)) return;
  XSetWindowAttributes frameAttributes{};
  frameAttributes.override_redirect = True;  // no manager's; the test's own
  frameAttributes.background_pixel = 0x808080;
  // The frame adds room on the left and at the top only: a 300 by 200 window with left 5 and top
  // 20 gets a frame of 305 by 220.
  const Window frame = XCreateWindow(display, attributes.root, x, y, static_cast<unsigned>(attributes.width + left),
                                     static_cast<unsigned>(attributes.height + top), 0, CopyFromParent, InputOutput,
                                     CopyFromParent, CWOverrideRedirect | CWBackPixel, &frameAttributes);
  // The server puts the window back on the root when this connection ends.
  XAddToSaveSet(display, window);
  XReparentWindow(display, window, frame, left, top);
  XMapWindow(display, frame);
  XSync(display, False);
}

FrameOfAnotherProgram::~FrameOfAnotherProgram() {
  if (m_display != nullptr) XCloseDisplay(static_cast<Display*>(m_display));
}

// Shows a window of a second client and waits up to 20 seconds until it is viewable and has the
// input focus. m_shown turns true only then; after a timeout the window may still exist, but
// nothing is promised about its state.
OtherProgramWindow::OtherProgramWindow(const std::string& displayName, const std::string& title, int x, int y,
                                       int width, int height) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (display == nullptr) return;
  m_display = display;
  const int screen = DefaultScreen(display);
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), x, y, (unsigned)width,
                                            (unsigned)height, 0, BlackPixel(display, screen), 0xC0D0E0);
  m_window = window;
  XStoreName(display, window, title.c_str());
  // Where the test puts it, also under a window manager.
  XSizeHints* hints = XAllocSizeHints();
  hints->flags = USPosition | USSize;
  hints->x = x;
  hints->y = y;
  hints->width = width;
  hints->height = height;
  XSetWMNormalHints(display, window, hints);
  XFree(hints);
  XMapRaised(display, window);
  XSync(display, False);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    XWindowAttributes attributes{};
    // The focus may only be set on a viewable window, as X answers with an error otherwise, and
    // under a window manager the mapping can take a while.
    if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable) {
      XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
      XSync(display, False);
      Window focus = None;
      int revert = 0;
      XGetInputFocus(display, &focus, &revert);
      // The focus is read back because another client may have moved it meanwhile; if so, the next
      // round sets it again.
      if (focus == window) {
        m_shown = true;
        return;
      }
    }
    if (std::chrono::steady_clock::now() >= end) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

OtherProgramWindow::~OtherProgramWindow() {
  if (m_display == nullptr) return;
  XCloseDisplay(static_cast<Display*>(m_display));  // its windows go with the connection
}

// Makes a strip along the bottom edge of the screen that a window manager takes for a dock. Its
// type and reserved space are set before it is mapped, so the manager finds them when it takes the
// window on.
DesktopPanel::DesktopPanel(const std::string& displayName, int screenWidth, int screenHeight, int height)
    : m_screenWidth(screenWidth), m_screenHeight(screenHeight) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (display == nullptr) return;
  m_display = display;
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, screenHeight - height,
                                            (unsigned)screenWidth, (unsigned)height, 0, 0, 0x303030);
  m_window = window;
  XStoreName(display, window, "desktop panel");
  // Where the test puts it, also under a window manager.
  XSizeHints* hints = XAllocSizeHints();
  hints->flags = USPosition | USSize;
  hints->x = 0;
  hints->y = screenHeight - height;
  hints->width = screenWidth;
  hints->height = height;
  XSetWMNormalHints(display, window, hints);
  XFree(hints);
  const Atom dock = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False);
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&dock), 1);
  Reserve(height);
  XMapRaised(display, window);
  XSync(display, False);
}

void DesktopPanel::Reserve(int height) {
  auto* display = static_cast<Display*>(m_display);
  if (display == nullptr) return;
  // left, right, top, bottom, then the start and end of each along its edge.
  const long strut[12] = {0, 0, 0, height, 0, 0, 0, 0, 0, 0, 0, m_screenWidth - 1};
  XChangeProperty(display, m_window, XInternAtom(display, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(strut), 12);
  // The older property holds just the first four values and serves managers that do not read the
  // partial one.
  XChangeProperty(display, m_window, XInternAtom(display, "_NET_WM_STRUT", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(strut), 4);
  // Keeps the strip on the bottom edge: on a 600 pixel high screen, growing from 40 to 60 moves
  // its top from 560 to 540.
  XMoveResizeWindow(display, m_window, 0, m_screenHeight - height, (unsigned)m_screenWidth, (unsigned)height);
  XSync(display, False);
}

DesktopPanel::~DesktopPanel() {
  if (m_display == nullptr) return;
  XCloseDisplay(static_cast<Display*>(m_display));  // its window goes with the connection
}

// Returns the work area of the current desktop as the root's properties give it. With no
// connection, no property or an index past the list, the area stays as constructed.
PublishedArea PublishedWorkArea(const std::string& displayName) {
  PublishedArea area;
  Display* display = XOpenDisplay(displayName.c_str());
  if (display == nullptr) return area;
  const Window root = DefaultRootWindow(display);
  auto values = [&](const char* name, std::vector<long>& out) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, root, XInternAtom(display, name, False), 0, 1024, False, XA_CARDINAL, &type,
                           &format, &count, &after, &data) == Success &&
        data != nullptr && format == 32)
      out.assign(reinterpret_cast<const long*>(data), reinterpret_cast<const long*>(data) + count);
    if (data != nullptr) XFree(data);
  };
  std::vector<long> areas, current;
  values("_NET_WORKAREA", areas);
  values("_NET_CURRENT_DESKTOP", current);
  // Going through uint32_t drops any sign extension of the long, so 0xFFFFFFFF becomes 4294967295.
  // Without a single current desktop value the first desktop is used.
  const size_t desktop = current.size() == 1 ? (size_t)(uint32_t)current[0] : 0;
  // Each desktop has four values, so a list of four holds desktop 0 only, and an index of 1000
  // fails here. Dividing the size also ignores an incomplete group at the end.
  if (desktop < areas.size() / 4)
    area = PublishedArea{(int)areas[4 * desktop], (int)areas[4 * desktop + 1], (int)areas[4 * desktop + 2],
                         (int)areas[4 * desktop + 3]};
  XCloseDisplay(display);
  return area;
}

// Leaves the root as a manager that has ended would: a work area, and a _NET_SUPPORTING_WM_CHECK
// that names a window no longer there. The properties belong to the root and not to this
// connection, so closing it does not remove them.
void LeaveWorkAreaOnRoot(const std::string& displayName, const PublishedArea& area) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (display == nullptr) return;
  const Window root = DefaultRootWindow(display);
  const long values[4] = {area.x, area.y, area.width, area.height};
  XChangeProperty(display, root, XInternAtom(display, "_NET_WORKAREA", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(values), 4);
  // The manager's own window, named on the root, went with it.
  const Window gone = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
  XChangeProperty(display, root, XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False), XA_WINDOW, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&gone), 1);
  XDestroyWindow(display, gone);
  XCloseDisplay(display);
}

// Writes the property directly, without asking a manager to switch, so the index may name a
// desktop that does not exist.
void WriteCurrentDesktopOnRoot(const std::string& displayName, uint32_t index) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (display == nullptr) return;
  // Format 32 makes Xlib read a whole long, so the 32-bit index is widened first; its own address
  // would offer too few bytes where a long has 64 bits.
  const long value = index;
  XChangeProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_CURRENT_DESKTOP", False),
                  XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&value), 1);
  XCloseDisplay(display);
}

namespace {

// The window that holds the screen's manager selection (WM_S0) for the
// running manager; None when none runs. A manager takes it before it says
// anything on the root, one that replaces it takes it over, and the server
// lets it go with the manager's end however it ends.
Window RunningManager(const std::string& displayName) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (display == nullptr) return None;
  const Window owner = XGetSelectionOwner(display, XInternAtom(display, "WM_S0", False));
  XCloseDisplay(display);
  return owner;
}

// Whether the manager took the window on: it gives a window it manages
// WM_STATE.
bool Managed(Display* display, Window window) {
  const Atom wmState = XInternAtom(display, "WM_STATE", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // Asking with WM_STATE as the type as well means a property of some other type returns no items
  // and does not count.
  const bool managed = XGetWindowProperty(display, window, wmState, 0, 2, False, wmState, &type, &format, &count,
                                          &after, &data) == Success &&
                       data != nullptr && count >= 1;
  if (data != nullptr) XFree(data);
  return managed;
}

}  // namespace

// Starts the program, waits for a new owner of the manager selection, then for a probe window to
// be managed. Both waits share one limit of 90 seconds, and false means that a step failed or the
// time ran out.
bool StartWindowManager(const std::string& displayName, const std::string& program) {
  // Has to be read before the start: without it, a manager that is about to be replaced would pass
  // for the new one.
  const Window before = RunningManager(displayName);
  // Its output goes nowhere: a closed pipe would end it at its first line.
  if (StartTool({"sh", "-c", "exec " + program + " >/dev/null 2>&1"}) <= 0) return false;
  // In a new home it first builds its font cache, which on a loaded machine
  // takes many seconds. One that replaces another runs once it holds the
  // selection.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  for (Window now = None; now == None || now == before; now = RunningManager(displayName)) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The manager says it runs before it takes windows on: a map request it
  // gets meanwhile is lost, and that window never shows. It is ready once it
  // has managed a probe window; the probe is mapped again while it is not.
  Display* display = XOpenDisplay(displayName.c_str());
  if (display == nullptr) return false;
  const Window probe = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
  XStoreName(display, probe, "window-manager-probe");
  bool managed = false;
  // Each round maps the probe and then looks 20 times, 50 ms apart, so a lost request is repeated
  // after about a second. The deadline is checked between rounds only and can be overrun by that
  // much.
  while (!managed && std::chrono::steady_clock::now() < end) {
    XMapWindow(display, probe);
    XSync(display, False);
    for (int i = 0; i < 20 && !managed; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      managed = Managed(display, probe);
    }
  }
  XDestroyWindow(display, probe);
  XCloseDisplay(display);
  return managed;
}

// Ends the manager either in order, through openbox's own exit command, or as a crash, and returns
// true once nobody holds the manager selection. With `crash` set and no manager running there is
// nothing to do and the result is true.
bool EndWindowManager(const std::string& displayName, bool crash) {
  if (crash) {
    Display* display = XOpenDisplay(displayName.c_str());
    if (display == nullptr) return false;
    const Window owner = XGetSelectionOwner(display, XInternAtom(display, "WM_S0", False));
    // Makes the server cut the connection of the client that owns the selection, so the manager
    // gets no chance to tidy up its properties on the root.
    if (owner != None) XKillClient(display, owner);
    XCloseDisplay(display);
  } else if (RunTool({"openbox", "--exit"}).exitCode != 0) {
    return false;
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Both ways return before the manager is gone, so the selection is watched for up to 30 seconds;
  // a manager started earlier than that could still meet the old one.
  while (RunningManager(displayName) != None) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}
