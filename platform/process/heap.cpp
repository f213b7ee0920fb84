#include "platform/process/heap.h"

#include <malloc.h>

namespace platform::process {

void KeepOneHeapArena() {
    ::mallopt(M_ARENA_MAX, 1);
}

void GiveBackFreeHeap() {
    ::malloc_trim(0);
}

}  // namespace platform::process
