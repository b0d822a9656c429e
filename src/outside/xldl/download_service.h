#pragma once
// The library's one thread and its table of tasks. The thread alone drives the transfers; the
// exports hand it commands and read the tasks' progress. The service is never destroyed: at exit
// its thread is stopped (while the libraries it uses are still whole) and left at that.

#include "outside/xldl/download_task.h"

#include <curl/curl.h>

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
  // Stops every task and the thread, and forgets the tasks.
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

  DownloadService() = default;
  bool Send(int id, CommandKind kind);
  void Run();
  void Apply(const Command& command, std::vector<std::shared_ptr<DownloadTask>>& running);
  static void StopAtExit();

  std::mutex mutex_;
  std::map<int, std::shared_ptr<DownloadTask>> tasks_;
  std::vector<Command> commands_;
  int nextId_ = 1;
  bool stopping_ = false;
  bool exitHookSet_ = false;
  CURLM* multi_ = nullptr;
  std::thread thread_;
};
