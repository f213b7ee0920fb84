#include "platform/process/heap.h"

#include <malloc.h>

namespace platform::process {

namespace {

// The heap's end grows by the top pad at a time (128 kB); it gives memory
// back only once twice that lies free at the top.
constexpr int kTopPad = 128 * 1024;
constexpr int kTrimThreshold = 2 * kTopPad;

}  // namespace

void SetUpNodeHeap() {
    ::mallopt(M_ARENA_MAX, 1);
    ::mallopt(M_TOP_PAD, kTopPad);
    ::mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
}

}  // namespace platform::process
