#include "dshow/renderhooks.h"

#include "dshow/dsoundrender.h"

BOOL PelkoCaptureAudio(IBaseFilter* audioRenderer, const char* wavPath) {
  auto* renderer = dynamic_cast<CDSoundRender*>(audioRenderer);
  if (renderer == nullptr) return FALSE;
  return renderer->CaptureTo(wavPath != nullptr ? wavPath : "") ? TRUE : FALSE;
}
