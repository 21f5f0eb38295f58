// What the tests ask the X server directly (kept apart from the tests, whose
// names Xlib's macros would clash with).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Sends the window manager's close request (WM_DELETE_WINDOW) to the window
// with this title.
bool AskToClose(const std::string& display, const char* title);
// The same to the X window of that id (as xdotool prints it).
bool AskToCloseWindow(const std::string& display, unsigned long window);
// The screen saver's state by the X screen-saver extension: SaverOn or not.
constexpr int SaverOn = 1;
int SaverState(const std::string& display);
// Plays a file manager dropping files at a screen point over XDND: the
// window there is offered `uriList` (text/uri-list) and asked for it. True
// once the window has said it took the drop (OfferUriList's Taken).
bool DropUriList(const std::string& display, int x, int y, const std::string& uriList);
// The same, told as the source learns it: no window there takes drops (none
// down from the top-level says XdndAware), the target refused the drop
// (XdndStatus not accepting, or XdndFinished not accepted, or no answer), or
// it took it.
enum class DropAnswer { NoTarget, Refused, Taken };
DropAnswer OfferUriList(const std::string& display, int x, int y, const std::string& uriList);
// Plays a drag source whose window went before the target read it: an
// XdndEnter that names more types than it carries, from a window already
// destroyed, sent to the window at a screen point that takes drops. True
// once the server has it; false when no window there takes drops.
bool EnterDragFromGoneWindow(const std::string& display, int x, int y);
// The pointer's picture as the X server shows it now (XFixes): its size and
// whether any pixel of it is visible; width 0 when it cannot be read.
struct PointerPicture {
  int width = 0, height = 0;
  bool visible = false;
  std::vector<unsigned long> pixels;
};
PointerPicture PointerNow(const std::string& display);

// The titles of the mapped top-level windows whose title starts with
// `prefix`, front to back as the X server stacks them (under a window
// manager: its frames, each with the title of the window it holds).
std::vector<std::string> StackedTitles(const std::string& display, const std::string& prefix);
// The titles of the windows a window manager manages, front to back as it
// stacks them (_NET_CLIENT_LIST_STACKING).
std::vector<std::string> ManagedStacking(const std::string& display);
// The title of the window that the managed window with this title says it
// belongs to (WM_TRANSIENT_FOR); empty when it names none.
std::string OwnerTitle(const std::string& display, const std::string& title);
// Whether the managed window with this title is mapped (1), or unmapped as
// when minimised (0); -1 when no managed window has the title.
int ManagedWindowShown(const std::string& display, const std::string& title);
// Asks the window manager to close the window it manages in the X window of
// that id (a frame of its own, as xdotool finds it, or the window itself),
// as a task bar's close does (_NET_CLOSE_WINDOW): the manager then sends the
// window its close request. False when it manages no window there.
bool AskManagerToCloseWindow(const std::string& display, unsigned long window);
// Asks the window manager to bring the managed window with this title to the
// front with the keyboard, as a task bar does when its tab is clicked (a
// minimised one comes back). False when no managed window has the title.
bool ActivateAsTaskBar(const std::string& display, const std::string& title);
// Plays the window manager on a window found by title: sets its
// _NET_WM_STATE (maximised both ways, hidden as when minimised) as a manager
// does, and gives it the rectangle the manager would.
bool SetManagedState(const std::string& display, const char* title, bool maximized, bool hidden, int x, int y,
                     int width, int height);
// Whether the X window of that id is what the screen shows at a point: it,
// or a window manager's frame holding it, is the topmost viewable window
// there (shapes counted).
bool ShownAt(const std::string& display, int x, int y, unsigned long window);
// The rectangle of the X window of that id on the screen now (inside a
// window manager's frame): left, top, right, bottom; empty when it is not
// viewable.
std::vector<int> ScreenRectOf(const std::string& display, unsigned long window);
// Leaves the keyboard focus on no window, as when the window that had it
// went or another program took and dropped it.
bool DropInputFocus(const std::string& display);
// The title of the window that has the keyboard focus, or of the window it
// lies in; empty when no window has it.
std::string FocusedTitle(const std::string& display);
// A window of another program: a plain X window on a connection of its own,
// mapped over a rectangle of the screen and given the keyboard focus, as a
// person leaves a terminal over the player. It goes with the object.
class OtherProgramWindow {
 public:
  OtherProgramWindow(const std::string& display, const std::string& title, int x, int y, int width, int height);
  ~OtherProgramWindow();
  OtherProgramWindow(const OtherProgramWindow&) = delete;
  OtherProgramWindow& operator=(const OtherProgramWindow&) = delete;
  // Whether it came on the screen with the keyboard focus.
  bool ShownWithKeyboard() const { return m_shown; }
  unsigned long Id() const { return m_window; }

 private:
  void* m_display = nullptr;
  unsigned long m_window = 0;
  bool m_shown = false;
};

// Another program that holds the X server (XGrabServer) while it lives: the
// requests of every other client wait until it lets go, so that what it
// asks meanwhile comes first. Under a window manager a move it asks goes to
// the manager, which carries it out once the hold ends, before the others.
class ServerHold {
 public:
  explicit ServerHold(const std::string& display);
  ~ServerHold();
  ServerHold(const ServerHold&) = delete;
  ServerHold& operator=(const ServerHold&) = delete;
  // Moves or sizes the X window of that id, as xdotool's windowmove and windowsize do.
  void Move(unsigned long window, int x, int y);
  void Size(unsigned long window, int width, int height);

 private:
  void* m_display = nullptr;
};

// Another program that takes an X window into a frame of its own, as a
// window manager that frames it does: the frame at (x, y), the window in it
// `left`, `top` pixels in, and no word to the window but X's own of the
// reparent (which tells no place on the screen). When the object goes the
// window goes back to the root where it is on the screen.
class FrameOfAnotherProgram {
 public:
  FrameOfAnotherProgram(const std::string& display, unsigned long window, int x, int y, int left, int top);
  ~FrameOfAnotherProgram();
  FrameOfAnotherProgram(const FrameOfAnotherProgram&) = delete;
  FrameOfAnotherProgram& operator=(const FrameOfAnotherProgram&) = delete;

 private:
  void* m_display = nullptr;
};

// A panel of another program, as a task bar is: a window along the bottom
// of the screen that asks the window manager to keep `height` pixels there
// free of other windows (_NET_WM_STRUT_PARTIAL). It goes with the object.
class DesktopPanel {
 public:
  DesktopPanel(const std::string& display, int screenWidth, int screenHeight, int height);
  ~DesktopPanel();
  DesktopPanel(const DesktopPanel&) = delete;
  DesktopPanel& operator=(const DesktopPanel&) = delete;
  // Reserves another height, as a panel that grows.
  void Reserve(int height);

 private:
  void* m_display = nullptr;
  unsigned long m_window = 0;
  int m_screenWidth = 0, m_screenHeight = 0;
};
// The work area a window manager publishes on the root for the current
// desktop (_NET_WORKAREA); height 0 when the root has none.
struct PublishedArea {
  int x = 0, y = 0, width = 0, height = 0;
};
PublishedArea PublishedWorkArea(const std::string& display);
// Writes a work area on the root with no window manager behind it, as a
// manager that ended leaves it, with the name of its own window that went.
void LeaveWorkAreaOnRoot(const std::string& display, const PublishedArea& area);
// Writes the current desktop's index on the root, as any client may.
void WriteCurrentDesktopOnRoot(const std::string& display, uint32_t index);

// Starts a window manager on the server that DISPLAY names (it goes with the
// server) and waits until it manages windows; false when it did not come.
// `program` may replace the one that runs ("openbox --replace").
bool StartWindowManager(const std::string& display, const std::string& program);
// Ends the running window manager as it is asked to (openbox --exit), or as
// a crash ends it (the server drops its connection: its frames go and the
// windows they held come back to the root); waits until none runs.
bool EndWindowManager(const std::string& display, bool crash);
