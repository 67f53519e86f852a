// Steps of the video stream module shared between its record, container, picture sequence and
// player halves.
#pragma once

#include "engine/sound/kq_videostream.h"

// The source name of the module's allocations and reports.
constexpr char KQ_VIDEOSTREAM_SOURCE[] = "kq_videostream";

// Picture sequences (types KQ_VIDEOSTREAM_PCX to KQ_VIDEOSTREAM_QLX): the format of the stream's
// picture type chooses the extension, the frame reader and the writer.
int kq_videostream_opensequence(kq_tvideostream* stream, const char* path, int mode);
void kq_videostream_closesequence(kq_tvideostream* stream);
int kq_videostream_readsequence(kq_tvideostream* stream);
int kq_videostream_writesequence(kq_tvideostream* stream);
// A WAV track as a sequence's companion: samples per frame from the frames per second.
int kq_videostream_opentrack(kq_tvideostream* stream, const char* path);

// Draws the picture, converted to 16 bits and resized to the frame size in place, over the frame
// picture.
void kq_videostream_drawframe(kq_tvideostream* stream, kq_tbitmap* picture);
// The frame picture when it is plain 16-bit data of its own size (a script may have packed or
// converted it), else null.
kq_tbitmap* kq_videostream_frame(kq_tvideostream* stream);
// The slice made plain (a script may have packed it), or null.
kq_tsound* kq_videostream_slice(kq_tvideostream* stream);

// The writer's next quantisation after a frame packed to `length` bytes against a target of `max`
// bytes (not 0): up by 1 to 5 as the length exceeds the target by an eighth to twice, at most 256;
// down by 1 toward the stream's own quantisation `lowest` once it is at most seven eighths of it.
int kq_videostream_adaptquantization(int quantization, int lowest, int length, int max);
