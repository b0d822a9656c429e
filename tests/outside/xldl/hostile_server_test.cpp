// Hostile servers, each met by the library itself and by its command-line front end
// "MiniThunderPlatform.exe": a final file always holds exactly one version of the file, a trickle
// or a dribble ends with a timeout and leaves no working file, a 206 holding more than was asked,
// or missing the asked start, still gives the file byte for byte, a server that gives only parts
// of the file ends the task failed, an answer whose status carries no file ends it as a bad
// address, a 200 holding a part is never the file, a range refused for now is asked again, a range
// that has all its bytes is done however its connection ends, coded ranges are read as one stream,
// a link or a pipe planted at the working name is never written through, and a second download to
// the name that a download is writing leaves that one alone.

#include "hostile_server.h"
#include "range_answers.h"
#include "task_record_builder.h"

#include "support/sandbox.h"
#include "support/scoped_environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace xldl_testing;

constexpr std::size_t kPiece = 16 * 1024;
constexpr std::size_t kFileSize = 40 * kPiece + 5;

enum class Way { Library, FrontEnd };

struct Outcome {
  bool complete = false;
  int error = -1; // the library's error code when the download failed
};

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

bool AskedWithoutRange(const std::vector<testing_support::ReceivedRequest>& requests) {
  return std::any_of(requests.begin(), requests.end(),
                     [](const auto& request) { return request.HeaderCount("Range") == 0; });
}

class HostileDownload : public testing::TestWithParam<Way> {
protected:
  void SetUp() override {
    environment_.Set("ORVANE_XLDL_PIECE_BYTES", std::to_string(kPiece));
    environment_.Set("ORVANE_XLDL_RETRY_PAUSE_MS", "20");
    folder_ = sandbox_.root() / "下载";
    fs::create_directories(folder_);
  }

  // A download into "video.mp4" in the folder under way: a task of the library in this process,
  // or a front end process of its own.
  struct Running {
    std::int32_t task = 0;
    pid_t child = -1;
    fs::path said; // the front end's standard error
  };

  // Downloads the address into "video.mp4" in the folder, the way the test is run.
  Outcome Fetch(const std::string& url) {
    Running running = Begin(url);
    return End(running);
  }

  Running Begin(const std::string& url) {
    Running running;
    if (GetParam() == Way::Library) {
      EXPECT_EQ(XL_Init(), 1);
      const auto record = TaskRecord({url, "", "", "video.mp4", WindowsFolder(folder_)});
      running.task = XL_CreateTask(record.data());
      EXPECT_EQ(XL_StartTask(running.task), 1);
      return running;
    }
    std::vector<std::string> arguments = {
        (fs::path(XLDLD_FOLDER) / "MiniThunderPlatform.exe").string(), url,
        (folder_ / "video.mp4").string()};
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    running.said = sandbox_.root() / ("stderr" + std::to_string(++begun_) + ".txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, running.said.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (posix_spawn(&running.child, argv[0], &actions, nullptr, argv.data(), environ) != 0)
      running.child = -1;
    posix_spawn_file_actions_destroy(&actions);
    return running;
  }

  // The front end exits with 0 for a complete file, else with 1 after "error N".
  Outcome End(const Running& running) {
    if (GetParam() == Way::Library) {
      const TaskState state = WaitForEnd(running.task);
      XL_DeleteTask(running.task);
      return {state.status == kComplete, state.status == kError ? state.error : -1};
    }
    if (running.child < 0) return {};
    // A download that never ends is ended here, as the library's own wait ends after a minute.
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (waitpid(running.child, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(running.child, SIGKILL);
        waitpid(running.child, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!WIFEXITED(status)) return {};
    Outcome outcome{WEXITSTATUS(status) == 0, -1};
    const std::string text = ReadWhole(running.said);
    if (const std::size_t at = text.rfind("error "); WEXITSTATUS(status) == 1 && at != text.npos)
      outcome.error = std::stoi(text.substr(at + 6));
    return outcome;
  }

  std::vector<std::string> FolderHolds() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder_))
      found.push_back(entry.path().filename().string());
    return found;
  }

  testing_support::Sandbox sandbox_;
  testing_support::ScopedEnvironment environment_;
  fs::path folder_;
  int begun_ = 0;
};

TEST_P(HostileDownload, AFileThatChangesWithEveryRequestEndsAsOneWholeVersionOrNone) {
  const struct {
    const char* what;
    Hostility hostility;
    const char* retries;
    bool completes;
  } cases[] = {
      {"If-Range honoured", Hostility::ChangesHonouringIfRange, "5", true},
      {"Last-Modified only", Hostility::ChangesWithLastModifiedOnly, "5", true},
      {"If-Range ignored", Hostility::ChangesIgnoringIfRange, "5", true},
      {"ETag dropped, Last-Modified newer", Hostility::DropsTheETagAndChangesLastModified, "5",
       true},
      {"no retries left", Hostility::ChangesHonouringIfRange, "0", false},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    environment_.Set("ORVANE_XLDL_RETRIES", test.retries);
    HostileServer server(test.hostility, kFileSize);
    const Outcome outcome = Fetch(server.Url());
    const auto versions = server.Versions();
    ASSERT_GT(versions.size(), 1u) << "the file changed";
    EXPECT_EQ(outcome.complete, test.completes);
    if (outcome.complete) {
      const std::string saved = ReadWhole(folder_ / "video.mp4");
      EXPECT_NE(std::find(versions.begin(), versions.end(), saved), versions.end())
          << "the file mixes versions";
      EXPECT_EQ(FolderHolds(), std::vector<std::string>{"video.mp4"});
    } else {
      EXPECT_EQ(outcome.error, 6);
      EXPECT_EQ(FolderHolds(), std::vector<std::string>{});
    }
    // Every range after the first names the first answer's version.
    const auto requests = server.Requests();
    const std::string first = test.hostility == Hostility::ChangesWithLastModifiedOnly
                                  ? "Mon, 14 Sep 2020 12:26:40 GMT"
                                  : "\"v1\"";
    EXPECT_EQ(requests.front().HeaderCount("If-Range"), 0);
    for (std::size_t i = 1; i < requests.size(); ++i) {
      if (requests[i].HeaderCount("Range") == 0) continue;
      EXPECT_EQ(requests[i].HeaderValue("If-Range"), first) << requests[i].HeaderValue("Range");
    }
    fs::remove(folder_ / "video.mp4");
  }
}

TEST_P(HostileDownload, ATrickleOrADribbleEndsWithTimeoutWhateverItsConnectionsDoAndLeavesNothing) {
  const struct {
    const char* what;
    Hostility hostility;
    const char* stallMs;
    const char* retries;
    std::size_t mostRequests;
  } cases[] = {
      // Three attempts of a stall time each at most; the task's own floor may end it sooner.
      {"a trickle", Hostility::Trickles, "300", "2", 3},
      // Every connection ends before a stall time; only the task's floor can end the task.
      {"a dribble, the task's floor across retries", Hostility::Dribbles, "500", "100", 99},
      // The task's floor would wait long; each range runs out of retries that gain too little.
      {"a dribble, retries that each gain too little", Hostility::Dribbles, "5000", "2", 99},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    environment_.Set("ORVANE_XLDL_STALL_MS", test.stallMs);
    environment_.Set("ORVANE_XLDL_RETRIES", test.retries);
    HostileServer server(test.hostility, kFileSize);
    const auto start = std::chrono::steady_clock::now();
    const Outcome outcome = Fetch(server.Url());
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(outcome.complete);
    EXPECT_EQ(outcome.error, 64);
    EXPECT_EQ(FolderHolds(), std::vector<std::string>{});
    // About a second, with room for a loaded machine; left alone, a dribble goes on for minutes.
    EXPECT_LT(took, std::chrono::seconds(10));
    EXPECT_LE(server.Requests().size(), test.mostRequests);
  }
}

TEST_P(HostileDownload, AServerThatEndsEachAnswerEarlyButFastGivesTheWholeFile) {
  // Each answer brings far less than a stall time's worth at the least speed, but at once: the
  // attempts make progress, and two retries are never spent.
  environment_.Set("ORVANE_XLDL_STALL_MS", "10000");
  environment_.Set("ORVANE_XLDL_RETRIES", "2");
  environment_.Set("ORVANE_XLDL_RETRY_PAUSE_MS", "10");
  HostileServer server(Hostility::CutsEachRangeShortAtOnce, kFileSize);
  const Outcome outcome = Fetch(server.Url());
  ASSERT_TRUE(outcome.complete) << "error " << outcome.error;
  EXPECT_TRUE(ReadWhole(folder_ / "video.mp4") == server.Versions().front());
  EXPECT_EQ(FolderHolds(), std::vector<std::string>{"video.mp4"});
}

TEST_P(HostileDownload, A206HoldingOtherBytesThanAskedGivesTheFileByteForByte) {
  for (const Hostility hostility :
       {Hostility::AnswersMoreThanAsked, Hostility::AnswersTheWholeFile,
        Hostility::AnswersFromTheFileStart, Hostility::AnswersTheBytesBeforeTheAsked}) {
    SCOPED_TRACE(static_cast<int>(hostility));
    HostileServer server(hostility, kFileSize);
    const Outcome outcome = Fetch(server.Url());
    ASSERT_TRUE(outcome.complete) << "error " << outcome.error;
    EXPECT_TRUE(ReadWhole(folder_ / "video.mp4") == server.Versions().front());
    EXPECT_EQ(FolderHolds(), std::vector<std::string>{"video.mp4"});
    fs::remove(folder_ / "video.mp4");
  }
}

TEST_P(HostileDownload, AServerThatGivesOnlyPartsOfTheFileEndsTheTaskFailedAndLeavesNothing) {
  const struct {
    const char* what;
    Hostility hostility;
    int error;
  } cases[] = {
      {"a part for the whole", Hostility::RefusesRangesAndAnswersTheWholeWithAPart, 5},
      {"parts of new versions", Hostility::RefusesTheFirstRangeThenGivesPartsOfNewVersions, 6},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    HostileServer server(test.hostility, kFileSize);
    const Outcome outcome = Fetch(server.Url());
    EXPECT_FALSE(outcome.complete);
    EXPECT_EQ(outcome.error, test.error);
    EXPECT_EQ(FolderHolds(), std::vector<std::string>{});
  }
}

TEST_P(HostileDownload, AnAnswerWhoseStatusCarriesNoFileEndsTheTaskAsABadAddressAndLeavesNothing) {
  for (const Hostility hostility :
       {Hostility::RedirectsNowhere, Hostility::AnswersNotModified, Hostility::AnswersNoContent}) {
    SCOPED_TRACE(static_cast<int>(hostility));
    HostileServer server(hostility, kFileSize);
    const Outcome outcome = Fetch(server.Url());
    EXPECT_FALSE(outcome.complete);
    EXPECT_EQ(outcome.error, 16);
    EXPECT_EQ(FolderHolds(), std::vector<std::string>{});
  }
}

TEST_P(HostileDownload, APartIsNeverCompletedAsTheWholeFile) {
  const struct {
    const char* what;
    Hostility hostility;
    bool asksAgainAsOneStream;
  } cases[] = {
      {"a 200 with the part's Content-Range", Hostility::AnswersARangeWith200, true},
      {"a 200 with the part's length", Hostility::AnswersARangeWith200AndTheWholeFilesRange, true},
      {"a 200 with the whole file's Content-Range, ended after the part",
       Hostility::AnswersARangeWith200AndTheWholeFilesRangeWithoutLength, true},
      {"a 206 whose status line only libcurl reads", Hostility::PutsTwoBlanksBeforeTheStatus,
       false},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    HostileServer server(test.hostility, kFileSize);
    const Outcome outcome = Fetch(server.Url());
    ASSERT_TRUE(outcome.complete) << "error " << outcome.error;
    EXPECT_TRUE(ReadWhole(folder_ / "video.mp4") == server.Versions().front());
    EXPECT_EQ(FolderHolds(), std::vector<std::string>{"video.mp4"});
    EXPECT_EQ(AskedWithoutRange(server.Requests()), test.asksAgainAsOneStream);
    fs::remove(folder_ / "video.mp4");
  }
}

TEST_P(HostileDownload, ARangeRefusedForNowKeepsWhatIsWrittenAndIsAskedAgainAfterAPause) {
  using std::chrono::seconds;
  const struct {
    const char* what;
    Hostility hostility;
    const char* stallMs; // the longest pause a refusal gets
    seconds leastTime;
    bool startsOver;
  } cases[] = {
      {"503 for a second", Hostility::RefusesTheThirdRequestForASecond, "30000", seconds(1), false},
      {"503 for an hour, waited a stall time", Hostility::RefusesTheThirdRequestForAnHour, "1000",
       seconds(1), false},
      {"503 for longer than a clock counts, waited a stall time",
       Hostility::RefusesTheThirdRequestForAeons, "1000", seconds(1), false},
      {"429 beyond two at once", Hostility::RefusesMoreThanTwoAtOnce, "30000", seconds(0), false},
      // A range past the end while the length is known: the file has changed.
      {"416 for a later range", Hostility::RefusesTheThirdRangeAsUnsatisfiable, "30000", seconds(0),
       true},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    environment_.Set("ORVANE_XLDL_STALL_MS", test.stallMs);
    HostileServer server(test.hostility, kFileSize);
    const auto start = std::chrono::steady_clock::now();
    const Outcome outcome = Fetch(server.Url());
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(outcome.complete) << "error " << outcome.error;
    EXPECT_TRUE(ReadWhole(folder_ / "video.mp4") == server.Versions().front());
    EXPECT_EQ(FolderHolds(), std::vector<std::string>{"video.mp4"});
    EXPECT_GE(took, test.leastTime);
    EXPECT_LT(took, seconds(30));
    const auto requests = server.Requests();
    EXPECT_EQ(AskedWithoutRange(requests), test.startsOver);
    if (test.leastTime.count() > 0) {
      // The refused range itself is asked again, and only it.
      std::map<std::string, int> asked;
      for (const auto& request : requests) ++asked[request.HeaderValue("Range")];
      EXPECT_EQ(std::count_if(asked.begin(), asked.end(),
                              [](const auto& range) { return range.second == 2; }),
                1);
    }
    fs::remove(folder_ / "video.mp4");
  }
}

TEST_P(HostileDownload, AServerThatKeepsRefusingEndsTheTaskOnlyWhenTheRetriesAreSpent) {
  environment_.Set("ORVANE_XLDL_RETRIES", "2");
  HostileServer server(Hostility::RefusesEveryRequestAfterTheFirst, kFileSize);
  const Outcome outcome = Fetch(server.Url());
  EXPECT_FALSE(outcome.complete);
  EXPECT_EQ(outcome.error, 16);
  EXPECT_EQ(FolderHolds(), std::vector<std::string>{});
  // One range was refused three times, and none more often.
  const auto requests = server.Requests();
  std::map<std::string, int> asked;
  for (std::size_t i = 1; i < requests.size(); ++i) ++asked[requests[i].HeaderValue("Range")];
  const int most = std::max_element(asked.begin(), asked.end(), [](const auto& a, const auto& b) {
                     return a.second < b.second;
                   })->second;
  EXPECT_EQ(most, 3);
  EXPECT_LT(requests.size(), 40u);
}

TEST_P(HostileDownload, ARangeWithAllItsBytesIsDoneHoweverItsConnectionEnds) {
  // Not even one retry: a range that has all its bytes has not failed.
  environment_.Set("ORVANE_XLDL_RETRIES", "0");
  // A connection held open is seen to have stopped after a stall time, so that one is short; the
  // other is long enough that a loaded machine never makes a range look stalled.
  const struct {
    Hostility hostility;
    const char* stallMilliseconds;
  } cases[] = {{Hostility::ClosesEachRangeBeforeItsLastChunk, "10000"},
               {Hostility::HoldsEachRangeOpenBeforeItsLastChunk, "1000"}};
  for (const auto& [hostility, stallMilliseconds] : cases) {
    SCOPED_TRACE(static_cast<int>(hostility));
    environment_.Set("ORVANE_XLDL_STALL_MS", stallMilliseconds);
    HostileServer server(hostility, kFileSize);
    const Outcome outcome = Fetch(server.Url());
    ASSERT_TRUE(outcome.complete) << "error " << outcome.error;
    EXPECT_TRUE(ReadWhole(folder_ / "video.mp4") == server.Versions().front());
    EXPECT_EQ(FolderHolds(), std::vector<std::string>{"video.mp4"});
    const auto requests = server.Requests();
    EXPECT_FALSE(AskedWithoutRange(requests)) << "no needless start over";
    for (const auto& request : requests) {
      const auto range = RequestedRange(request, kFileSize);
      EXPECT_TRUE(range && range->first <= range->last) << request.HeaderValue("Range");
    }
    fs::remove(folder_ / "video.mp4");
  }
}

TEST_P(HostileDownload, CodedRangesAreReadAsOneStreamOfTheBytesAsTheyCome) {
  // With the library's own pause between retries, as a crawl from answer to answer would show.
  environment_.Set("ORVANE_XLDL_RETRY_PAUSE_MS", "1000");
  HostileServer server(Hostility::GzipsEveryBody, kFileSize);
  const Outcome outcome = Fetch(server.Url());
  ASSERT_TRUE(outcome.complete) << "error " << outcome.error;
  EXPECT_TRUE(ReadWhole(folder_ / "video.mp4") == Gzipped(server.Versions().front()))
      << "what curl -o saves";
  EXPECT_EQ(FolderHolds(), std::vector<std::string>{"video.mp4"});
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u) << "the first range, then the whole file";
  EXPECT_EQ(requests.back().HeaderCount("Range"), 0);
}

TEST_P(HostileDownload, WhatIsPlantedAtTheWorkingNameIsNeverWrittenThrough) {
  const std::string precious = "the user's own bytes, never to be touched";
  const fs::path planted = sandbox_.root() / "precious.txt";
  const fs::path working = folder_ / "video.mp4.part";
  enum class Planted { Link, Pipe, Leftover };
  const struct {
    const char* what;
    Planted planted;
    Hostility hostility;
    bool completes;
  } cases[] = {
      {"a link, a download that completes", Planted::Link, Hostility::AnswersMoreThanAsked, true},
      {"a link, a download that fails", Planted::Link,
       Hostility::RefusesRangesAndAnswersTheWholeWithAPart, false},
      // Opening a pipe to write would wait for a reader that never comes.
      {"a pipe, a download that completes", Planted::Pipe, Hostility::AnswersMoreThanAsked, true},
      // What a killed download left: nobody holds it.
      {"a leftover working file, a download that completes", Planted::Leftover,
       Hostility::AnswersMoreThanAsked, true},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    std::ofstream(planted, std::ios::binary | std::ios::trunc) << precious;
    if (test.planted == Planted::Pipe) ASSERT_EQ(mkfifo(working.c_str(), 0600), 0);
    else if (test.planted == Planted::Link) fs::create_symlink(planted, working);
    else std::ofstream(working, std::ios::binary) << std::string(2 * kFileSize, 'l');
    HostileServer server(test.hostility, kFileSize);
    const Outcome outcome = Fetch(server.Url());
    EXPECT_EQ(outcome.complete, test.completes) << "error " << outcome.error;
    EXPECT_TRUE(ReadWhole(planted) == precious) << "the link's target was written";
    if (test.completes) {
      EXPECT_FALSE(fs::is_symlink(folder_ / "video.mp4"));
      EXPECT_TRUE(ReadWhole(folder_ / "video.mp4") == server.Versions().front());
      EXPECT_EQ(FolderHolds(), std::vector<std::string>{"video.mp4"});
      fs::remove(folder_ / "video.mp4");
    } else {
      EXPECT_EQ(FolderHolds(), std::vector<std::string>{});
    }
  }
}

TEST_P(HostileDownload, ASecondDownloadToTheSameNameFailsAtOnceAndTheFirstCompletes) {
  HostileServer server(Hostility::HoldsLaterAnswers, kFileSize);
  const fs::path working = folder_ / "video.mp4.part";
  const Running first = Begin(server.Url());
  // Once a later range is asked for, the first download writes into its working file.
  for (int i = 0; i < 1000 && server.Requests().size() < 2; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_GE(server.Requests().size(), 2u);
  struct stat before {};
  ASSERT_EQ(lstat(working.c_str(), &before), 0);

  const Running second = Begin(server.Url());
  const Outcome secondOutcome = End(second);
  EXPECT_FALSE(secondOutcome.complete);
  EXPECT_EQ(secondOutcome.error, 1);
  // The first download's file is where it was, as it was.
  struct stat after {};
  ASSERT_EQ(lstat(working.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_size, before.st_size);
  EXPECT_EQ(FolderHolds(), std::vector<std::string>{"video.mp4.part"});

  server.Release();
  const Outcome firstOutcome = End(first);
  ASSERT_TRUE(firstOutcome.complete) << "error " << firstOutcome.error;
  EXPECT_TRUE(ReadWhole(folder_ / "video.mp4") == server.Versions().front());
  EXPECT_EQ(FolderHolds(), std::vector<std::string>{"video.mp4"});
}

INSTANTIATE_TEST_SUITE_P(LibraryAndFrontEnd, HostileDownload,
                         testing::Values(Way::Library, Way::FrontEnd),
                         [](const testing::TestParamInfo<Way>& info) {
                           return info.param == Way::Library ? "Library" : "FrontEnd";
                         });

} // namespace
