#include "outside/xldl/download_service.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <pthread.h>

namespace {
constexpr int kPollMilliseconds = 100;
}

DownloadService& DownloadService::Instance() {
  // Never destroyed: queries may come from threads that outlive static destruction.
  static DownloadService* service = new DownloadService();
  return *service;
}

bool DownloadService::Init() {
  std::lock_guard lock(mutex_);
  if (thread_.joinable()) return true;
  if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return false;
  multi_ = curl_multi_init();
  if (multi_ == nullptr) return false;
  // Registered after libcurl has set up its TLS library, so this runs before that is torn down.
  if (!exitHookSet_) exitHookSet_ = std::atexit(&DownloadService::StopAtExit) == 0;
  stopping_ = false;
  // The thread takes no signals: they stay with the program's own threads, and a write past a
  // file-size limit fails with an error instead of ending the process.
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  thread_ = std::thread(&DownloadService::Run, this);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return true;
}

void DownloadService::UnInit() {
  std::thread thread;
  {
    std::lock_guard lock(mutex_);
    if (!thread_.joinable()) return;
    stopping_ = true;
    thread = std::move(thread_);
    curl_multi_wakeup(multi_);
  }
  thread.join();
  std::lock_guard lock(mutex_);
  curl_multi_cleanup(multi_);
  multi_ = nullptr;
  tasks_.clear();
  commands_.clear();
}

void DownloadService::StopAtExit() { Instance().UnInit(); }

int DownloadService::Create(TaskRequest request, DownloadSettings settings) {
  std::lock_guard lock(mutex_);
  if (!thread_.joinable()) return 0;
  const int id = nextId_;
  nextId_ = nextId_ == INT32_MAX ? 1 : nextId_ + 1;
  tasks_[id] = std::make_shared<DownloadTask>(std::move(request), settings);
  return id;
}

bool DownloadService::Start(int id) { return Send(id, CommandKind::Start); }
bool DownloadService::Stop(int id) { return Send(id, CommandKind::Stop); }
bool DownloadService::Delete(int id) { return Send(id, CommandKind::Delete); }

bool DownloadService::Send(int id, CommandKind kind) {
  std::lock_guard lock(mutex_);
  const auto found = tasks_.find(id);
  if (found == tasks_.end() || !thread_.joinable()) return false;
  if (kind == CommandKind::Start) found->second->ShowStartPending();
  if (kind == CommandKind::Stop) found->second->ShowStopPending();
  commands_.push_back({kind, found->second});
  if (kind == CommandKind::Delete) tasks_.erase(found);
  curl_multi_wakeup(multi_);
  return true;
}

bool DownloadService::Query(int id, TaskProgress& progress) {
  std::shared_ptr<DownloadTask> task;
  {
    std::lock_guard lock(mutex_);
    const auto found = tasks_.find(id);
    if (found == tasks_.end()) return false;
    task = found->second;
  }
  progress = task->Progress();
  return true;
}

void DownloadService::Run() {
  // Tasks with transfers, kept alive here while a deleted one is still being taken apart.
  std::vector<std::shared_ptr<DownloadTask>> running;
  for (;;) {
    std::vector<Command> commands;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) break;
      commands.swap(commands_);
    }
    for (const Command& command : commands) Apply(command, running);
    int active = 0;
    curl_multi_perform(multi_, &active);
    const auto now = DownloadTask::Clock::now();
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
      if (message->msg != CURLMSG_DONE) continue;
      CURL* easy = message->easy_handle;
      const CURLcode result = message->data.result;
      if (DownloadTask* task = DownloadTask::OwnerOf(easy))
        task->TransferDone(multi_, easy, result, now);
    }
    for (const auto& task : running) task->Tick(multi_, now);
    std::erase_if(running, [](const auto& task) { return !task->IsRunning(); });
    curl_multi_poll(multi_, nullptr, 0, kPollMilliseconds, nullptr);
  }
  for (const auto& task : running) task->Stop(multi_);
}

void DownloadService::Apply(const Command& command,
                            std::vector<std::shared_ptr<DownloadTask>>& running) {
  const auto now = DownloadTask::Clock::now();
  switch (command.kind) {
  case CommandKind::Start:
    command.task->Start(multi_, now);
    if (command.task->IsRunning() &&
        std::find(running.begin(), running.end(), command.task) == running.end())
      running.push_back(command.task);
    break;
  case CommandKind::Stop:
    command.task->Stop(multi_);
    break;
  case CommandKind::Delete:
    command.task->Discard(multi_);
    break;
  }
}
