// Programs in processes of their own on one data folder: which login the cookie file keeps when
// they log in and close in turn, and when they close at once.

#include "app/cookie_file.h"
#include "app/main_window.h"
#include "app/program_start.h"
#include "app_window_test.h"
#include "login_test_support.h"
#include "platform/fs/ini_file.h"
#include "platform/gui/window_runtime.h"
#include "platform/kernel/gbk_literal.h"
#include "role_process.h"
#include "support/modal_answer.h"
#include "support/sandbox.h"
#include "support/service_double.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using app_test::RoleProcess;
using login_test::CookieOf;
namespace role = app_test::role;

constexpr int kWaitMs = 60000;

// Messages between a test and its programs.
constexpr char kReady = 'r';    // the program has loaded the cookie and shown the start's account
constexpr char kLogIn = 'l';    // log in now
constexpr char kLoggedIn = 'd'; // the login and the lookup it started have ended
constexpr char kClose = 'c';    // close the window

// How a program logs in when told: never, by QR code, or with a typed cookie (the role's text).
constexpr char kProgramVariable[] = "ORVANE_TEST_PROGRAM_LOGIN";
constexpr char kNever[] = "never";
constexpr char kByQrCode[] = "QR";

Text ControlText(const char* control, int property) {
  return GetControlText(login_test::MainWindowControl(control), property);
}

bool StartAccountShown() {
  return ControlText(main_window::kMemberState, property::kText) == "点我COOKIES方式登陆"_gbk;
}

// The account of the login (both accounts of these tests are not members) is shown, and the
// lookup that an accepted cookie starts has ended: a request still on its way at the end would
// leave its connection's memory to the leak check.
bool LoginAccountShownAndLookedUp() {
  return ControlText(main_window::kMemberState, property::kText) == "非会员"_gbk &&
         ControlText(main_window::kDownloadButton, property::kContent) == "下载选中视频"_gbk;
}

bool LogInWithTypedCookie(const std::string& cookie) {
  testing_support::AnswerNextModal([cookie](QWidget* box) {
    box->findChild<QLineEdit*>()->setText(QString::fromStdString(cookie));
    box->findChildren<QPushButton*>().front()->click();
  });
  login_test::Click(main_window::kMemberState);
  return QTest::qWaitFor(LoginAccountShownAndLookedUp, kWaitMs);
}

// The double confirms the code at the first poll, so the next dialog is the success. The dialog
// runs an event loop of its own inside the wait below, so a timer answers it.
bool LogInByQrCode() {
  QString shown;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&shown, &answer] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (dialog == nullptr) return;
    answer.stop();
    if (const auto* message = dialog->findChild<QLabel*>()) shown = message->text();
    dialog->findChildren<QPushButton*>().front()->click();
  });
  answer.start(10);
  login_test::Click(main_window::kLoginButton);
  return QTest::qWaitFor(
             [] { return !login_test::PanelVisible() && LoginAccountShownAndLookedUp(); },
             kWaitMs) &&
         shown == QStringLiteral("登陆成功！");
}

std::optional<char> AwaitMessage() {
  if (!QTest::qWaitFor(role::MessageWaiting, 2 * kWaitMs)) return std::nullopt;
  return role::Receive();
}

// The program in a process of its own, told by the test when to log in and when to close. Ends
// the process, with 0 when the program ended normally and did its part, else 2.
[[noreturn]] void RunProgramInRole(const std::string& login) {
  RuntimeStartup();
  bool didItsPart = false;
  QTimer::singleShot(0, [&didItsPart, &login] {
    didItsPart = QTest::qWaitFor(StartAccountShown, kWaitMs);
    role::Send(kReady);
    std::optional<char> message = AwaitMessage();
    if (message == kLogIn) {
      didItsPart = didItsPart && login != kNever &&
                   (login == kByQrCode ? LogInByQrCode() : LogInWithTypedCookie(login));
      role::Send(kLoggedIn);
      message = AwaitMessage();
    }
    didItsPart = didItsPart && message == kClose;
    app_test::CloseWindow(main_window::kWindow);
  });
  const int result = ProgramStart();
  if (!didItsPart) std::fprintf(stderr, "[the program (%s) did not do its part]\n", login.c_str());
  std::exit(result == 0 && didItsPart ? 0 : 2);
}

Text CookieOfLogin(const std::string& login) {
  return login == kByQrCode ? CookieOf(login_test::QrAccount()) : Text(login);
}

// Two programs start on a data folder without a cookie file and wait until both have loaded it;
// then each step tells one of them to log in or to close. The file keeps the login of the one
// named.
TEST(TwoPrograms, TheFileKeepsTheLatestLoginWhateverTheOrderOfTheCloses) {
  if (const char* login = std::getenv(kProgramVariable)) RunProgramInRole(login);
  const std::string typedLogin = CookieOf(login_test::NonMember());
  struct Step {
    int program;
    char action;
  };
  const struct {
    const char* name;
    std::string logins[2];
    std::vector<Step> steps;
    int kept;
  } cases[] = {
      {"a program that never logged in closes before the one that logged in with a cookie",
       {kNever, typedLogin},
       {{1, kLogIn}, {0, kClose}, {1, kClose}},
       1},
      {"a program that never logged in closes after the one that logged in with a cookie",
       {kNever, typedLogin},
       {{1, kLogIn}, {1, kClose}, {0, kClose}},
       1},
      {"a program that never logged in closes after the one that logged in by QR code",
       {kNever, kByQrCode},
       {{1, kLogIn}, {1, kClose}, {0, kClose}},
       1},
      {"a cookie login after the other's saved QR login replaces it",
       {kByQrCode, typedLogin},
       {{0, kLogIn}, {0, kClose}, {1, kLogIn}, {1, kClose}},
       1},
      {"a QR login after the other's saved cookie login replaces it",
       {typedLogin, kByQrCode},
       {{0, kLogIn}, {0, kClose}, {1, kLogIn}, {1, kClose}},
       1},
  };
  auto& service = testing_support::ServiceDouble::Shared();
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    testing_support::Sandbox sandbox;
    service.Reset();
    service.AddAccount(login_test::NonMember());
    service.AddAccount(login_test::QrAccount());
    service.SetLoginCookies({CookieOf(login_test::QrAccount())});
    service.SetQrLoginState(testing_support::QrLoginState::Confirmed);

    std::unique_ptr<RoleProcess> programs[2];
    for (int i = 0; i < 2; ++i) {
      programs[i] = std::make_unique<RoleProcess>(kProgramVariable, test.logins[i]);
      ASSERT_EQ(programs[i]->Receive(), kReady) << "program " << i;
    }
    for (const Step& step : test.steps) {
      RoleProcess& program = *programs[step.program];
      ASSERT_TRUE(program.Send(step.action));
      if (step.action == kLogIn) ASSERT_EQ(program.Receive(), kLoggedIn);
      else ASSERT_EQ(program.WaitForExit(), 0) << "program " << step.program;
    }
    EXPECT_EQ(ReadIniValue("C:/cookies.ini", "COOKIES", "1", ""),
              CookieOfLogin(test.logins[test.kept]));
    // Nothing else beside the file and its lock, and the file is private: the saves went through
    // files of their own.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(sandbox.dataDir()))
      names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"cookies.ini", "cookies.ini.lock"}));
    struct stat info {};
    ASSERT_EQ(stat((sandbox.dataDir() / "cookies.ini").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
  }
}

// Messages between the test of simultaneous saves and its two stores.
constexpr char kStart = 's';   // load the cookie as a start does, and log in for the login role
constexpr char kStarted = 'S'; // done
constexpr char kSave = 'w';    // save the role's name as the cookie
constexpr char kSaved = 'W';   // the save wrote the file
constexpr char kKept = 'K';    // the save left the file as it was

constexpr char kStoreVariable[] = "ORVANE_TEST_COOKIE_STORE";
constexpr char kLoginRole[] = "login";
constexpr char kPlainRole[] = "plain";

// A program's cookie store in a process of its own, run after run as the test says; ends the
// process when the test has gone.
[[noreturn]] void RunStoreInRole(const std::string& name) {
  std::optional<CookieStore> store;
  while (const std::optional<char> message = role::Receive()) {
    if (*message == kStart) {
      store.emplace();
      (void)store->Load();
      if (name == kLoginRole) store->NoteLogin();
      role::Send(kStarted);
    } else if (*message == kSave && store) {
      role::Send(store->Save(name) ? kSaved : kKept);
    }
  }
  std::exit(0);
}

// A program that logged in and one that did not close at the same moment, round after round: the
// login is in the file after every round.
TEST(TwoStoreProcesses, ClosingAtOnceNeverLosesTheLogin) {
  if (const char* name = std::getenv(kStoreVariable)) RunStoreInRole(name);
  testing_support::Sandbox sandbox;
  RoleProcess login(kStoreVariable, kLoginRole);
  RoleProcess plain(kStoreVariable, kPlainRole);
  constexpr int kRounds = 60;
  int lost = 0;
  for (int round = 0; round < kRounds; ++round) {
    std::filesystem::remove(sandbox.dataDir() / "cookies.ini");
    ASSERT_TRUE(login.Send(kStart) && plain.Send(kStart));
    ASSERT_EQ(login.Receive(), kStarted);
    ASSERT_EQ(plain.Receive(), kStarted);
    // Each in turn is told first.
    RoleProcess& first = round % 2 == 0 ? login : plain;
    RoleProcess& second = round % 2 == 0 ? plain : login;
    ASSERT_TRUE(first.Send(kSave) && second.Send(kSave));
    const std::optional<char> loginSave = login.Receive();
    ASSERT_TRUE(plain.Receive().has_value());
    EXPECT_EQ(loginSave, kSaved) << "round " << round;
    if (ReadIniValue("C:/cookies.ini", "COOKIES", "1", "") != kLoginRole) ++lost;
  }
  EXPECT_EQ(lost, 0) << "the login was lost in " << lost << " of " << kRounds << " rounds";
}

} // namespace
