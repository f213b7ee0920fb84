#include "platform/process/heap.h"

#include <malloc.h>

namespace platform::process {

void KeepOneHeapArena() {
    ::mallopt(M_ARENA_MAX, 1);
}

}  // namespace platform::process
