#pragma once
// One engine folder for the whole test process, as a run of the program has one.
//
// Every function of the download library binds on its first call, from the engine folder that the
// window's start has set as the load folder, and stays bound. A test opens its window in a
// temporary folder of its own, so without this, functions first called in different tests would
// bind different copies of the library, only one of which was started. Through the links, every
// test reaches the same files, and the dynamic loader gives a file it has loaded already back as
// the loaded copy, whatever path leads to it.

#include "support/sandbox.h"

namespace app_test {

// Makes the sandbox's engine folder ("xldld" in its temporary folder) a link to the process's
// one, which the first window unpacks and which is removed when the process ends.
void LinkProcessEngineFolder(const testing_support::Sandbox& sandbox);

} // namespace app_test
