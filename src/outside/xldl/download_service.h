#pragma once
// The library's one thread and its table of tasks. The thread alone drives the transfers; the
// exports hand it commands and read the tasks' progress. The service is never destroyed: at exit
// its thread is stopped, waited for a second at most, and left at that.

#include "outside/xldl/download_task.h"

#include <curl/curl.h>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class DownloadService {
public:
  static DownloadService& Instance();

  // Starts the thread; true when it runs.
  bool Init();
  // Carries out the commands already given, stops every task and the thread, and forgets the
  // tasks. A task deleted or stopped before has lost its working file when this returns; one
  // still running keeps it. Waits at most about a second for the thread.
  void UnInit();

  // A task id, or 0 when the library is not started.
  [[nodiscard]] int Create(TaskRequest request, DownloadSettings settings);
  // False for an unknown id.
  bool Start(int id);
  bool Stop(int id);
  bool Delete(int id);
  [[nodiscard]] bool Query(int id, TaskProgress& progress);

private:
  enum class CommandKind { Start, Stop, Delete };
  struct Command {
    CommandKind kind;
    std::shared_ptr<DownloadTask> task;
  };

  // One run of the thread, from Init to UnInit, shared by both under the mutex. A thread that
  // UnInit gave up on touches only its own run, so a later Init starts clean.
  struct Worker {
    ~Worker() { curl_multi_cleanup(multi); }
    CURLM* multi = nullptr;
    std::vector<Command> commands;
    // The tasks UnInit handed over when it stopped the run, for the thread to end.
    std::map<int, std::shared_ptr<DownloadTask>> tasks;
    bool stopping = false;
    bool ended = false;
  };

  DownloadService() = default;
  bool Send(int id, CommandKind kind);
  void Run(std::shared_ptr<Worker> worker);
  static void Apply(CURLM* multi, const Command& command,
                    std::vector<std::shared_ptr<DownloadTask>>& running);
  void ClearAwayStoppedTasks(Worker& worker);
  static void StopAtExit();

  std::mutex mutex_;
  std::condition_variable workerEnded_;
  std::map<int, std::shared_ptr<DownloadTask>> tasks_;
  int nextId_ = 1;
  bool exitHookSet_ = false;
  std::shared_ptr<Worker> worker_; // null while the library is not started
  std::thread thread_;
};
