#pragma once
// The one Qt application object of the process.
#ifndef ORVANE_PLATFORM_GUI_INTERNAL
#error only platform/gui should include this header.
#endif

// Creates the application object, which lives until the process ends. When Qt cannot open a
// display, the program says so plainly on stderr and ends with exit code 1 (Qt itself would
// abort with advice to reinstall).
void CreateApplicationObject();
