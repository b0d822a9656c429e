// Where the save dialog of the cover, the face and the download opens: before any save in the
// user's download folder, then in the folder of the file last chosen in it, also after a restart;
// never in the folder the program was started from.

#include "app/app_state.h"
#include "app/main_window.h"
#include "app_window_test.h"
#include "platform/gui/list_view.h"
#include "platform/gui/threads.h"
#include "platform/gui/window_runtime.h"
#include "support/modal_answer.h"
#include "support/scoped_environment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace main_window;
using app_test::Find;
using testing_support::AnswerNextModal;

class SaveDialogFolder : public app_test::MainWindowTest {
protected:
  void SetUp() override {
    app_test::MainWindowTest::SetUp();
    if (HasFatalFailure()) return;
    home_ = sandbox_->root() / "home";
    fs::create_directories(home_ / ".config");
    environment_.Set("HOME", home_.string());
    environment_.Unset("XDG_CONFIG_HOME");
    // The program is started from a folder of its own, where no dialog may open.
    previousFolder_ = fs::current_path();
    fs::create_directories(sandbox_->root() / "work");
    fs::current_path(sandbox_->root() / "work");
    SetControlProperty({kWindow, kSaveCoverItem}, property::kMenuItemDisabled, false);
    SetControlProperty({kWindow, kSaveFaceItem}, property::kMenuItemDisabled, false);
  }
  void TearDown() override {
    fs::current_path(previousFolder_);
    app_test::MainWindowTest::TearDown();
  }

  void WriteUserDirs(const std::string& downloadLine) {
    std::ofstream(home_ / ".config" / "user-dirs.dirs") << "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                        << downloadLine << "\n";
  }

  // Closes the window and opens it again with the data folder given, as a new start of the
  // program on that data folder.
  void Restart(const fs::path& dataFolder) {
    StopAllThreads();
    app_test::CloseWindow(kWindow);
    environment_.Set("ORVANE_DATA_DIR", dataFolder.string());
    Globals().ClearTexts();
    LoadStartWindow(Definition());
    ASSERT_NE(app_test::FindWindow(kWindow), nullptr);
    SetControlProperty({kWindow, kSaveCoverItem}, property::kMenuItemDisabled, false);
    SetControlProperty({kWindow, kSaveFaceItem}, property::kMenuItemDisabled, false);
  }

  fs::path home_;
  testing_support::ScopedEnvironment environment_;
  fs::path previousFolder_;
};

enum class Save { Cover, Face, Download };

// Opens the save dialog as the user does and gives the folder it shows; then saves as `choice`
// when there is one, or cancels.
fs::path SaveThrough(Save what, const std::optional<fs::path>& choice) {
  fs::path shown;
  AnswerNextModal([&](QWidget* dialog) {
    auto* box = qobject_cast<QFileDialog*>(dialog);
    ASSERT_NE(box, nullptr);
    shown = box->directory().absolutePath().toStdString();
    if (!choice) {
      box->reject();
      return;
    }
    box->setDirectory(QString::fromStdString(choice->parent_path().string()));
    // Typed into the focused box, as a user types it.
    auto* edit = box->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QApplication::setActiveWindow(box);
    edit->setFocus();
    edit->setText(QString::fromStdString(choice->filename().string()));
    QMetaObject::invokeMethod(box, "accept");
  });
  switch (what) {
  case Save::Cover:
    Find<QMenu>(kWindow, kCoverMenu)->actions()[0]->trigger();
    break;
  case Save::Face:
    Find<QMenu>(kWindow, kFaceMenu)->actions()[0]->trigger();
    break;
  case Save::Download: {
    ListDeleteAll({kWindow, kParts});
    ListAppendRow({kWindow, kParts}, "1");
    auto* list = Find<QTreeWidget>(kWindow, kParts);
    list->setCurrentItem(list->topLevelItem(0));
    // The button is on once a lookup has ended; the row stands for that lookup's.
    SetControlProperty({kWindow, kDownloadButton}, property::kDisabled, false);
    QTest::mouseClick(Find<QAbstractButton>(kWindow, kDownloadButton), Qt::LeftButton);
    break;
  }
  }
  return shown;
}

TEST_F(SaveDialogFolder, OpensFirstInTheUsersDownloadFolderElseTheHomeFolder) {
  const fs::path named = home_ / "下载";
  const fs::path elsewhere = sandbox_->root() / "downloads";
  fs::create_directories(named);
  fs::create_directories(elsewhere);
  // The cases run in this order: the last one makes the folder that the desktop's default names.
  const struct {
    const char* what;
    std::optional<std::string> downloadLine; // the line of user-dirs.dirs; none: no such file
    bool usualFolderMade;                    // ~/Downloads
    fs::path expected;
  } cases[] = {
      {"a folder below the home folder", "XDG_DOWNLOAD_DIR=\"$HOME/下载\"", false, named},
      {"a folder elsewhere", "XDG_DOWNLOAD_DIR=\"" + elsewhere.string() + "\"", false, elsewhere},
      {"a folder that is not there", "XDG_DOWNLOAD_DIR=\"$HOME/gone\"", false, home_},
      {"the home folder itself", "XDG_DOWNLOAD_DIR=\"$HOME/\"", false, home_},
      // A name that is neither absolute nor below $HOME would be read from the current folder.
      {"a relative name", "XDG_DOWNLOAD_DIR=\".\"", false, home_},
      {"none named and no ~/Downloads", std::nullopt, false, home_},
      {"none named, ~/Downloads there", std::nullopt, true, home_ / "Downloads"},
      {"one named beside ~/Downloads", "XDG_DOWNLOAD_DIR=\"$HOME/下载\"", true, named},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    fs::remove(home_ / ".config" / "user-dirs.dirs");
    if (test.downloadLine) WriteUserDirs(*test.downloadLine);
    if (test.usualFolderMade) fs::create_directories(home_ / "Downloads");
    EXPECT_EQ(SaveThrough(Save::Cover, std::nullopt), test.expected);
    EXPECT_EQ(SaveThrough(Save::Download, std::nullopt), test.expected);
  }
}

// Two data folders stand for two users' program: what one kept does not show in the other, so
// only the data folder can carry it from one start to the next.
TEST_F(SaveDialogFolder, OpensWhereAFileWasLastChosenAlsoAfterARestart) {
  const fs::path downloads = home_ / "Downloads";
  fs::create_directories(downloads);
  WriteUserDirs("XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"");
  const fs::path firstData = sandbox_->dataDir();
  const fs::path secondData = sandbox_->root() / "second-data";
  const fs::path pictures = sandbox_->root() / "图片";
  const fs::path videos = sandbox_->root() / "videos";
  const fs::path other = sandbox_->root() / "other";
  for (const fs::path& folder : {pictures, videos, other}) fs::create_directories(folder);

  const struct {
    const char* what;
    std::optional<fs::path> startOn; // the data folder of a restart before this save
    Save save;
    fs::path shown;
    std::optional<fs::path> choice;
  } steps[] = {
      {"the first save", std::nullopt, Save::Cover, downloads, pictures / "cover.jpg"},
      {"after a save", std::nullopt, Save::Face, pictures, std::nullopt},
      {"after a cancel", std::nullopt, Save::Download, pictures, std::nullopt},
      {"a save in another folder", std::nullopt, Save::Face, pictures, videos / "face.jpg"},
      {"after a restart", firstData, Save::Cover, videos, std::nullopt},
      {"a start on another data folder", secondData, Save::Cover, downloads, other / "cover.jpg"},
      {"back on the first data folder", firstData, Save::Download, videos, std::nullopt},
      {"back on the second data folder", secondData, Save::Face, other, std::nullopt},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.startOn) {
      ASSERT_NO_FATAL_FAILURE(Restart(*step.startOn));
    }
    EXPECT_EQ(SaveThrough(step.save, step.choice), step.shown);
  }
  EXPECT_TRUE(fs::exists(pictures / "cover.jpg"));
  EXPECT_TRUE(fs::exists(videos / "face.jpg"));
  EXPECT_TRUE(fs::is_empty(fs::current_path()));

  // The folder last chosen is gone: the dialog opens in the download folder again.
  fs::remove_all(videos);
  ASSERT_NO_FATAL_FAILURE(Restart(firstData));
  EXPECT_EQ(SaveThrough(Save::Face, std::nullopt), downloads);
}

} // namespace
