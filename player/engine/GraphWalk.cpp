/*
 * Lists the pins of DirectShow filters and follows their connections. References come back in
 * smart pointers, so callers release nothing, and a failed query gives an empty or default result
 * instead of an error.
 */
#include "GraphWalk.h"

std::vector<ComPtr<IPin>> PinsOf(IBaseFilter* filter) {
  std::vector<ComPtr<IPin>> pins;
  ComPtr<IEnumPins> enumerator;
  if (filter == nullptr || FAILED(filter->EnumPins(enumerator.ReleaseAndGetAddressOf()))) return pins;
  ComPtr<IPin> pin;
  while (enumerator->Next(1, pin.ReleaseAndGetAddressOf(), nullptr) == S_OK) pins.push_back(pin);
  return pins;
}

PIN_DIRECTION DirectionOf(IPin* pin) {
  // This value stands when the query fails, so such a pin counts as an input.
  PIN_DIRECTION direction = PINDIR_INPUT;
  pin->QueryDirection(&direction);
  return direction;
}

bool HasPeer(IPin* pin) {
  ComPtr<IPin> peer;
  return SUCCEEDED(pin->ConnectedTo(peer.ReleaseAndGetAddressOf())) && peer;
}

ComPtr<IBaseFilter> PeerFilter(IPin* pin) {
  ComPtr<IBaseFilter> filter;
  ComPtr<IPin> peer;
  if (FAILED(pin->ConnectedTo(peer.ReleaseAndGetAddressOf())) || !peer) return filter;
  PIN_INFO info{};
  // QueryPinInfo returns pFilter with a reference already added. Attach takes that one over;
  // adding another would leak the filter.
  if (SUCCEEDED(peer->QueryPinInfo(&info))) filter.Attach(info.pFilter);
  return filter;
}

bool OffersVideo(IBaseFilter* filter) {
  for (const ComPtr<IPin>& pin : PinsOf(filter)) {
    if (DirectionOf(pin.Get()) != PINDIR_OUTPUT) continue;
    ComPtr<IEnumMediaTypes> types;
    if (FAILED(pin->EnumMediaTypes(types.ReleaseAndGetAddressOf()))) continue;
    AM_MEDIA_TYPE* type = nullptr;
    while (types->Next(1, &type, nullptr) == S_OK) {
      // Read before the structure is freed, and kept in a flag so that the early return frees it
      // too.
      const bool video = type->majortype == MEDIATYPE_Video;
      DeleteMediaType(type);
      if (video) return true;
    }
  }
  return false;
}

CString FilterName(IBaseFilter* filter) {
  FILTER_INFO info{};
  if (filter == nullptr || FAILED(filter->QueryFilterInfo(&info))) return CString();
  // QueryFilterInfo adds a reference to the graph, which would otherwise be kept alive.
  if (info.pGraph != nullptr) info.pGraph->Release();
  return CString(info.achName);
}
