#pragma once
// How the game sets up the C heap before its first frame (the benchmarks too).

#include <malloc.h>

namespace bt {

// The driver frees and takes back tens of megabytes every frame; without a pad
// each frame ends in trimming the heap and starts by growing it again.
inline void padHeapForFrames() {
  mallopt(M_TOP_PAD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

}  // namespace bt
