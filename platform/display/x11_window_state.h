// What SDL does not offer for an X11 window: its shape, task-bar state,
// and keyboard focus.
#pragma once

#include <SDL.h>

#include <optional>
#include <vector>

#include "base/wintypes.h"

namespace pelko::display {

// False when the window is not an X11 window (native Wayland shows the whole
// rectangle).
bool X11SetShape(SDL_Window* window, const std::optional<std::vector<RECT>>& rects);
bool X11SetSkipTaskbar(SDL_Window* window, bool skip);
// Tells any window manager, the one there now or one that starts later,
// that the window draws its own frame: it is shown without the manager's
// decorations (_MOTIF_WM_HINTS).
void X11DrawsOwnFrame(SDL_Window* window);
// Puts the window right behind `front` in the desktop's stacking order, or in
// front of every window when `front` is null. A window manager is asked
// (_NET_RESTACK_WINDOW) and may decline; without one the server restacks.
// The manager is the one there now (X11KnownManager).
bool X11PlaceBehind(SDL_Window* window, SDL_Window* front);
// Ends SDL's suspension of the X screen saver on the connection the window
// belongs to: SDL_EnableScreenSaver leaves it suspended when D-Bus never
// inhibited anything.
void X11ResumeScreenSaver(SDL_Window* window);
// Marks a window not yet shown as one that never takes the keyboard: a
// window manager then leaves the focus where it is when it maps it.
void X11RefuseKeyboard(SDL_Window* window);
// Tells the window manager whom the window belongs to (WM_TRANSIENT_FOR), so
// that it keeps the window above its owner, hides it with it and gives it
// the keyboard with it; none when `owner` is null.
void X11SetOwner(SDL_Window* window, SDL_Window* owner);
// Maps a window and waits until it is mapped, at most `patienceMs`: a window
// manager maps it when it takes it on, and one that never does would hold the
// display thread in SDL's own wait, which has no end. True once it is mapped,
// and for a window that is not an X11 one.
bool X11MapWithin(SDL_Window* window, int patienceMs);
// Gives the window the keyboard: a window manager is asked
// (_NET_ACTIVE_WINDOW, as a pager asks); without one the server moves the focus.
void X11TakeKeyboard(SDL_Window* window);
// Moves the keyboard from a window of ours that has it to `window`: the
// server moves it at once, as a program with the keyboard may, and a window
// manager is told too (_NET_ACTIVE_WINDOW), so that it takes that window as
// the active one. Its own answer would come after keys typed meanwhile.
void X11PassKeyboard(SDL_Window* window);
// Waits until the X server has carried out the requests made so far on the
// window's connection: what it sent before is then there for SDL to read.
void X11Sync(SDL_Window* window);
// The one of `windows` that has the keyboard at X now; null for none.
SDL_Window* X11KeyboardHolder(const std::vector<SDL_Window*>& windows);
// Whether a window of another program has the keyboard now; false when the
// focus is on none (the window that had it went) or on one of `ours`; true
// for a window that is not an X11 one.
bool X11KeyboardElsewhere(SDL_Window* any, const std::vector<SDL_Window*>& ours);

}  // namespace pelko::display
