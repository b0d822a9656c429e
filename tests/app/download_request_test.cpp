// Downloading a part: the proposed name, the progress texts, and the whole road through the main
// window against the local double of the service and the real download library.

#include "app/app_state.h"
#include "app/download_request.h"
#include "app/engine_start.h"
#include "app/main_window.h"
#include "app/program_start.h"
#include "app_window_test.h"
#include "embedded/EngineArchive.h"
#include "embedded/EngineStampName.h"
#include "engine/archive_extraction.h"
#include "engine/sevenzip_install.h"
#include "fake_desktop.h"
#include "platform/dll/dll_load_folder.h"
#include "platform/fs/file_operations.h"
#include "platform/fs/folder_placement.h"
#include "platform/fs/special_folders.h"
#include "platform/gui/list_view.h"
#include "platform/gui/threads.h"
#include "platform/gui/window_runtime.h"
#include "platform/kernel/gbk_literal.h"
#include "platform/kernel/gbk_utf8.h"
#include "process_engine_folder.h"
#include "support/http_test_server.h"
#include "support/lock_holding_process.h"
#include "support/modal_answer.h"
#include "support/service_double.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace main_window;
using app_test::Find;
using testing_support::AnswerNextModal;
using testing_support::ExampleVideo;
using testing_support::ServiceDouble;
using testing_support::ServiceFault;
using testing_support::ServiceHost;
using testing_support::ServiceVideo;
using testing_support::WaitUntil;

ControlRef Control(const char* name) { return {kWindow, name}; }

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

TEST(ProposedFileName, TakesTheTitleTheQualityLabelAndTheStreamFormat) {
  const struct {
    Text title;
    Text column;
    Text name;
  } cases[] = {
      {"第1P"_gbk, "1080P flv", "第1P 1080P.flv"_gbk},
      {"第1P"_gbk, "1080P mp4", "第1P 1080P.mp4"_gbk},
      {"第1P"_gbk, "1080P FLV", "第1P 1080P.mp4"_gbk}, // the search is case-sensitive
      {"第1P"_gbk, "", "第1P 1080P.mp4"_gbk},
      {"a/b\\c:d?e\tf"_gbk, "1080P mp4", "a_b_c_d_e_f 1080P.mp4"},
      {"数据"_gbk, "1080P flv", "数据 1080P.flv"_gbk}, // 数 ends in the byte of "\"
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.title + " / " + test.column);
    EXPECT_EQ(ProposedFileName(test.title, "1080P", test.column), test.name);
  }
}

TEST(ProposedFileName, TitlesWithCharactersGbkLacksOrAccentsGiveSafeNames) {
  // As the lookup hands them on: the service's UTF-8 made GBK, with "?" for what GBK lacks.
  const struct {
    const char* utf8;
    const char* name;
  } cases[] = {
      {"猫 😺 视频", "猫 _ 视频 1080P.mp4"},
      {"Café à la crème", "Café à la crème 1080P.mp4"}, // GBK has these
      {"Façade niño", "Fa_ade ni_o 1080P.mp4"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.utf8);
    EXPECT_EQ(ProposedFileName(Utf8ToGbk(test.utf8), "1080P", "1080P mp4"), Utf8ToGbk(test.name));
  }
}

TEST(ProposedFileName, IsCutToFitInAFolderEntryKeepingLabelAndExtension) {
  // A name takes at most 255 bytes on disk.
  const struct {
    Text title;
    Text kept; // of the title
  } cases[] = {
      {Text(300, 'a'), Text(245, 'a')},
      {Text(245, 'b'), Text(245, 'b')},
      {Text(246, 'c'), Text(245, 'c')},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.title.size());
    EXPECT_EQ(ProposedFileName(test.title, "1080P", "flv"), test.kept + " 1080P.flv");
  }
  // A Chinese character takes three bytes on disk and is never cut in half.
  Text wide;
  for (int i = 0; i < 81; ++i) wide += "视"_gbk;
  EXPECT_EQ(ProposedFileName(wide, "1080P", "mp4"), wide + " 1080P.mp4");
  EXPECT_EQ(ProposedFileName(wide, "1080P60", "mp4"), wide + " 1080P60.mp4");
  EXPECT_EQ(ProposedFileName(wide + "视"_gbk, "1080P60", "mp4"), wide + " 1080P60.mp4");
}

TEST(ProgressText, ShowsTruncatedPercentAndWholeMegabytes) {
  const struct {
    float percent;
    std::int64_t size;
    std::int32_t speed;
    int shown;
    Text text;
  } cases[] = {
      {0.004f, 0, 0, 0, "下载中。。。。。进度：0%  文件大小：0MB  速度：0MB/S"_gbk},
      {0.999f, 1'999'999, 999'999, 99, "下载中。。。。。进度：99%  文件大小：1MB  速度：0MB/S"_gbk},
      {1.0f, 2'000'000, 1'000'000, 100,
       "下载中。。。。。进度：100%  文件大小：2MB  速度：1MB/S"_gbk},
      {0.5f, 5'368'709'120, 2'147'483'647, 50,
       "下载中。。。。。进度：50%  文件大小：5368MB  速度：2147MB/S"_gbk},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.percent);
    EXPECT_EQ(PercentShown(test.percent), test.shown);
    EXPECT_EQ(ProgressText(test.percent, test.size, test.speed), test.text);
  }
}

class DownloadRequest : public app_test::MainWindowTest {
protected:
  void SetUp() override {
    app_test::MainWindowTest::SetUp();
    if (HasFatalFailure()) return;
    video_ = ExampleVideo("BV1download", 3);
    video_.parts[1].title = "第2P: a/b 😺 Façade";
    video_.streamSize = 96 * 1024;
    service_.AddVideo(video_);
    folder_ = sandbox_->root() / "downloads";
    std::filesystem::create_directories(folder_);
    // A cancelled save must not fall back to a file in the current folder.
    previousFolder_ = std::filesystem::current_path();
    std::filesystem::create_directories(sandbox_->root() / "work");
    std::filesystem::current_path(sandbox_->root() / "work");
  }
  void TearDown() override {
    std::filesystem::current_path(previousFolder_);
    app_test::MainWindowTest::TearDown();
    Globals().SetEngineObject(nullptr);
  }
  // The window unpacks and starts the engine, as at the program's start.
  void BeforeWindowOpens() override {
    app_test::MainWindowTest::BeforeWindowOpens();
    CreateEngineObject();
    InstallSevenZipDll();
    app_test::LinkProcessEngineFolder(*sandbox_);
  }

  void LookUp() {
    SetControlProperty(Control(kInput), property::kText, video_.bvid);
    SetControlProperty(Control(kDownloadButton), property::kContent, Text());
    QTest::mouseClick(Find<QAbstractButton>(kWindow, kFetchButton), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([] {
      return ButtonsEnabled() && DownloadCaption() == "下载选中视频"_gbk;
    })) << "the lookup did not end";
  }
  static Text DownloadCaption() {
    return GetControlText(Control(kDownloadButton), property::kContent);
  }
  static bool ButtonsEnabled() {
    return !AsBool(GetControlProperty(Control(kFetchButton), property::kDisabled)) &&
           !AsBool(GetControlProperty(Control(kDownloadButton), property::kDisabled));
  }
  static Text StatusLine() { return GetControlText(Control(kStatusLine), property::kText); }
  static void SelectRow(int row) {
    auto* list = Find<QTreeWidget>(kWindow, kParts);
    list->clearSelection();
    if (row >= 0) list->setCurrentItem(list->topLevelItem(row));
  }
  static void PressDownload() {
    QTest::mouseClick(Find<QAbstractButton>(kWindow, kDownloadButton), Qt::LeftButton);
  }

  // Answers the save dialog: records the name it proposes, then saves under `name` in the
  // download folder (the proposed name when empty), or cancels when `accept` is false.
  void AnswerSaveDialog(bool accept, const QString& name, const std::function<void()>& then) {
    AnswerNextModal([=, this](QWidget* dialog) {
      auto* box = qobject_cast<QFileDialog*>(dialog);
      ASSERT_NE(box, nullptr);
      auto* edit = box->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      proposed_ = edit->text();
      if (!accept) {
        box->reject();
        return;
      }
      box->setDirectory(QString::fromStdString(folder_.string()));
      // Typed as a user types it, into the focused box: the name then replaces a file of the
      // proposed name that the dialog's list shows selected.
      QApplication::setActiveWindow(box);
      edit->setFocus();
      edit->setText(name.isEmpty() ? proposed_ : name);
      QMetaObject::invokeMethod(box, "accept");
      if (then) then();
    });
  }

  std::vector<testing_support::ReceivedRequest> StreamRequests() const {
    return service_.Requests(ServiceHost::Stream);
  }

  ServiceVideo video_;
  std::filesystem::path folder_;
  std::filesystem::path previousFolder_;
  QString proposed_;
};

TEST_F(DownloadRequest, WithoutASelectedRowOnlyWarns) {
  LookUp();
  SelectRow(-1);
  QString title, message;
  AnswerNextModal([&](QWidget* dialog) {
    title = dialog->windowTitle();
    message = dialog->findChild<QLabel*>()->text();
    dialog->close();
  });
  PressDownload();
  EXPECT_EQ(title, "告警 :");
  EXPECT_EQ(message, "请选择一项视频后再点击下载");
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(StreamRequests().empty());
  EXPECT_EQ(StatusLine(), "未开始下载"_gbk);
}

TEST_F(DownloadRequest, SavesTheSelectedPartByteForByteWhereTheDialogSays) {
  const struct {
    const char* what;
    int row;
    QString chosenName; // empty: the proposed one
    bool keepTicked;
    QString proposed;
  } cases[] = {
      {"proposed name, folder opened", 0, "", true, "第1P 1080P.mp4"},
      {"name typed in the dialog, folder not opened", 1, "mine.mp4", false,
       "第2P_ a_b _ Fa_ade 1080P.mp4"},
  };
  LookUp();
  const std::filesystem::path shots(ORVANE_TEST_BINARY_DIR);
  EXPECT_TRUE(app_test::FindWindow(kWindow)->grab().save(
      QString::fromStdString((shots / "main_window_after_lookup.png").string()), "PNG"));
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    const std::filesystem::path desktopFolder =
        sandbox_->root() / ("desktop" + std::to_string(test.row));
    std::filesystem::create_directories(desktopFolder);
    app_test::FakeDesktop desktop(desktopFolder);
    service_.Reset();
    service_.AddVideo(video_);
    SelectRow(test.row);
    QString title, message, checkCaption;
    int buttons = -1;
    AnswerSaveDialog(true, test.chosenName, [&] {
      AnswerNextModal([&](QWidget* dialog) {
        title = dialog->windowTitle();
        message = dialog->findChild<QLabel*>()->text();
        buttons = static_cast<int>(dialog->findChildren<QPushButton*>().size());
        auto* check = dialog->findChild<QCheckBox*>();
        ASSERT_NE(check, nullptr);
        checkCaption = check->text();
        EXPECT_TRUE(check->isChecked());
        EXPECT_EQ(StatusLine(), "下载完成，进度：100%"_gbk);
        check->setChecked(test.keepTicked);
        dialog->close();
      });
    });
    // What the status line shows while the download runs.
    std::vector<Text> shown;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (shown.empty() || shown.back() != StatusLine()) shown.push_back(StatusLine());
    });
    SetControlProperty(Control(kStatusLine), property::kText, "未开始下载"_gbk);
    watch.start(5);
    PressDownload();
    watch.stop();

    EXPECT_EQ(proposed_, test.proposed);
    // Which texts a tick of the watch falls on depends on the machine; each is one of the
    // download's texts, and the completion dialog checks the last one.
    for (const Text& text : shown)
      EXPECT_TRUE(text == "未开始下载"_gbk || text == "即将下载，资源加载中。。。"_gbk ||
                  text.starts_with("下载中。。。。。进度："_gbk) ||
                  text == "下载完成，进度：100%"_gbk)
          << text;
    Text windowsFolder = "Z:" + folder_.string() + "/";
    std::replace(windowsFolder.begin(), windowsFolder.end(), '/', '\\');
    EXPECT_EQ(Globals().Get(AppText::DownloadFolder), windowsFolder);
    const QString saved = test.chosenName.isEmpty() ? test.proposed : test.chosenName;
    const std::filesystem::path file = folder_ / saved.toStdString();
    EXPECT_TRUE(ReadFile(file) ==
                ServiceDouble::StreamBytes(video_.parts[test.row].cid, 80, video_.streamSize))
        << "the file is not the stream";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), test.row + 1)
        << "only the downloaded files are in the folder";
    EXPECT_EQ(title, "恭喜");
    EXPECT_EQ(message, "下载完成！~");
    EXPECT_EQ(checkCaption, "打开下载目录");
    EXPECT_EQ(buttons, 0);
    EXPECT_EQ(StatusLine(), "下载完成，进度：100%"_gbk);
    EXPECT_TRUE(ButtonsEnabled());
    EXPECT_EQ(GetControlInt(Control(kTimer), property::kText), 1000);
    // The stream went with the web site as referrer and a user agent, and without the session.
    const auto streams = StreamRequests();
    ASSERT_FALSE(streams.empty());
    for (const auto& request : streams) {
      EXPECT_EQ(request.HeaderValue("Referer"),
                "https://" + service_.HostAndPort(ServiceHost::Web));
      EXPECT_FALSE(request.HeaderValue("User-Agent").empty());
      EXPECT_EQ(request.HeaderValue("Cookie"), "");
    }
    if (test.keepTicked) {
      ASSERT_TRUE(WaitUntil([&] { return !desktop.Opened().empty(); }));
      std::string opened = desktop.Opened();
      while (!opened.empty() && (opened.back() == '\n' || opened.back() == '/')) opened.pop_back();
      EXPECT_EQ(opened, folder_.string());
    } else {
      QTest::qWait(200);
      EXPECT_EQ(desktop.Opened(), "");
    }
  }
  EXPECT_TRUE(app_test::FindWindow(kWindow)->grab().save(
      QString::fromStdString((shots / "main_window_after_download.png").string()), "PNG"));
}

// 85 Chinese characters take 255 bytes on disk: behind them " 1080P60.mp4" would make a name of
// 267 bytes. The proposed name is cut to the 255 bytes a folder entry holds, so the working file
// beside it cannot be that name and ".part".
TEST_F(DownloadRequest, ALongTitleIsProposedCutToFitAndATypedNameThatCannotFitFails) {
  const QString title(85, QChar(u'长'));
  const QString typedName = QString(100, QChar(u'长')) + QStringLiteral(".mp4");
  const struct {
    const char* what;
    int row;
    QString chosenName; // empty: the proposed one
    bool completes;
    Text status;
  } cases[] = {
      {"the proposed name", 0, "", true, "下载完成，进度：100%"_gbk},
      {"a typed name of 304 bytes", 1, typedName, false, "下载失败：创建文件失败"_gbk},
  };
  video_ = ExampleVideo("BV1longtitle", 2);
  for (auto& part : video_.parts) part.title = title.toStdString();
  service_.AddVideo(video_);
  service_.SetPlayAnswerRule({.quality = 116});
  LookUp();
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    service_.Reset();
    service_.AddVideo(video_);
    service_.SetPlayAnswerRule({.quality = 116});
    SelectRow(test.row);
    bool completionShown = false;
    AnswerSaveDialog(true, test.chosenName, [&] {
      if (!test.completes) return;
      AnswerNextModal([&](QWidget* dialog) {
        completionShown = true;
        dialog->findChild<QCheckBox*>()->setChecked(false);
        dialog->close();
      });
    });
    PressDownload();
    EXPECT_EQ(proposed_, title.left(81) + QStringLiteral(" 1080P60.mp4"));
    EXPECT_EQ(proposed_.toUtf8().size(), 255);
    EXPECT_EQ(StatusLine(), test.status);
    EXPECT_EQ(completionShown, test.completes);
    EXPECT_TRUE(ButtonsEnabled());
    if (test.completes) {
      EXPECT_TRUE(ReadFile(folder_ / proposed_.toStdString()) ==
                  ServiceDouble::StreamBytes(video_.parts[0].cid, 116, video_.streamSize))
          << "the file is not the stream";
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 1)
          << "only the downloaded file is in the folder";
    } else {
      EXPECT_TRUE(StreamRequests().empty());
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 1)
          << "the typed name made no file";
    }
  }
}

// Answers that wait until the test lets them go, at the latest after ten seconds. Shared with the
// server's threads, so that it outlives a test that ends early.
class StreamGate {
public:
  void Wait() {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(10), [this] { return open_; });
  }
  void Open() {
    const std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

// Picking a quality while a part downloads gives the buttons back when that lookup ends; a guest
// is granted the same quality, so downloading the same part into the same folder again proposes
// the same name. That second download says that it cannot make its file, and the first goes on
// and completes.
TEST_F(DownloadRequest, TheSamePartDownloadedTwiceIntoOneFolderLeavesTheFirstToComplete) {
  service_.SetPlayAnswerRule({.quality = 80});
  const std::string stream = ServiceDouble::StreamBytes(video_.parts[0].cid, 80, video_.streamSize);
  auto gate = std::make_shared<StreamGate>();
  service_.Route(ServiceHost::Stream, "/upgcxcode/",
                 [gate, stream](const testing_support::ReceivedRequest&) {
                   gate->Wait();
                   return testing_support::MakeResponse(200, "OK", {}, stream);
                 });
  LookUp();
  const std::filesystem::path file = folder_ / "第1P 1080P.mp4";
  std::vector<Text> shown;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (shown.empty() || shown.back() != StatusLine()) shown.push_back(StatusLine());
  });
  watch.start(5);
  Text secondStatus;
  bool completionShown = false;
  // Once the first download has made its working file, from inside its polling.
  QTimer again;
  QObject::connect(&again, &QTimer::timeout, [&] {
    if (!std::filesystem::exists(file.string() + ".part")) return;
    again.stop();
    auto* combo = Find<QComboBox>(kWindow, kQuality);
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    ASSERT_TRUE(WaitUntil([] { return ButtonsEnabled(); })) << "the lookup did not end";
    SelectRow(0);
    AnswerSaveDialog(true, {}, {});
    PressDownload();
    secondStatus = StatusLine();
    AnswerNextModal([&](QWidget* dialog) {
      completionShown = true;
      dialog->findChild<QCheckBox*>()->setChecked(false);
      dialog->close();
    });
    gate->Open();
  });
  SelectRow(0);
  AnswerSaveDialog(true, {}, [&] { again.start(5); });
  PressDownload();
  watch.stop();
  gate->Open();

  EXPECT_EQ(secondStatus, "下载失败：创建文件失败"_gbk);
  EXPECT_TRUE(completionShown);
  EXPECT_EQ(StatusLine(), "下载完成，进度：100%"_gbk);
  EXPECT_NE(std::find(shown.begin(), shown.end(), "下载失败：创建文件失败"_gbk), shown.end())
      << "the second download's failure did not stay to be seen";
  EXPECT_TRUE(ReadFile(file) == stream) << "the file is not the stream";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 1)
      << "only the downloaded file is in the folder";
  EXPECT_TRUE(ButtonsEnabled());
}

TEST_F(DownloadRequest, ACancelledDialogEndsTheDownloadWithNothingMade) {
  LookUp();
  SelectRow(0);
  AnswerSaveDialog(false, {}, {});
  PressDownload();
  EXPECT_EQ(proposed_, "第1P 1080P.mp4");
  QTest::qWait(200);
  EXPECT_TRUE(StreamRequests().empty());
  EXPECT_TRUE(std::filesystem::is_empty(folder_));
  EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::current_path()));
  EXPECT_EQ(StatusLine(), "未开始下载"_gbk);
  EXPECT_TRUE(ButtonsEnabled());
}

TEST_F(DownloadRequest, AnEngineErrorIsShownAndGivesTheButtonsBack) {
  LookUp();
  service_.SetFault(ServiceHost::Stream, "/upgcxcode/", ServiceFault::NotFound);
  SelectRow(2);
  AnswerSaveDialog(true, {}, {});
  PressDownload();
  EXPECT_EQ(StatusLine(), "下载失败：无效的DOWN地址"_gbk);
  EXPECT_TRUE(ButtonsEnabled());
  EXPECT_TRUE(std::filesystem::is_empty(folder_));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Closing the window ends the download, and the program ends right after, as it does when its
// last window is gone: the task's working file is gone by the time the process has ended, also
// while the library is busy writing a fast stream.
TEST_F(DownloadRequest, ClosingTheWindowEndsTheDownloadAndTheProgramLeavesNoWorkingFile) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A folder that this process finds too: the child process runs the test from its start.
  folder_ = std::filesystem::path(ORVANE_TEST_BINARY_DIR) / "closed-while-downloading";
  std::filesystem::remove_all(folder_);
  std::filesystem::create_directories(folder_);
  const auto closeWhileDownloading = [this] {
    // As in the program, no worker is left running by the time the window closes.
    StopAllThreads();
    LookUp();
    // A server inside this process: nothing outlives the process to hold its pipe open.
    testing_support::HttpTestServer server;
    server.Route("/large.mp4", testing_support::MakeResponse(200, "OK", {}, {}, 16ULL << 30));
    ListSetCell(Control(kParts), 0, 4, server.Url("/large.mp4"));
    SelectRow(0);
    const std::filesystem::path working = folder_ / "第1P 1080P.mp4.part";
    // Closes the window from inside the polling once the stream is pouring in.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
      std::error_code ignored;
      if (std::filesystem::file_size(working, ignored) < (64u << 20) || ignored) return;
      closer.stop();
      app_test::FindWindow(kWindow)->close();
    });
    AnswerSaveDialog(true, {}, [&] { closer.start(5); });
    PressDownload();
    const bool closed = app_test::FindWindow(kWindow) == nullptr;
    StopAllThreads();
    // The process ends without the fixture's tear-down, so its folders go here.
    sandbox_.reset();
    std::exit(closed ? 0 : 1);
  };
  EXPECT_EXIT(closeWhileDownloading(), testing::ExitedWithCode(0), "");
  EXPECT_TRUE(std::filesystem::is_empty(folder_));
  std::filesystem::remove_all(folder_);
}

// The window of a start whose engine folder another program keeps locked, as one would that is
// stopped with Ctrl-Z or hung in its first start.
class DownloadWhileAnotherProgramKeepsTheEngineFolder : public DownloadRequest {
protected:
  void BeforeWindowOpens() override {
    DownloadRequest::BeforeWindowOpens();
    holder_.emplace(sandbox_->tempDir() / "xldld");
    ASSERT_TRUE(holder_->Holding());
  }
  void TearDown() override {
    holder_.reset();
    DownloadRequest::TearDown();
    SetEngineStartWaitLimit(previousLimit_);
  }

  void ChooseAPartToDownload() {
    LookUp();
    SelectRow(0);
    AnswerSaveDialog(true, {}, {});
  }

  // Presses the download button; should the download wait for ever, the other program ends and
  // the window closes after a while, so that the test fails rather than hangs.
  void PressDownloadWithinAWhile() {
    QTimer lastResort;
    lastResort.setSingleShot(true);
    QObject::connect(&lastResort, &QTimer::timeout, [this] {
      holder_->End();
      if (QWidget* window = app_test::FindWindow(kWindow)) window->close();
    });
    lastResort.start(20000);
    PressDownload();
    EXPECT_TRUE(lastResort.isActive()) << "the download waited for the engine for ever";
  }

  // As at the program's end: the window closes and every worker is asked to stop, while the other
  // program still keeps the folder. True when they all end within a generous while.
  bool WorkersEndWhileTheFolderIsKept() {
    app_test::CloseWindow(kWindow);
    auto stopped = std::async(std::launch::async, StopAllThreads);
    const bool ended = stopped.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    // Lets a worker that goes on waiting end.
    holder_->End();
    stopped.wait();
    return ended;
  }

  std::optional<testing_support::LockHoldingProcess> holder_;
  std::chrono::milliseconds previousLimit_ = SetEngineStartWaitLimit(std::chrono::seconds(1));
};

TEST_F(DownloadWhileAnotherProgramKeepsTheEngineFolder, ADownloadFailsOnceItHasWaitedTheLimit) {
  ChooseAPartToDownload();
  PressDownloadWithinAWhile();
  EXPECT_EQ(StatusLine(), "下载失败"_gbk);
  EXPECT_TRUE(ButtonsEnabled());
  EXPECT_TRUE(StreamRequests().empty());
  EXPECT_TRUE(std::filesystem::is_empty(folder_));
  EXPECT_TRUE(WorkersEndWhileTheFolderIsKept()) << "the engine's start went on waiting";
}

TEST_F(DownloadWhileAnotherProgramKeepsTheEngineFolder, ClosingTheWindowEndsADownloadThatWaits) {
  SetEngineStartWaitLimit(std::chrono::minutes(10));
  ChooseAPartToDownload();
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (ButtonsEnabled()) return;
    closer.stop();
    app_test::FindWindow(kWindow)->close();
  });
  closer.start(5);
  PressDownloadWithinAWhile();
  EXPECT_TRUE(StreamRequests().empty());
  EXPECT_TRUE(WorkersEndWhileTheFolderIsKept()) << "the engine's start went on waiting";
}

// Holds the engine's start where it waits for its turn at the engine folder: the gate holds the
// folder's lock until it is opened. The gate opens by itself after ten seconds, so that a start
// that holds up the window cannot hang a test.
class EngineFolderGate {
public:
  explicit EngineFolderGate(const Text& engineFolder) : lock_(std::in_place, engineFolder) {
    EXPECT_TRUE(lock_->Held());
    opener_ = std::thread([this] { OpenAtTheLatestAfterTenSeconds(); });
  }
  ~EngineFolderGate() {
    Open();
    opener_.join();
  }
  EngineFolderGate(const EngineFolderGate&) = delete;
  EngineFolderGate& operator=(const EngineFolderGate&) = delete;

  void Open() {
    const std::lock_guard lock(mutex_);
    lock_.reset();
    openedChanged_.notify_all();
  }

private:
  void OpenAtTheLatestAfterTenSeconds() {
    std::unique_lock lock(mutex_);
    openedChanged_.wait_for(lock, std::chrono::seconds(10), [this] { return !lock_; });
    lock_.reset();
  }

  std::optional<FolderLock> lock_;
  std::thread opener_;
  std::mutex mutex_;
  std::condition_variable openedChanged_;
};

// The window of a start whose engine is being unpacked anew: an earlier build's engine is in
// place, which the start unpacks over.
class DownloadWhileTheEngineStarts : public DownloadRequest {
protected:
  void BeforeWindowOpens() override {
    DownloadRequest::BeforeWindowOpens();
    const Text temp = GetSpecialFolder(SPECIAL_FOLDER_TEMP);
    ASSERT_TRUE(WriteBytesToFile(temp + "earlier.7z", EngineArchive()));
    ASSERT_TRUE(SevenZipExtract(temp + "earlier.7z", temp + "xldld"));
    const auto stamp = EngineStampName();
    std::filesystem::remove(sandbox_->tempDir() / "xldld" / "XLDld" /
                            std::string(stamp.begin(), stamp.end()));
    gate_ = std::make_unique<EngineFolderGate>(temp + "xldld");
  }
  void TearDown() override {
    gate_.reset();
    DownloadRequest::TearDown();
  }

  std::unique_ptr<EngineFolderGate> gate_;
};

TEST_F(DownloadWhileTheEngineStarts, TheWindowComesFirstAndADownloadWaitsForTheEngine) {
  const Text engineFolder = GetSpecialFolder(SPECIAL_FOLDER_TEMP) + "xldld\\XLDld\\";
  EXPECT_NE(GetDllLoadFolder(), engineFolder) << "the window waited for the engine";
  LookUp();
  SelectRow(0);
  bool completed = false;
  AnswerSaveDialog(true, {}, [&] {
    AnswerNextModal([&](QWidget* dialog) {
      completed = true;
      dialog->close();
    });
  });
  // The download is under way (it has turned the buttons off, so that no second download can
  // start inside the wait) and still waits a while later; the engine's start is then let go on.
  bool waited = false;
  QTimer underWay;
  QObject::connect(&underWay, &QTimer::timeout, [&] {
    if (ButtonsEnabled()) return;
    underWay.stop();
    QTimer::singleShot(300, [&] {
      waited = StreamRequests().empty() && StatusLine() == "未开始下载"_gbk &&
               QApplication::activeModalWidget() == nullptr && !ButtonsEnabled();
      gate_->Open();
    });
  });
  underWay.start(5);
  PressDownload();
  EXPECT_TRUE(waited) << "the download did not wait for the engine";
  EXPECT_TRUE(completed);
  EXPECT_EQ(StatusLine(), "下载完成，进度：100%"_gbk);
  EXPECT_EQ(GetDllLoadFolder(), engineFolder);
  EXPECT_TRUE(ReadFile(folder_ / "第1P 1080P.mp4") ==
              ServiceDouble::StreamBytes(video_.parts[0].cid, 80, video_.streamSize));
}

} // namespace
