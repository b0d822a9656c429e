#include "platform/gui/gui_event_pump.h"

#include "platform/kernel/thread_messages.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace {

void HandleEventsOrWait() { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); }

// An empty posted call: the event it brings ends a wait for more events.
void Wake() {
  if (QCoreApplication* application = QCoreApplication::instance())
    QMetaObject::invokeMethod(
        application, [] {}, Qt::QueuedConnection);
}

constexpr ThreadEventPump kGuiEventPump{HandleEventsOrWait, Wake};

} // namespace

void PumpGuiEventsWhileWaitingForMessages() { SetThreadEventPump(&kGuiEventPump); }
