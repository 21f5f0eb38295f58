// The skinned volume and seek sliders' arithmetic: the position a point
// stands for, where the fill ends and where the thumb goes. A slider with no
// room for its thumb, or a range of 0, answers position 0 and no fill.
#pragma once

#include <windows.h>

// R = |max - min|; the thumb centred on the point; never below 0.
int SkinSliderPosFromPoint(int range, int clientWidth, int clientBottom, int thumbSize, bool horizontal, POINT point);
// The volume slider: the fill's right end for pos of rangeMax.
int VolumeFillEnd(int trackWidth, int marginLeft, int marginRight, int thumbSize, int pos, int rangeMax);
// The volume thumb's top-left for a fill ending at fillEnd, kept on the track.
POINT VolumeThumbPlace(int fillEnd, int thumbWidth, int thumbHeight, int trackWidth, int trackHeight, int marginLeft);
// The seek bar: the fill's right end across width W.
int SeekFillEnd(int width, int thumbSize, int pos, int rangeMax);
// The buffered part's right end.
int SeekBufferEnd(float bufferPos, int rangeMax, int width);
// A vertical seek bar's fill height, from the bottom.
int SeekFillHeight(int trackHeight, int pos, int rangeMax);
