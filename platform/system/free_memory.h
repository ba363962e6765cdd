#pragma once
// Hands memory the program has freed back to the system, so that dropping large buffers
// (pictures of a window that is hidden) lowers the resident size and not only the heap.
namespace plat {
void ReturnFreedMemory();
// Large blocks (page pictures) get their own mappings, which go back to the system as soon
// as they are freed, instead of leaving holes in the heap that a packed page cannot fill.
// Called once, at the very start.
void MapLargeBlocksApart();
}  // namespace plat
