#pragma once
// The runtime's error box for faults the program cannot go on from, and the hook that turns
// memory that cannot be had into such a fault.

// Installs the box as the kernel's fatal-error presenter and the out-of-memory handler, which
// ends the program with "运行时出错!".
void InstallFatalErrorBox();
