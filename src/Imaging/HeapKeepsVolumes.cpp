// Compiled into each program that runs the processing chain, never into a
// library.

#include <malloc.h>

namespace {
// A stage gives its volume back once the next stage has read it, and the next
// stage, or the same stage in the next run, asks for one of the same size.
// glibc hands blocks that large to the system and takes them back anew
// (mmap), and the system clears and maps every page again at its first touch:
// on all cores the threads queue for the page tables, and a run of both
// directions took half as long again as with the volumes' memory kept. Blocks
// up to glibc's largest threshold (32 MiB; one direction's volume of an image
// scan at the reader's caps is 24 MB) stay in the heap, and a free top of the
// heap is not given back below 1 GiB, so that the next volume takes the pages
// of the last one. The peak stays that of the volumes held at once.
void KeepVolumesInTheHeap(int, char**, char**) {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

[[gnu::used, gnu::section(".init_array")]] void (*keepVolumesInTheHeap)(int, char**,
                                                                        char**) = &KeepVolumesInTheHeap;
} // namespace
