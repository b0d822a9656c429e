// The cookie file: what a start loads, what a close saves, and what the stores of two programs on
// one data folder leave in it.

#include "app/app_state.h"
#include "app/cookie_file.h"
#include "app/main_window.h"
#include "app/program_start.h"
#include "app/settings.h"
#include "app_window_test.h"
#include "platform/fs/file_lock.h"
#include "platform/fs/ini_file.h"
#include "platform/gui/threads.h"
#include "platform/gui/window_runtime.h"
#include "platform/kernel/gbk_literal.h"
#include "support/service_double.h"

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

// Two programs' stores on one data folder: a save gives way only to a login saved since the
// program started, and a login only to a login made after it.
TEST(TwoCookieStores, ASaveGivesWayOnlyToALaterLogin) {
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
      {"a save without a login keeps no later login out",
       true,
       {{kA, kLoad}, {kB, kLoad}, {kB, kLogIn}, {kA, kSave, "a"}, {kB, kSave, "b"}},
       "b"},
      {"a save without a login keeps no later login out, first start",
       false,
       {{kA, kLoad}, {kB, kLoad}, {kB, kLogIn}, {kA, kSave, "a"}, {kB, kSave, "b"}},
       "b"},
      {"a login after the other's save replaces it",
       true,
       {{kB, kLoad}, {kA, kLoad}, {kA, kLogIn}, {kA, kSave, "a"}, {kB, kLogIn}, {kB, kSave, "b"}},
       "b"},
      {"a later login saved last replaces an earlier one",
       true,
       {{kA, kLoad}, {kB, kLoad}, {kA, kLogIn}, {kB, kLogIn}, {kA, kSave, "a"}, {kB, kSave, "b"}},
       "b"},
      {"an earlier login saved last gives way to a later one",
       true,
       {{kA, kLoad}, {kB, kLoad}, {kB, kLogIn}, {kA, kLogIn}, {kA, kSave, "a"}, {kB, kSave, "b"}},
       "a"},
      {"a login loaded from the file gives way to a save without a login",
       true,
       {{kA, kLoad}, {kA, kLogIn}, {kA, kSave, "a"}, {kB, kLoad}, {kB, kSave, "b"}},
       "b"},
      {"without logins the last save stays",
       true,
       {{kA, kLoad}, {kB, kLoad}, {kA, kSave, "a"}, {kB, kSave, "b"}},
       "b"},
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

// Another program's login time in the file that is not a time, or one still to come (a clock
// ahead, an edit), keeps no later login out.
TEST(TwoCookieStores, ALoginTimeThatCannotBeTrueKeepsNoLoginOut) {
  const char* const stored[] = {"9000000000000000000", "99999999999999999999", "soon", "", "-1"};
  for (const char* loginTime : stored) {
    SCOPED_TRACE(loginTime);
    testing_support::Sandbox sandbox;
    CookieStore store;
    (void)store.Load();
    store.NoteLogin();
    const IniEntry others[] = {{"1", "other"}, {"LoginTime", loginTime}};
    ASSERT_TRUE(WriteIniValues("C:/cookies.ini", "COOKIES", others));
    EXPECT_TRUE(store.Save("mine"));
    EXPECT_EQ(ReadIniValue("C:/cookies.ini", "COOKIES", "1", ""), "mine");
  }
}

// A holder of the cookie file's lock that never lets go (a program stopped in the middle of its
// save) delays a save only for a while: then a save without a login leaves the file to it, and a
// login is saved all the same.
TEST(CookieStoreLock, AHolderThatNeverLetsGoKeepsOutOnlyASaveWithoutALogin) {
  testing_support::Sandbox sandbox;
  WriteIniValue("C:/cookies.ini", "COOKIES", "1", "start");
  CookieStore plain;
  CookieStore loggedIn;
  EXPECT_EQ(plain.Load(), "start");
  EXPECT_EQ(loggedIn.Load(), "start");
  loggedIn.NoteLogin();
  const FileLock stalled("C:/cookies.ini.lock", std::chrono::milliseconds(0));
  ASSERT_EQ(stalled.State(), FileLockState::Held);
  EXPECT_FALSE(plain.Save("plain"));
  EXPECT_EQ(ReadIniValue("C:/cookies.ini", "COOKIES", "1", ""), "start");
  EXPECT_TRUE(loggedIn.Save("login"));
  EXPECT_EQ(ReadIniValue("C:/cookies.ini", "COOKIES", "1", ""), "login");
}

} // namespace
