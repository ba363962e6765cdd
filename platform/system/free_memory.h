#pragma once
// Hands memory the program has freed back to the system, so that dropping large buffers
// (pictures of a window that is hidden) lowers the resident size and not only the heap.
namespace plat {
void ReturnFreedMemory();
}
