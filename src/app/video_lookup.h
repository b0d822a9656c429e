#pragma once
// The lookup of one video: its page, pictures and parts, and each part's stream address at the
// chosen quality, shown in the main window.

#include <cstdint>

// The thread routine of a lookup; the parameter is not used.
void FetchVideoThread(std::intptr_t parameter);

// Looks up the video named in the input box, on the calling worker thread. A lookup begun later
// supersedes this one: from then on it writes neither the window nor the program's state, makes
// no further request and leaves the buttons to the newer one.
void FetchVideo();

// Sets the quality code to the one of the item that the quality selector shows and starts a
// lookup with it, as picking the item does; an item without a code keeps the code as it is. A
// lookup that still runs is superseded first, so that it cannot put the quality of its own answers
// in place of the shown one. Runs on any thread.
void StartLookupAtPickedQuality();
