#include "outside/xldl/download_service.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <pthread.h>

namespace {

constexpr int kPollMilliseconds = 100;
// How long UnInit waits for the thread. One held up longer (a name lookup that libcurl waits for,
// a disk that does not answer) is left behind, so that a caller's exit is never held for long.
constexpr auto kLongestStop = std::chrono::seconds(1);

} // namespace

DownloadService& DownloadService::Instance() {
  // Never destroyed: queries may come from threads that outlive static destruction.
  static DownloadService* service = new DownloadService();
  return *service;
}

bool DownloadService::Init() {
  std::lock_guard lock(mutex_);
  if (worker_ != nullptr) return true;
  if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return false;
  auto worker = std::make_shared<Worker>();
  worker->multi = curl_multi_init();
  if (worker->multi == nullptr) return false;
  // Registered after libcurl has set up its TLS library, so this runs before that is torn down.
  if (!exitHookSet_) exitHookSet_ = std::atexit(&DownloadService::StopAtExit) == 0;
  // The thread takes no signals: they stay with the program's own threads, and a write past a
  // file-size limit fails with an error instead of ending the process.
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  thread_ = std::thread(&DownloadService::Run, this, worker);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  worker_ = std::move(worker);
  return true;
}

void DownloadService::UnInit() {
  std::thread thread;
  {
    std::unique_lock lock(mutex_);
    if (worker_ == nullptr) return;
    const std::shared_ptr<Worker> worker = std::move(worker_);
    thread = std::move(thread_);
    worker->tasks = std::move(tasks_);
    tasks_.clear();
    worker->stopping = true;
    curl_multi_wakeup(worker->multi);
    if (!workerEnded_.wait_for(lock, kLongestStop, [&worker] { return worker->ended; })) {
      // Left with its run, which it ends (and frees) when it can.
      thread.detach();
      return;
    }
  }
  thread.join();
}

void DownloadService::StopAtExit() { Instance().UnInit(); }

int DownloadService::Create(TaskRequest request, DownloadSettings settings) {
  std::lock_guard lock(mutex_);
  if (worker_ == nullptr) return 0;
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
  if (found == tasks_.end() || worker_ == nullptr) return false;
  if (kind == CommandKind::Start) found->second->ShowStartPending();
  if (kind == CommandKind::Stop) found->second->ShowStopPending();
  worker_->commands.push_back({kind, found->second});
  if (kind == CommandKind::Delete) tasks_.erase(found);
  curl_multi_wakeup(worker_->multi);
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

void DownloadService::Run(std::shared_ptr<Worker> worker) {
  CURLM* multi = worker->multi;
  // Tasks with transfers, kept alive here while a deleted one is still being taken apart.
  std::vector<std::shared_ptr<DownloadTask>> running;
  for (;;) {
    std::vector<Command> commands;
    bool stopping = false;
    {
      std::lock_guard lock(mutex_);
      stopping = worker->stopping;
      commands.swap(worker->commands);
    }
    // The commands given before UnInit are carried out even when it has come.
    for (const Command& command : commands) Apply(multi, command, running);
    if (stopping) break;
    int active = 0;
    curl_multi_perform(multi, &active);
    const auto now = DownloadTask::Clock::now();
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
      if (message->msg != CURLMSG_DONE) continue;
      CURL* easy = message->easy_handle;
      const CURLcode result = message->data.result;
      if (DownloadTask* task = DownloadTask::OwnerOf(easy))
        task->TransferDone(multi, easy, result, now);
    }
    for (const auto& task : running) task->Tick(multi, now);
    std::erase_if(running, [](const auto& task) { return !task->IsRunning(); });
    curl_multi_poll(multi, nullptr, 0, kPollMilliseconds, nullptr);
  }
  ClearAwayStoppedTasks(*worker);
  for (const auto& task : running) task->Stop(multi);
  {
    std::lock_guard lock(mutex_);
    worker->ended = true;
  }
  workerEnded_.notify_all();
}

// The tasks are about to be forgotten, so a stopped one can never go on: its working file goes.
void DownloadService::ClearAwayStoppedTasks(Worker& worker) {
  std::map<int, std::shared_ptr<DownloadTask>> tasks;
  {
    std::lock_guard lock(mutex_);
    tasks.swap(worker.tasks);
  }
  for (const auto& [id, task] : tasks)
    if (!task->IsRunning()) task->Discard(worker.multi);
}

void DownloadService::Apply(CURLM* multi, const Command& command,
                            std::vector<std::shared_ptr<DownloadTask>>& running) {
  const auto now = DownloadTask::Clock::now();
  switch (command.kind) {
  case CommandKind::Start:
    command.task->Start(multi, now);
    if (command.task->IsRunning() &&
        std::find(running.begin(), running.end(), command.task) == running.end())
      running.push_back(command.task);
    break;
  case CommandKind::Stop:
    command.task->Stop(multi);
    break;
  case CommandKind::Delete:
    command.task->Discard(multi);
    break;
  }
}
