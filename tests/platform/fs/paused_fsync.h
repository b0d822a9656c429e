#pragma once
// Catches a writer of this test program with its file half made: the test program's own fsync
// stands in front of the C library's, and can hold one call until the test lets it go on.

namespace fs_test {

// The next fsync of the calling process writes one byte to `reached`, waits for one byte on
// `goOn`, and only then writes the file through. For a child process made for the test.
void PauseNextFsync(int reached, int goOn);

} // namespace fs_test
