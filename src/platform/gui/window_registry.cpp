#include "platform/gui/window_registry.h"

#include "platform/gui/runtime_window.h"

#include <QCoreApplication>

#include <map>
#include <string>

namespace {

std::map<std::string, RuntimeWindow*, std::less<>>& Windows() {
  static std::map<std::string, RuntimeWindow*, std::less<>> windows;
  return windows;
}

bool messageLoopRunning = false;

} // namespace

RuntimeWindow* OpenRuntimeWindow(const WindowDefinition& definition, bool modal) {
  if (Windows().contains(definition.name)) return nullptr;
  auto* window = new RuntimeWindow(definition);
  if (!window->valid()) {
    delete window;
    return nullptr;
  }
  Windows()[definition.name] = window;
  window->closed = [name = definition.name] {
    Windows().erase(name);
    // The message loop ends with the last window. Qt's exit also ends every nested loop and
    // keeps new ones from running, so it is only asked for while the message loop runs.
    if (Windows().empty() && messageLoopRunning) QCoreApplication::exit(0);
  };
  window->Raise(definition.name, ControlEvent::Created);
  // The created handler may already have closed it.
  if (FindRuntimeWindow(definition.name) != window) return window;
  if (modal) window->setWindowModality(Qt::ApplicationModal);
  window->show();
  return window;
}

RuntimeWindow* FindRuntimeWindow(std::string_view name) {
  const auto found = Windows().find(name);
  return found == Windows().end() ? nullptr : found->second;
}

void RunUntilLastWindowCloses() {
  if (Windows().empty()) return;
  messageLoopRunning = true;
  QCoreApplication::exec();
  messageLoopRunning = false;
}
