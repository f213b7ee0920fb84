#pragma once

// The C heap as a node that idles for hours at a prompt wants it: one arena
// whatever thread asks (a second would cost the node its pages), and an end
// that moves in large steps only, so the heap figure a status row shows
// stays put while the door frees and takes again what its heap holds.

namespace platform::process {

// Called first thing in main.
void SetUpNodeHeap();

}  // namespace platform::process
