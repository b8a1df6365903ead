#pragma once
// The value of every curve of a compiled clip at a clip time: streamed curves from the key stream
// (read forward once through the evaluator's cache; going back in time restarts it), dense
// curves interpolated between their two frames, constant curves as stored. Sampling stays inside
// the clip's arrays whatever they hold: a frame that runs past the stream's end stops the read,
// a key naming no streamed curve is skipped, a curve never keyed reads 0.
#include "Runtime/Animation/ClipData.h"

struct AnimationMemoryList;

// Allocates and clears the segments for the clip's streamed curves from the list.
void CreateStreamedClipCache(const Clip& clip, AnimationMemoryList& memory, StreamedClipCache& cache);
// Back to the stream's start (every segment kept; the first frame rewrites them).
void ResetStreamedClipCache(StreamedClipCache& cache);

float SampleStreamedCurve(const StreamedClip& clip, StreamedClipCache& cache, uint32_t curve, float time);
float SampleDenseCurve(const DenseClip& clip, uint32_t column, float time);
// Curve `index` in the clip's numbering; 0 for an index past the clip's curves.
float SampleClipCurve(const Clip& clip, StreamedClipCache& cache, uint32_t index, float time);
// All N curves at once, in the clip's numbering.
void SampleClip(const Clip& clip, StreamedClipCache& cache, float time, float* output);
// The first `count` curves (at most N) at once: streamed, then dense, then constant ones, so an
// evaluator that reads no constant curve samples only the curves before them.
void SampleClipCurves(const Clip& clip, StreamedClipCache& cache, float time, float* output, uint32_t count);

// True when the counts inside the clip agree (dense array = frames × curves, streamed curve
// count matches the cache's expectations); a loader drops clip data that fail this.
bool IsClipDataConsistent(const Clip& clip);
