// The cookie file: what a start loads, what a close saves, and what two programs on one data
// folder leave in it.

#include "app/app_state.h"
#include "app/cookie_file.h"
#include "app/main_window.h"
#include "app/program_start.h"
#include "app/settings.h"
#include "app_window_test.h"
#include "login_test_support.h"
#include "platform/fs/ini_file.h"
#include "platform/gui/threads.h"
#include "platform/gui/window_runtime.h"
#include "platform/kernel/gbk_literal.h"
#include "support/modal_answer.h"
#include "support/scoped_environment.h"
#include "support/service_double.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using app_test::CloseWindow;

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

class CookieFile : public testing::Test {
protected:
  void SetUp() override {
    // The account query that each start makes goes to the local double and gets no answer.
    auto& service = testing_support::ServiceDouble::Shared();
    service.Reset();
    service.SetFault(testing_support::ServiceHost::Api, "/x/space/myinfo",
                     testing_support::ServiceFault::NoAnswer);
    RuntimeStartup();
  }

  // Opens the main window as a start does, gives the cookie it loaded, and closes it again.
  Text StartAndClose(const Text* cookieAtClose = nullptr) {
    Globals().ClearTexts();
    LoadStartWindow(main_window::Definition());
    const Text loaded = Globals().Get(AppText::SessionCookie);
    if (cookieAtClose != nullptr) Globals().Set(AppText::SessionCookie, *cookieAtClose);
    StopAllThreads();
    CloseWindow(main_window::kWindow);
    return loaded;
  }

  std::filesystem::path CookiePath() const { return sandbox_.dataDir() / "cookies.ini"; }

  testing_support::Sandbox sandbox_;
};

TEST_F(CookieFile, DefaultCookieComesFromTheSettings) {
  EXPECT_EQ(ProgramSettings().defaultCookie, "SESSDATA=\"b7a2d9c1,1590077213,27408*53\"");
}

TEST_F(CookieFile, FirstStartGivesTheDefaultAndCloseWritesTheFilePrivately) {
  EXPECT_FALSE(std::filesystem::exists(CookiePath()));
  EXPECT_EQ(StartAndClose(), ProgramSettings().defaultCookie);
  ASSERT_TRUE(std::filesystem::exists(CookiePath()));
  struct stat info {};
  ASSERT_EQ(stat(CookiePath().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(StartAndClose(), ProgramSettings().defaultCookie);
}

TEST_F(CookieFile, StoredValuesLoadByTheirRules) {
  const struct {
    const char* what;
    std::string file;
    Text expected;
  } cases[] = {
      {"bare SESSDATA= gives the default", "[COOKIES]\n1=SESSDATA=\n",
       ProgramSettings().defaultCookie},
      {"an empty value stays empty", "[COOKIES]\n1=\n", ""},
      {"no key gives the default", "[COOKIES]\n2=x\n", ProgramSettings().defaultCookie},
      {"no section gives the default", "[OTHER]\n1=x\n", ProgramSettings().defaultCookie},
      {"a full cookie stays as stored", "[COOKIES]\n1=SESSDATA=abc%2C123; bili_jct=9\n",
       "SESSDATA=abc%2C123; bili_jct=9"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    std::ofstream(CookiePath(), std::ios::trunc) << test.file;
    EXPECT_EQ(StartAndClose(), test.expected);
  }
}

TEST_F(CookieFile, TheCookieAtCloseIsLoadedAtTheNextStart) {
  const Text typed[] = {"SESSDATA=新的值; DedeUserID=42"_gbk, "", "  spaced  "};
  for (const Text& cookie : typed) {
    SCOPED_TRACE(cookie);
    StartAndClose(&cookie);
    EXPECT_EQ(StartAndClose(), cookie);
  }
  EXPECT_NE(ReadFile(CookiePath()).find("[COOKIES]"), std::string::npos);
}

// Two programs' stores on one data folder: what each has seen of the file decides whether its
// save replaces the other's cookie.
TEST(TwoCookieStores, ASaveKeepsTheOthersCookieUnlessItsOwnLoginCameLater) {
  enum Program { kA, kB };
  enum Action { kLoad, kLogIn, kSave };
  struct Step {
    Program program;
    Action action;
    const char* saved = "";
  };
  const struct {
    const char* name;
    bool fileAtStart;
    std::vector<Step> steps;
    Text stored;
  } cases[] = {
      {"one program, first start", false, {{kA, kLoad}, {kA, kSave, "a"}}, "a"},
      {"one program", true, {{kA, kLoad}, {kA, kSave, "a"}}, "a"},
      {"one program that logged in", true, {{kA, kLoad}, {kA, kLogIn}, {kA, kSave, "a"}}, "a"},
      {"the login saved first is kept",
       true,
       {{kB, kLoad}, {kA, kLoad}, {kA, kLogIn}, {kA, kSave, "a"}, {kB, kSave, "b"}},
       "a"},
      {"the login saved first is kept, first start",
       false,
       {{kB, kLoad}, {kA, kLoad}, {kA, kLogIn}, {kA, kSave, "a"}, {kB, kSave, "b"}},
       "a"},
      {"a login after the other's save replaces it",
       true,
       {{kB, kLoad}, {kA, kLoad}, {kA, kLogIn}, {kA, kSave, "a"}, {kB, kLogIn}, {kB, kSave, "b"}},
       "b"},
      {"a login before the other's save gives way to it",
       true,
       {{kA, kLoad}, {kB, kLoad}, {kB, kLogIn}, {kA, kLogIn}, {kA, kSave, "a"}, {kB, kSave, "b"}},
       "a"},
      {"without logins the first save stays",
       true,
       {{kA, kLoad}, {kB, kLoad}, {kA, kSave, "a"}, {kB, kSave, "b"}},
       "a"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    testing_support::Sandbox sandbox;
    if (test.fileAtStart) WriteIniValue("C:/cookies.ini", "COOKIES", "1", "start");
    CookieStore stores[2];
    for (const Step& step : test.steps) {
      CookieStore& store = stores[step.program];
      if (step.action == kLoad) (void)store.Load();
      else if (step.action == kLogIn) store.NoteLogin();
      else (void)store.Save(step.saved);
    }
    EXPECT_EQ(ReadIniValue("C:/cookies.ini", "COOKIES", "1", ""), test.stored);
  }
}

using login_test::CookieOf;
using login_test::NonMember;
constexpr char kRoleVariable[] = "ORVANE_TEST_PROGRAM_ROLE";
constexpr char kCloseFileVariable[] = "ORVANE_TEST_CLOSE_FILE";
constexpr char kLogsIn[] = "logs in";
constexpr char kClosesWhenTold[] = "closes when told";

Text MemberState() {
  return GetControlText(login_test::MainWindowControl(main_window::kMemberState), property::kText);
}

// The program as one of two on a data folder, in a process of its own: it logs in with a typed
// cookie and closes, or it closes once the close file is there. Ends the process, with 0 when the
// program ended normally and did its part, else 2.
[[noreturn]] void RunProgramInRole(const std::string& role) {
  RuntimeStartup();
  bool done = false;
  QTimer closeWhenTold;
  if (role == kLogsIn) {
    QTimer::singleShot(0, [&done] {
      // The start's account answer first, so that the login's is the last one shown.
      done = QTest::qWaitFor([] { return MemberState() == "点我COOKIES方式登陆"_gbk; }, 60000);
      testing_support::AnswerNextModal([](QWidget* box) {
        box->findChild<QLineEdit*>()->setText(QString::fromStdString(CookieOf(NonMember())));
        box->findChildren<QPushButton*>().front()->click();
      });
      login_test::Click(main_window::kMemberState);
      // The login's lookup ends too: a request still on its way at the end would leave the
      // memory of its connection to the leak check.
      done = done && testing_support::WaitUntil([] {
               return MemberState() == "非会员"_gbk &&
                      GetControlText(login_test::MainWindowControl(main_window::kDownloadButton),
                                     property::kContent) == "下载选中视频"_gbk;
             });
      CloseWindow(main_window::kWindow);
    });
  } else {
    const std::filesystem::path closeFile = std::getenv(kCloseFileVariable);
    QObject::connect(&closeWhenTold, &QTimer::timeout, [&done, closeFile] {
      if (!std::filesystem::exists(closeFile)) return;
      done = true;
      CloseWindow(main_window::kWindow);
    });
    closeWhenTold.start(20);
  }
  const int result = ProgramStart();
  if (!done) std::fprintf(stderr, "[the program that %s did not do its part]\n", role.c_str());
  std::exit(result == 0 && done ? 0 : 2);
}

// A program started from this test in a role; it is ended when the test ends before it does.
class ProgramProcess {
public:
  ProgramProcess(const std::string& role, const std::filesystem::path& closeFile) {
    testing_support::ScopedEnvironment environment;
    environment.Set(kRoleVariable, role);
    environment.Set(kCloseFileVariable, closeFile.string());
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string filter =
        "--gtest_filter=" +
        std::string(testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()) +
        "." + testing::UnitTest::GetInstance()->current_test_info()->name();
    char* argv[] = {const_cast<char*>(self.c_str()), const_cast<char*>(filter.c_str()), nullptr};
    if (posix_spawn(&pid_, self.c_str(), nullptr, nullptr, argv, environ) != 0) pid_ = -1;
  }
  ~ProgramProcess() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  ProgramProcess(const ProgramProcess&) = delete;
  ProgramProcess& operator=(const ProgramProcess&) = delete;

  // The exit code once it has ended by itself; -1 when it was ended by a signal or has not ended
  // within two minutes.
  int Wait() {
    for (int tries = 0; pid_ > 0 && tries < 2 * 60 * 50; ++tries) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }

private:
  pid_t pid_ = -1;
};

// Two programs on one data folder: the second has read the cookie file when the first logs in and
// closes; the second, closed last, leaves the first one's login in the file.
TEST(TwoPrograms, TheLoginOfTheFirstOutlivesTheCloseOfTheSecond) {
  if (const char* role = std::getenv(kRoleVariable)) RunProgramInRole(role);
  testing_support::Sandbox sandbox;
  auto& service = testing_support::ServiceDouble::Shared();
  service.Reset();
  service.AddAccount(NonMember());
  WriteIniValue("C:/cookies.ini", "COOKIES", "1", "SESSDATA=before");
  const std::filesystem::path closeFile = sandbox.root() / "close";

  // The second program's account query shows that it has read the file.
  ProgramProcess second(kClosesWhenTold, closeFile);
  ASSERT_TRUE(QTest::qWaitFor(
      [&service] { return !login_test::AccountRequestCookies(service).empty(); }, 60000));

  ProgramProcess first(kLogsIn, closeFile);
  EXPECT_EQ(first.Wait(), 0);
  EXPECT_EQ(ReadIniValue("C:/cookies.ini", "COOKIES", "1", ""), CookieOf(NonMember()));
  std::ofstream{closeFile};
  EXPECT_EQ(second.Wait(), 0);
  EXPECT_EQ(ReadIniValue("C:/cookies.ini", "COOKIES", "1", ""), CookieOf(NonMember()));
  // Only the file itself, whole and private: the saves went through files of their own.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(sandbox.dataDir()), {}), 1);
  struct stat info {};
  ASSERT_EQ(stat((sandbox.dataDir() / "cookies.ini").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

} // namespace
