#pragma once
// Putting this build's engine into an engine folder. The folder's "XLDld" counts only whole: the
// engine is unpacked beside it, written through to the disk and then renamed into place, so that a
// program killed at any moment leaves either the engine that was there or the whole new one. What
// a killed program left half done beside it is removed by the next one. Programs that start at
// the same time take turns, and a later one finds the engine that an earlier one put there. A
// start waits for its turn until its thread is asked to stop (on a thread that cannot be asked,
// 30 seconds at the most, and then unpacks nothing); where the file system keeps no locks, it goes
// on without taking turns.

#include "platform/kernel/text_types.h"

// True when folder\XLDld holds this build's engine: its platform program and this build's stamp
// are there.
[[nodiscard]] bool HoldsThisBuildsEngine(const Text& engineFolder);

// Unpacks the engine the program carries (with the archive library) into folder\XLDld, made when
// missing, unless this build's engine is there already; an engine that another build left is
// replaced. Nothing is reported of the unpacking: after a failed one folder\XLDld holds what it
// held before. False only when the calling thread was asked to stop while it waited for its turn,
// and gave it up; then nothing was looked at or changed.
[[nodiscard]] bool UnpackEngineUnlessPresent(const Text& engineFolder);
