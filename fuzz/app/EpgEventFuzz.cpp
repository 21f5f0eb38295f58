// Any bytes as the programme event of an EC_EPG_EVENT: a row is made only of
// bytes inside the event.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "MenuWndEvents.h"

namespace {

class RowCounter : public CMenuWndEvents {
 public:
  int rows = 0;

 protected:
  BOOL SetChannelWindowEpgRow(const EpgRow&) override {
    ++rows;
    return TRUE;
  }
  BOOL IsTunerOpen() override { return FALSE; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy, so that any read past the event is caught.
  std::vector<BYTE> event(data, data + size);
  RowCounter window;
  window.OnEpgEvent(1, event.data(), (UINT)event.size(), 0);
  return 0;
}
