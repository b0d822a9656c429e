#pragma once
// How the process's heap treats large blocks, set once for the whole process.

// Response bodies of many megabytes are built up by doubling buffers and copied between layers.
// glibc maps each block from 128 KiB up afresh and hands it back on free, and trims the top of
// the heap once more than twice the largest block so far lies free there, so every large body
// paid for all its pages again (a page fault for each 4 KiB). It raises these thresholds itself
// as large blocks come and go, up to 32 MiB and 64 MiB; this sets those values from the start:
// blocks under 32 MiB come from the heap and up to 64 MiB of free heap is kept for the next
// body. Larger blocks are still mapped and unmapped on their own. Safe to call more than once.
void TuneHeapForLargeBuffers();
