// IBasicAudio, IBasicVideo, IVideoWindow and IVideoFrameStep of the graph:
// each call goes to the first filter (renderers first) that implements the
// interface; E_NOINTERFACE when none does.
#include "dshow/fgraph.h"

namespace {

// Makes the one call of a forwarder and settles the reference that the lookup handed over. The
// filter's own HRESULT is returned unchanged, so success codes other than S_OK, such as S_FALSE,
// still reach the application.
template <typename Interface, typename Call>
HRESULT Forward(HRESULT found, Interface* target, Call call) {
  // Whatever the lookup's failure was, the caller sees E_NOINTERFACE. The target is neither called
  // nor released, and the caller's output arguments keep their old contents.
  if (FAILED(found)) return E_NOINTERFACE;
  // The reference is held across the call, so removing the filter from the graph meanwhile cannot
  // destroy it under the call.
  HRESULT hr = call(target);
  // Released once for each successful lookup, whether or not the call itself succeeded.
  target->Release();
  return hr;
}

}  // namespace

// Volume is in hundredths of a decibel, with 0 as full and -10000 as silence, so half amplitude is
// about -600. The value is not clamped here; the range is the filter's to enforce.
STDMETHODIMP CFilterGraph::put_Volume(long volume) {
  IBasicAudio* target = nullptr;
  // The IID and the pointer type must name the same interface in each forwarder. The cast to
  // void** hides a mismatch from the compiler, and the call would then go through the wrong
  // vtable.
  HRESULT found = FindFilterInterface(IID_IBasicAudio, reinterpret_cast<void**>(&target));
  // Capturing by reference works because Forward runs the lambda before this method returns.
  return Forward(found, target, [&](IBasicAudio* t) { return t->put_Volume(volume); });
}

// The graph keeps no copy of the volume; the filter is asked each time, so a replaced renderer
// answers with its own setting.
STDMETHODIMP CFilterGraph::get_Volume(long* volume) {
  IBasicAudio* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IBasicAudio, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IBasicAudio* t) { return t->get_Volume(volume); });
}

// Also in hundredths of a decibel: 0 is centred, a negative value lowers the right channel and a
// positive one the left. -1000 puts the right channel 10 dB down.
STDMETHODIMP CFilterGraph::put_Balance(long balance) {
  IBasicAudio* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IBasicAudio, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IBasicAudio* t) { return t->put_Balance(balance); });
}

// With two audio renderers this describes the first one found, the same one that put_Balance sets,
// and not a mix of both.
STDMETHODIMP CFilterGraph::get_Balance(long* balance) {
  IBasicAudio* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IBasicAudio, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IBasicAudio* t) { return t->get_Balance(balance); });
}

// REFTIME is a double in seconds, unlike the 100 ns units of the graph's clock: at 25 frames a
// second this reads 0.04, which would be 400000 as a REFERENCE_TIME.
STDMETHODIMP CFilterGraph::get_AvgTimePerFrame(REFTIME* time) {
  IBasicVideo* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IBasicVideo, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IBasicVideo* t) { return t->get_AvgTimePerFrame(time); });
}

// The figure is in bits per second; 8000000 means 1000000 bytes a second.
STDMETHODIMP CFilterGraph::get_BitRate(long* rate) {
  IBasicVideo* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IBasicVideo, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IBasicVideo* t) { return t->get_BitRate(rate); });
}

// Without a suitable filter the caller gets E_NOINTERFACE and an unwritten rate, which must not be
// read as zero errors.
STDMETHODIMP CFilterGraph::get_BitErrorRate(long* rate) {
  IBasicVideo* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IBasicVideo, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IBasicVideo* t) { return t->get_BitErrorRate(rate); });
}

// Width of the image itself in pixels. Resizing the window or the destination rectangle does not
// change it; get_Width answers for the window.
STDMETHODIMP CFilterGraph::get_VideoWidth(long* width) {
  IBasicVideo* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IBasicVideo, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IBasicVideo* t) { return t->get_VideoWidth(width); });
}

// Width and height are two lookups and two calls, so a format change in between can mix old and
// new. GetVideoSize fetches both together.
STDMETHODIMP CFilterGraph::get_VideoHeight(long* height) {
  IBasicVideo* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IBasicVideo, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IBasicVideo* t) { return t->get_VideoHeight(height); });
}

// Moves the source rectangle and keeps its width, so order matters. To show the right half of a
// 640-wide image, set the width to 320 first and then the left to 320; the other way round passes
// through 320 + 640 = 960, beyond the image.
STDMETHODIMP CFilterGraph::put_SourceLeft(long value) {
  IBasicVideo* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IBasicVideo, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IBasicVideo* t) { return t->put_SourceLeft(value); });
}

// Counted in the image's own pixels from its left edge, so scaling in the window does not alter
// it.
STDMETHODIMP CFilterGraph::get_SourceLeft(long* value) {
  IBasicVideo* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IBasicVideo, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IBasicVideo* t) { return t->get_SourceLeft(value); });
}

// Narrowing the source alone magnifies the picture: 320 source pixels in a destination 640 wide
// are stretched by 2.
STDMETHODIMP CFilterGraph::put_SourceWidth(long value) {
  IBasicVideo* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IBasicVideo, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IBasicVideo* t) { return t->put_SourceWidth(value); });
}

// The right edge has to be worked out as left plus width: 320 + 320 = 640 for the right half
// above.
STDMETHODIMP CFilterGraph::get_SourceWidth(long* value) {
  IBasicVideo* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IBasicVideo, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IBasicVideo* t) { return t->get_SourceWidth(value); });
}

// The height stays as it is, so the new top plus the current height must still fit in the image.
STDMETHODIMP CFilterGraph::put_SourceTop(long value) {
  IBasicVideo* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IBasicVideo, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IBasicVideo* t) { return t->put_SourceTop(value); });
}

STDMETHODIMP CFilterGraph::get_SourceTop(long* value) {
  IBasicVideo* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IBasicVideo, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IBasicVideo* t) { return t->get_SourceTop(value); });
}

// To cut bars from a 480-line image, set the height to 360 and then the top to 60, which drops 60
// lines at each edge.
STDMETHODIMP CFilterGraph::put_SourceHeight(long value) {
  IBasicVideo* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IBasicVideo, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IBasicVideo* t) { return t->put_SourceHeight(value); });
}

// With that crop this answers 360, while get_VideoHeight still answers 480.
STDMETHODIMP CFilterGraph::get_SourceHeight(long* value) {
  IBasicVideo* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IBasicVideo, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IBasicVideo* t) { return t->get_SourceHeight(value); });
}

// Measured from the left of the window's client area and not of the screen, so moving the window
// with put_Left leaves it alone.
STDMETHODIMP CFilterGraph::put_DestinationLeft(long value) {
  IBasicVideo* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IBasicVideo, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IBasicVideo* t) { return t->put_DestinationLeft(value); });
}

// A picture 640 wide, centred in a client area of 800, has its left at (800 - 640) / 2 = 80.
STDMETHODIMP CFilterGraph::get_DestinationLeft(long* value) {
  IBasicVideo* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IBasicVideo, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IBasicVideo* t) { return t->get_DestinationLeft(value); });
}

// Sets the width alone and does not keep the aspect ratio: a 640 by 480 picture widened to 1280
// also needs a height of 960.
STDMETHODIMP CFilterGraph::put_DestinationWidth(long value) {
  IBasicVideo* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IBasicVideo, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IBasicVideo* t) { return t->put_DestinationWidth(value); });
}

// Divided by the source width it gives the horizontal scale: 1280 over 640 is 2.
STDMETHODIMP CFilterGraph::get_DestinationWidth(long* value) {
  IBasicVideo* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IBasicVideo, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IBasicVideo* t) { return t->get_DestinationWidth(value); });
}

// A 640 by 360 picture in a client area 480 high is centred by a top of (480 - 360) / 2 = 60.
STDMETHODIMP CFilterGraph::put_DestinationTop(long value) {
  IBasicVideo* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IBasicVideo, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IBasicVideo* t) { return t->put_DestinationTop(value); });
}

STDMETHODIMP CFilterGraph::get_DestinationTop(long* value) {
  IBasicVideo* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IBasicVideo, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IBasicVideo* t) { return t->get_DestinationTop(value); });
}

// Changing four values one by one can show up to three rectangles in between;
// SetDestinationPosition hands them over in one call.
STDMETHODIMP CFilterGraph::put_DestinationHeight(long value) {
  IBasicVideo* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IBasicVideo, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IBasicVideo* t) { return t->put_DestinationHeight(value); });
}

STDMETHODIMP CFilterGraph::get_DestinationHeight(long* value) {
  IBasicVideo* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IBasicVideo, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IBasicVideo* t) { return t->get_DestinationHeight(value); });
}

// Passes the whole rectangle at once, which avoids the ordering problem of the single setters. The
// last two arguments are sizes and not edges: the right half of a 640 by 480 image is 320, 0, 320,
// 480.
STDMETHODIMP CFilterGraph::SetSourcePosition(long left, long top, long width, long height) {
  IBasicVideo* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IBasicVideo, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IBasicVideo* t) { return t->SetSourcePosition(left, top, width, height); });
}

// The four values come from one call to one filter, so they belong together; four single getters
// cannot promise that.
STDMETHODIMP CFilterGraph::GetSourcePosition(long* left, long* top, long* width, long* height) {
  IBasicVideo* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IBasicVideo, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IBasicVideo* t) { return t->GetSourcePosition(left, top, width, height); });
}

// Drops any crop and makes the whole image the source again.
STDMETHODIMP CFilterGraph::SetDefaultSourcePosition() {
  IBasicVideo* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IBasicVideo, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IBasicVideo* t) { return t->SetDefaultSourcePosition(); });
}

// Independent of the source rectangle: this changes where and how large the picture is drawn,
// while the crop stays.
STDMETHODIMP CFilterGraph::SetDestinationPosition(long left, long top, long width, long height) {
  IBasicVideo* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IBasicVideo, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IBasicVideo* t) { return t->SetDestinationPosition(left, top, width, height); });
}

// Width and height are sizes here too: left 80 and width 640 put the right edge at 720.
STDMETHODIMP CFilterGraph::GetDestinationPosition(long* left, long* top, long* width, long* height) {
  IBasicVideo* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IBasicVideo, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IBasicVideo* t) { return t->GetDestinationPosition(left, top, width, height); });
}

// Returns to the default, which is the whole client area, so the picture follows the window's size
// again.
STDMETHODIMP CFilterGraph::SetDefaultDestinationPosition() {
  IBasicVideo* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IBasicVideo, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IBasicVideo* t) { return t->SetDefaultDestinationPosition(); });
}

// Reports the image's own size, unaffected by the source crop or by scaling in the window.
STDMETHODIMP CFilterGraph::GetVideoSize(long* width, long* height) {
  IBasicVideo* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IBasicVideo, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IBasicVideo* t) { return t->GetVideoSize(width, height); });
}

// The palette buffer must have room for count entries; 16 entries from start 240 cover 240 to 255.
// The number really copied comes back in retrieved.
STDMETHODIMP CFilterGraph::GetVideoPaletteEntries(long start, long count, long* retrieved, long* palette) {
  IBasicVideo* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IBasicVideo, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IBasicVideo* t) { return t->GetVideoPaletteEntries(start, count, retrieved, palette); });
}

// Meant to be called twice: with a null image it reports the size needed in bufferSize, and then
// it fills a buffer of that size. Each call looks up the filter anew.
STDMETHODIMP CFilterGraph::GetCurrentImage(long* bufferSize, long* image) {
  IBasicVideo* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IBasicVideo, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IBasicVideo* t) { return t->GetCurrentImage(bufferSize, image); });
}

// The answer is the HRESULT itself, S_OK for yes and S_FALSE for no. Compare with S_OK, since
// SUCCEEDED is true for both.
STDMETHODIMP CFilterGraph::IsUsingDefaultSource() {
  IBasicVideo* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IBasicVideo, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IBasicVideo* t) { return t->IsUsingDefaultSource(); });
}

// Answers in the same way; E_NOINTERFACE means that no filter could be asked, which is not a no.
STDMETHODIMP CFilterGraph::IsUsingDefaultDestination() {
  IBasicVideo* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IBasicVideo, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IBasicVideo* t) { return t->IsUsingDefaultDestination(); });
}

// The string stays the caller's: neither this method nor Forward frees it.
STDMETHODIMP CFilterGraph::put_Caption(BSTR caption) {
  IVideoWindow* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IVideoWindow, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IVideoWindow* t) { return t->put_Caption(caption); });
}

// On success the caller owns the returned string and must free it with SysFreeString.
STDMETHODIMP CFilterGraph::get_Caption(BSTR* caption) {
  IVideoWindow* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IVideoWindow, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IVideoWindow* t) { return t->get_Caption(caption); });
}

// Replaces the whole style word. To change one bit, read get_WindowStyle, alter the bit and write
// the result back, or the other bits are lost.
STDMETHODIMP CFilterGraph::put_WindowStyle(long style) {
  IVideoWindow* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IVideoWindow, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IVideoWindow* t) { return t->put_WindowStyle(style); });
}

// Test bits with a mask. WS_CAPTION is made of two bits, so check that the masked value equals
// WS_CAPTION and not merely that it is non-zero.
STDMETHODIMP CFilterGraph::get_WindowStyle(long* style) {
  IVideoWindow* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IVideoWindow, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IVideoWindow* t) { return t->get_WindowStyle(style); });
}

// Takes WS_EX_ bits, a separate word from the plain style; the same bit means different things in
// the two.
STDMETHODIMP CFilterGraph::put_WindowStyleEx(long style) {
  IVideoWindow* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IVideoWindow, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IVideoWindow* t) { return t->put_WindowStyleEx(style); });
}

STDMETHODIMP CFilterGraph::get_WindowStyleEx(long* style) {
  IVideoWindow* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IVideoWindow, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IVideoWindow* t) { return t->get_WindowStyleEx(style); });
}

// Expects OATRUE, which is -1, or OAFALSE, which is 0; a C++ true would arrive as 1. Turn it off
// before Pause or Run to keep the window from appearing by itself.
STDMETHODIMP CFilterGraph::put_AutoShow(long autoShow) {
  IVideoWindow* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IVideoWindow, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IVideoWindow* t) { return t->put_AutoShow(autoShow); });
}

// Compare the result with OAFALSE and not with 1, since true is -1.
STDMETHODIMP CFilterGraph::get_AutoShow(long* autoShow) {
  IVideoWindow* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IVideoWindow, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IVideoWindow* t) { return t->get_AutoShow(autoShow); });
}

// Takes the SW_ constants of ShowWindow, not the State_ values that GetState reports for the
// graph.
STDMETHODIMP CFilterGraph::put_WindowState(long state) {
  IVideoWindow* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IVideoWindow, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IVideoWindow* t) { return t->put_WindowState(state); });
}

STDMETHODIMP CFilterGraph::get_WindowState(long* state) {
  IVideoWindow* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IVideoWindow, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IVideoWindow* t) { return t->get_WindowState(state); });
}

// A flag, OATRUE or OAFALSE, and not a palette handle despite the argument's name.
STDMETHODIMP CFilterGraph::put_BackgroundPalette(long palette) {
  IVideoWindow* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IVideoWindow, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IVideoWindow* t) { return t->put_BackgroundPalette(palette); });
}

STDMETHODIMP CFilterGraph::get_BackgroundPalette(long* palette) {
  IVideoWindow* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IVideoWindow, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IVideoWindow* t) { return t->get_BackgroundPalette(palette); });
}

// Leaves the AutoShow setting as it is, so a window hidden here can come back at a later Pause or
// Run.
STDMETHODIMP CFilterGraph::put_Visible(long visible) {
  IVideoWindow* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IVideoWindow, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IVideoWindow* t) { return t->put_Visible(visible); });
}

STDMETHODIMP CFilterGraph::get_Visible(long* visible) {
  IVideoWindow* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IVideoWindow, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IVideoWindow* t) { return t->get_Visible(visible); });
}

// Moves the window and keeps its width. Screen coordinates apply to a top-level window; once it is
// a child, the value is relative to the parent's client area.
STDMETHODIMP CFilterGraph::put_Left(long value) {
  IVideoWindow* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IVideoWindow, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IVideoWindow* t) { return t->put_Left(value); });
}

STDMETHODIMP CFilterGraph::get_Left(long* value) {
  IVideoWindow* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IVideoWindow, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IVideoWindow* t) { return t->get_Left(value); });
}

// This is the outer width, frame included: with 8 pixels of border on each side, a picture of 640
// needs 656.
STDMETHODIMP CFilterGraph::put_Width(long value) {
  IVideoWindow* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IVideoWindow, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IVideoWindow* t) { return t->put_Width(value); });
}

STDMETHODIMP CFilterGraph::get_Width(long* value) {
  IVideoWindow* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IVideoWindow, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IVideoWindow* t) { return t->get_Width(value); });
}

// Keeps the height, so the bottom edge moves along with the top.
STDMETHODIMP CFilterGraph::put_Top(long value) {
  IVideoWindow* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IVideoWindow, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IVideoWindow* t) { return t->put_Top(value); });
}

STDMETHODIMP CFilterGraph::get_Top(long* value) {
  IVideoWindow* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IVideoWindow, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IVideoWindow* t) { return t->get_Top(value); });
}

// Caption and borders count as well: a 30-pixel caption and 8 pixels of border above and below
// make 480 lines need 526.
STDMETHODIMP CFilterGraph::put_Height(long value) {
  IVideoWindow* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IVideoWindow, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IVideoWindow* t) { return t->put_Height(value); });
}

STDMETHODIMP CFilterGraph::get_Height(long* value) {
  IVideoWindow* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IVideoWindow, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IVideoWindow* t) { return t->get_Height(value); });
}

// OAHWND is an integer that holds a window handle. The application should set the owner back to 0
// before it destroys the owner window, because a child window is destroyed along with its parent.
STDMETHODIMP CFilterGraph::put_Owner(OAHWND owner) {
  IVideoWindow* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IVideoWindow, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IVideoWindow* t) { return t->put_Owner(owner); });
}

// 0 means that the video window has no owner.
STDMETHODIMP CFilterGraph::get_Owner(OAHWND* owner) {
  IVideoWindow* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IVideoWindow, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IVideoWindow* t) { return t->get_Owner(owner); });
}

// Names the window that receives the mouse and keyboard messages of the video window; 0 ends this.
// It is separate from put_Owner, so an owned window still needs its own drain.
STDMETHODIMP CFilterGraph::put_MessageDrain(OAHWND drain) {
  IVideoWindow* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IVideoWindow, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IVideoWindow* t) { return t->put_MessageDrain(drain); });
}

// The handle is only reported; the caller gains no ownership of that window.
STDMETHODIMP CFilterGraph::get_MessageDrain(OAHWND* drain) {
  IVideoWindow* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IVideoWindow, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IVideoWindow* t) { return t->get_MessageDrain(drain); });
}

STDMETHODIMP CFilterGraph::get_BorderColor(long* color) {
  IVideoWindow* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IVideoWindow, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IVideoWindow* t) { return t->get_BorderColor(color); });
}

// The colour is a COLORREF with red in the low byte, so 0x000000FF is red and 0x00FF0000 is blue.
// It shows only where the destination rectangle leaves the client area uncovered.
STDMETHODIMP CFilterGraph::put_BorderColor(long color) {
  IVideoWindow* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IVideoWindow, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IVideoWindow* t) { return t->put_BorderColor(color); });
}

// If the filter itself answers E_NOTIMPL, Forward passes that on, so it stays distinct from a
// graph with no video window at all.
STDMETHODIMP CFilterGraph::get_FullScreenMode(long* mode) {
  IVideoWindow* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IVideoWindow, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IVideoWindow* t) { return t->get_FullScreenMode(mode); });
}

STDMETHODIMP CFilterGraph::put_FullScreenMode(long mode) {
  IVideoWindow* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IVideoWindow, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IVideoWindow* t) { return t->put_FullScreenMode(mode); });
}

// OATRUE also gives the window the keyboard focus; OAFALSE only brings it to the front.
STDMETHODIMP CFilterGraph::SetWindowForeground(long focus) {
  IVideoWindow* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IVideoWindow, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IVideoWindow* t) { return t->SetWindowForeground(focus); });
}

// For the owner's window procedure, which passes on messages that Windows sends to top-level
// windows only, such as WM_SYSCOLORCHANGE. The LONG_PTR parameters keep pointers and handles whole
// on 64-bit systems.
STDMETHODIMP CFilterGraph::NotifyOwnerMessage(OAHWND hwnd, long message, LONG_PTR wParam, LONG_PTR lParam) {
  IVideoWindow* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IVideoWindow, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IVideoWindow* t) { return t->NotifyOwnerMessage(hwnd, message, wParam, lParam); });
}

// Moves and resizes in one call, which spares the intermediate positions of the four single
// setters. Width and height are outer sizes.
STDMETHODIMP CFilterGraph::SetWindowPosition(long left, long top, long width, long height) {
  IVideoWindow* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IVideoWindow, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IVideoWindow* t) { return t->SetWindowPosition(left, top, width, height); });
}

STDMETHODIMP CFilterGraph::GetWindowPosition(long* left, long* top, long* width, long* height) {
  IVideoWindow* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IVideoWindow, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IVideoWindow* t) { return t->GetWindowPosition(left, top, width, height); });
}

// Concerns the image and not the window, so add the frame before using the result with put_Width
// or put_Height.
STDMETHODIMP CFilterGraph::GetMinIdealImageSize(long* width, long* height) {
  IVideoWindow* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IVideoWindow, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IVideoWindow* t) { return t->GetMinIdealImageSize(width, height); });
}

STDMETHODIMP CFilterGraph::GetMaxIdealImageSize(long* width, long* height) {
  IVideoWindow* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IVideoWindow, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IVideoWindow* t) { return t->GetMaxIdealImageSize(width, height); });
}

// Gives the normal position even while the window is minimised or maximised, when
// GetWindowPosition would report the current one. Use this one to save a layout.
STDMETHODIMP CFilterGraph::GetRestorePosition(long* left, long* top, long* width, long* height) {
  IVideoWindow* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IVideoWindow, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IVideoWindow* t) { return t->GetRestorePosition(left, top, width, height); });
}

// The flag speaks of hiding: OATRUE hides the pointer over the video and OAFALSE brings it back.
STDMETHODIMP CFilterGraph::HideCursor(long hide) {
  IVideoWindow* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IVideoWindow, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IVideoWindow* t) { return t->HideCursor(hide); });
}

// The answer is in hidden and not in the HRESULT, unlike IsUsingDefaultSource.
STDMETHODIMP CFilterGraph::IsCursorHidden(long* hidden) {
  IVideoWindow* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IVideoWindow, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IVideoWindow* t) { return t->IsCursorHidden(hidden); });
}

// The step ends later, with an EC_STEP_COMPLETE event. If the graph is paused then, Notify keeps
// the shown frame's start in m_steppedTo, and the next Run goes on from there. stepObject has no
// part in choosing the filter here; it is only passed along.
STDMETHODIMP CFilterGraph::Step(DWORD frames, IUnknown* stepObject) {
  IVideoFrameStep* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IVideoFrameStep, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IVideoFrameStep* t) { return t->Step(frames, stepObject); });
}

// S_OK means that stepping is possible and S_FALSE that it is not, so SUCCEEDED alone does not
// answer the question.
STDMETHODIMP CFilterGraph::CanStep(long multiple, IUnknown* stepObject) {
  IVideoFrameStep* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IVideoFrameStep, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IVideoFrameStep* t) { return t->CanStep(multiple, stepObject); });
}

// Notify ignores a completion whose first parameter is not FALSE, so a cancelled step does not
// move the point from which Run resumes.
STDMETHODIMP CFilterGraph::CancelStep() {
  IVideoFrameStep* target = nullptr;
  HRESULT found = FindFilterInterface(IID_IVideoFrameStep, reinterpret_cast<void**>(&target));
  return Forward(found, target, [&](IVideoFrameStep* t) { return t->CancelStep(); });
}
