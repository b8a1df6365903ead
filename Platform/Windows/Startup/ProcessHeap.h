#pragma once
// The C library heap's settings for the player's process, set once at start-up before any thread.

// Keeps freed memory at the top of the main heap instead of handing it back to the system at
// every free: the OpenGL driver allocates and frees per draw on the thread that calls it (the
// main thread under -force-gfx-direct), and returning and re-asking the pages each time cost more
// than the frame itself on a large scene. The heap keeps up to 64 MB unused at its top and grows
// 16 MB at a time.
//
// The environment variable KAVRI_HEAP_DEFAULTS=1 leaves the C library's own settings in place
// (the cube-scene benchmark measures the difference).
void TuneProcessHeap();
