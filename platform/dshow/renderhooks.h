// What tests see of the renderers: every frame the video renderer draws,
// its current frame as a PNG file, and the sound the audio renderer plays
// as a WAV file (also for every audio renderer through PELKO_AUDIO_CAPTURE=<file>).
#pragma once

#include "base/bitmapinfo.h"
#include "dshow/strmif.h"

struct PelkoDrawnFrame {
  const BYTE* pixels;            // 32 bpp, top row first; null for a hook set without pixels
  int width;
  int height;
  int stride;                    // bytes per row
  REFERENCE_TIME sampleStart;    // stream time; -1 for an untimed sample
  REFERENCE_TIME drawnAt;        // reference clock time when it reached the window
  REFERENCE_TIME dueAt;          // reference clock time it was due; -1 when shown paused or untimed
};
typedef void (*PelkoDrawnFrameHook)(const PelkoDrawnFrame& frame, void* context);

// Called on the streaming thread for every frame drawn by any video renderer
// (null: none). The pixels are valid during the call only. A hook that only
// counts or times the frames asks for no pixels: copying each frame for it
// would count in what a benchmark measures.
PELKO_API void PelkoSetDrawnFrameHook(PelkoDrawnFrameHook hook, void* context, bool withPixels = true);
// Writes the video renderer's current frame as PNG; FALSE without a frame.
PELKO_API BOOL PelkoSaveCurrentFrame(IBaseFilter* videoRenderer, const char* pngPath);
// Writes what the audio renderer plays from now on into a WAV file (null or
// empty: stops and finishes the file).
PELKO_API BOOL PelkoCaptureAudio(IBaseFilter* audioRenderer, const char* wavPath);

// Used by the renderers.
bool PelkoDrawnFrameHookSet();
bool PelkoDrawnFrameHookWantsPixels();
void PelkoReportDrawnFrame(const PelkoDrawnFrame& frame);
// Writes RGB32 or RGB24 DIB pixels (either row order) as a PNG file.
bool PelkoWriteFramePng(const char* path, const BYTE* pixels, const BITMAPINFOHEADER& header);
