#pragma once
// How the process's heap treats large blocks. Set once, at start-up, while the program has a
// single thread: glibc reads these settings, and adjusts them on its own, without a lock.

// Response bodies of many megabytes are built up by doubling buffers and copied between layers.
// By default glibc maps each block from 128 KiB up afresh and hands it back on free, and trims the
// top of a heap once more than twice the largest block so far lies free there, so each large body
// pays a page fault for every 4 KiB of it again. glibc raises these thresholds itself as large
// blocks come and go, up to 32 MiB and 64 MiB; this sets those values from the start: blocks under
// 32 MiB come from the heap, and each of glibc's arenas (the main one, and those that further
// threads allocate from) keeps up to 64 MiB of freed memory resident for the next body. Larger
// blocks are still mapped and unmapped on their own. Later calls do nothing.
void TuneHeapForLargeBuffers();
