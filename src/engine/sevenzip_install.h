#pragma once
// The archive library travels inside the program and is put in the temporary folder at every
// start.

#include <cstdint>

// Makes the temporary folder the DLL load folder and writes the library image there as
// "7-zip32.dll", replacing what was there unless it already holds exactly the image; a failed
// write is not reported, and a running program that has the old file loaded keeps it. Nothing is
// written when there is no temporary folder. Gives 0.
std::int32_t InstallSevenZipDll();
