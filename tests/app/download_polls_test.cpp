// The download's polling, against the stand-in download library whose answers the test sets: what
// the status line shows for each reading, and how each end of a task ends the download.

#include "app/app_state.h"
#include "app/download_request.h"
#include "app/engine_start.h"
#include "app/main_window.h"
#include "app/program_start.h"
#include "app_window_test.h"
#include "embedded/EngineStampName.h"
#include "engine/engine_test_support.h"
#include "engine/task_records.h"
#include "platform/gui/window_runtime.h"
#include "platform/kernel/gbk_literal.h"
#include "support/modal_answer.h"
#include "support/service_double.h"

#include <QApplication>
#include <QTimer>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace main_window;
using testing_support::AnswerNextModal;
using testing_support::ServiceHost;

constexpr std::int32_t kDownloading = 3;
constexpr std::int32_t kComplete = 4;
constexpr std::int32_t kError = 1;
constexpr std::int32_t kNoItem = 0;

ControlRef Control(const char* name) { return {kWindow, name}; }

// The whole record is zeroed first, so every field not passed in reads as zero. It is returned by
// unique_ptr so that a case table can hold it and use null to mean that queries fail.
std::unique_ptr<TaskInfo> Info(std::int32_t status, float percent = 0, std::int64_t size = 0,
                               std::int32_t speed = 0, std::int32_t error = 0) {
  auto info = std::make_unique<TaskInfo>();
  std::memset(info.get(), 0, sizeof(TaskInfo));
  info->Status = status;
  info->ErrorCode = error;
  info->Percent = percent;
  info->TotalSize = size;
  info->Speed = speed;
  return info;
}

// Takes the low byte of each two-byte unit and stops at the first zero pair or when under two
// bytes remain. For example, the bytes 'h',0,'i',0,0,0 give "hi". Only ASCII text survives this.
std::string UnitsToAscii(const std::uint8_t* units, std::size_t size) {
  std::string text;
  for (std::size_t i = 0; i + 1 < size && (units[i] != 0 || units[i + 1] != 0); i += 2)
    text += static_cast<char>(units[i]);
  return text;
}

class DownloadPolls : public app_test::MainWindowTest {
protected:
  // The engine folder looks unpacked by this build but holds no library, so the window unpacks
  // nothing and binds the stand-in beside the program.
  void BeforeWindowOpens() override {
    app_test::MainWindowTest::BeforeWindowOpens();
    // The engine folder sits in the sandbox's temp folder, so each test starts with its own.
    const std::filesystem::path engine = sandbox_->tempDir() / "xldld" / "XLDld";
    std::filesystem::create_directories(engine);
    std::ofstream(engine / "MiniThunderPlatform.exe") << "present";
    const auto stamp = EngineStampName();
    // The stamp file is made empty; only its name is written.
    std::ofstream(engine / std::string(stamp.begin(), stamp.end()));
    CreateEngineObject();
  }
  void TearDown() override {
    app_test::MainWindowTest::TearDown();
    // The engine object is cleared after the base tear-down, so the next test does not start with
    // this one's object.
    Globals().SetEngineObject(nullptr);
  }

  static Text StatusLine() { return GetControlText(Control(kStatusLine), property::kText); }
  // Gives true only when both the fetch and the download buttons are enabled; one disabled button
  // makes it false.
  static bool ButtonsEnabled() {
    return !AsBool(GetControlProperty(Control(kFetchButton), property::kDisabled)) &&
           !AsBool(GetControlProperty(Control(kDownloadButton), property::kDisabled));
  }

  // Runs a download whose task first answers with `first`; once the status line shows
  // `expected`, the task completes. Gives the download's result; `shown` gets what the line
  // showed then, and whether the buttons were disabled meanwhile.
  std::int32_t RunUntilShown(const TaskInfo* first, const Text& expected, Text* shown,
                             bool* buttonsDisabled) {
    // The first reading is set before the download starts, so its first poll already sees it.
    if (first != nullptr) library_.SetInfo(*first);
    else library_.FailQueries();
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      // Until the line shows `expected`, the reading stays as it is, so each poll gets the same
      // answer again.
      if (StatusLine() != expected) return;
      // The watch is stopped before completing the task, so the completion is set only once.
      watch.stop();
      *shown = StatusLine();
      *buttonsDisabled = !ButtonsEnabled();
      library_.SetInfo(*Info(kComplete, 1.0f));
    });
    // The 5 ms ticks fire while RunDownload runs, and that is how the task reaches completion.
    // Without a match, the task never completes.
    watch.start(5);
    return RunDownload("https://cdn.example/stream.mp4", "part.mp4");
  }

  engine_testing::FakeLibrary library_;
};

TEST_F(DownloadPolls, ShowsEachReadingThenTheCompletion) {
  const struct {
    const char* what;
    std::unique_ptr<TaskInfo> first; // null: the queries fail
    Text expected;
  } cases[] = {
      {"0.004", Info(kDownloading, 0.004f), "即将下载，资源加载中。。。"_gbk},
      {"failed query", nullptr, "即将下载，资源加载中。。。"_gbk},
      {"0.999", Info(kDownloading, 0.999f, 1'999'999, 999'999),
       "下载中。。。。。进度：99%  文件大小：1MB  速度：0MB/S"_gbk},
      {"1", Info(kDownloading, 1.0f, 2'000'000, 1'000'000),
       "下载中。。。。。进度：100%  文件大小：2MB  速度：1MB/S"_gbk},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    // Resetting the line before each case keeps the previous case's completion text from being
    // read as this case's.
    SetControlProperty(Control(kStatusLine), property::kText, "未开始下载"_gbk);
    Text statusAtCompletion;
    // Records the status line at the moment the completion dialog appears, which shows the line is
    // final before the dialog.
    AnswerNextModal([&](QWidget* dialog) {
      EXPECT_EQ(dialog->windowTitle(), "恭喜");
      statusAtCompletion = StatusLine();
      dialog->close();
    });
    Text shown;
    bool buttonsDisabled = false;
    // The "failed query" case shows that a single failing query does not end the download. The
    // loading text stays, and the download waits for a later reading.
    EXPECT_EQ(RunUntilShown(test.first.get(), test.expected, &shown, &buttonsDisabled),
              kDownloadComplete);
    EXPECT_EQ(shown, test.expected);
    // The buttons are off for as long as the task is polled.
    EXPECT_TRUE(buttonsDisabled);
    EXPECT_EQ(statusAtCompletion, "下载完成，进度：100%"_gbk);
    EXPECT_EQ(StatusLine(), "下载完成，进度：100%"_gbk);
    EXPECT_TRUE(ButtonsEnabled());
  }
}

TEST_F(DownloadPolls, HandsTheEngineTheTaskOfTheDownload) {
  Globals().Set(AppText::DownloadFolder, "Z:\\tmp\\videos\\");
  // The task is complete from the first query, so the download ends at once and only its call to
  // the library matters here.
  library_.SetInfo(*Info(kComplete, 1.0f));
  // The window's engine start calls the library too; only the download's calls are looked at.
  ASSERT_TRUE(WaitForEngineStart());
  library_.Calls();
  EXPECT_EQ(RunDownload("https://cdn.example/stream.mp4?x=1", "part 1080P.mp4"), kDownloadComplete);
  const std::vector<std::string> calls = library_.Calls();
  ASSERT_GE(calls.size(), 1u);
  EXPECT_EQ(calls[0], "XL_CreateTask");
  const auto params = std::make_unique<TaskParams>(library_.Params());
  // The task's strings are two-byte units and are read back through UnitsToAscii.
  EXPECT_EQ(UnitsToAscii(params->TaskUrl.data(), params->TaskUrl.size()),
            "https://cdn.example/stream.mp4?x=1");
  // The referrer is the web host of the service double, not the stream's host.
  EXPECT_EQ(UnitsToAscii(params->RefererUrl.data(), params->RefererUrl.size()),
            "https://" + service_.HostAndPort(ServiceHost::Web));
  EXPECT_EQ(UnitsToAscii(params->Cookies.data(), params->Cookies.size()), "");
  EXPECT_EQ(UnitsToAscii(params->FileName.data(), params->FileName.size()), "part 1080P.mp4");
  EXPECT_EQ(UnitsToAscii(params->SaveFolder.data(), params->SaveFolder.size()),
            "Z:\\tmp\\videos\\");
  EXPECT_EQ(params->OptionA, 0);
  EXPECT_EQ(params->OptionB, 1);
  EXPECT_EQ(params->OptionC, 1);
}

TEST_F(DownloadPolls, ACompleteTaskAtTheFirstPollEndsAtOnceWithoutTheDialog) {
  // Because the task is complete at the first poll, no progress text is ever written. The line
  // keeps its starting text and no dialog opens.
  library_.SetInfo(*Info(kComplete, 1.0f));
  EXPECT_EQ(RunDownload("https://cdn.example/stream.mp4", "part.mp4"), kDownloadComplete);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(StatusLine(), "未开始下载"_gbk);
  EXPECT_TRUE(ButtonsEnabled());
}

TEST_F(DownloadPolls, ATaskTheEngineDoesNotMakeEndsTheDownloadWithTheButtonsOn) {
  // A refused task ends with kDownloadNotCreated before any polling, so the status line is never
  // touched.
  library_.RefuseTasks();
  EXPECT_EQ(RunDownload("https://cdn.example/stream.mp4", "part.mp4"), kDownloadNotCreated);
  EXPECT_EQ(StatusLine(), "未开始下载"_gbk);
  EXPECT_TRUE(ButtonsEnabled());
}

TEST_F(DownloadPolls, AFailedTaskEndsTheDownloadSayingWhy) {
  const struct {
    const char* what;
    std::unique_ptr<TaskInfo> info; // null: the queries fail
    Text status;
  } cases[] = {
      {"stalled", Info(kError, 0.3f, 0, 0, 64), "下载失败：任务超时"_gbk},
      {"bad address", Info(kError, 0, 0, 0, 16), "下载失败：无效的DOWN地址"_gbk},
      {"code without a name", Info(kError, 0, 0, 0, 99), "下载失败"_gbk},
      {"task gone", Info(kNoItem), "下载失败：未知错误"_gbk},
      {"queries keep failing", nullptr, "下载失败"_gbk},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    // Each case sets the library before its own download. Queries that keep failing end as a
    // failure, unlike the single failure in the first test.
    if (test.info) library_.SetInfo(*test.info);
    else library_.FailQueries();
    EXPECT_EQ(RunDownload("https://cdn.example/stream.mp4", "part.mp4"), kDownloadFailed);
    EXPECT_EQ(StatusLine(), test.status);
    EXPECT_TRUE(ButtonsEnabled());
    // A failed download leaves no dialog open.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
}

} // namespace
