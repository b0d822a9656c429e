#include "app/program_start.h"

#include "app/app_state.h"
#include "app/main_window.h"
#include "engine/delay_state.h"
#include "engine/sevenzip_install.h"
#include "platform/gui/threads.h"
#include "platform/gui/window_runtime.h"
#include "platform/kernel/gbk_tables.h"
#include "platform/kernel/heap_tuning.h"

#include <memory>

int ProgramStart() {
  // First, while this is the only thread: the heap's settings are not safe to change later.
  TuneHeapForLargeBuffers();
  // Ready by the time the window's texts are converted; the runtime's start comes first.
  gbk::BuildTablesAhead();
  RuntimeStartup();
  InitGlobals();
  RegisterExitRoutine(FinalizeGlobals);
  InstallSevenZipDll();
  LoadStartWindow(main_window::Definition());
  RunMessageLoop();
  // Before the end routine frees what they use.
  StopAllThreads();
  return 0;
}

void InitGlobals() {
  CreateEngineObject();
  CreateDelayState();
}

void CreateEngineObject() { Globals().SetEngineObject(std::make_shared<DownloadEngine>()); }

void FinalizeGlobals() {
  FreeGlobals();
  FreeDelayState();
}

void FreeGlobals() {
  Globals().ClearTexts();
  Globals().SetEngineObject(nullptr);
}
