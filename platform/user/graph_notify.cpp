// The filter graph posts its notify-window message through PostMessageW.
#include "dshow/eventposter.h"
#include "user/messages.h"

namespace {
const bool g_posterSet = (PelkoSetEventPoster(&PostMessageW), true);
}  // namespace
