#pragma once

// The C heap as a node that idles for hours at a prompt wants it: one arena
// for every thread (a reader thread's few bytes need no heap of their own),
// and the free pages inside it given back to the system before a long sleep.

namespace platform::process {

// Every thread allocates from the one heap. Called first thing in main.
void KeepOneHeapArena();

// Gives the pages no allocation uses back to the system; what is allocated
// stays where it is.
void GiveBackFreeHeap();

}  // namespace platform::process
