#pragma once

// The C heap as a node that idles for hours at a prompt wants it: one arena
// for every thread (a reader thread's few queued bytes need no heap of their
// own, which would cost the node its pages).

namespace platform::process {

// Every thread allocates from the one heap. Called first thing in main.
void KeepOneHeapArena();

}  // namespace platform::process
