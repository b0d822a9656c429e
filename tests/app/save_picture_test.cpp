#include "app/app_state.h"
#include "app/main_window.h"
#include "app_window_test.h"
#include "platform/gui/window_runtime.h"
#include "platform/kernel/gbk_literal.h"
#include "support/modal_answer.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using namespace main_window;
using app_test::Find;
using testing_support::AnswerNextModal;

Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file), {});
}

class SavePicture : public app_test::MainWindowTest {
protected:
  void SetUp() override {
    app_test::MainWindowTest::SetUp();
    // A cancelled save must not fall back to a file of the proposed name in the current folder.
    previousFolder_ = std::filesystem::current_path();
    std::filesystem::create_directories(sandbox_->root() / "work");
    std::filesystem::current_path(sandbox_->root() / "work");
  }
  void TearDown() override {
    std::filesystem::current_path(previousFolder_);
    app_test::MainWindowTest::TearDown();
  }

  std::filesystem::path previousFolder_;
};

struct SaveCase {
  const char* what;
  const char* item;
  AppText nameField;
  Text name;
  const char* pictureBox;
  QString proposed;
  bool accept;
};

TEST_F(SavePicture, WritesExactlyThePictureBytesOrNothingOnCancel) {
  const SaveCase cases[] = {
      {"cover", kSaveCoverItem, AppText::VideoTitle, "视频标题"_gbk, kCover, "视频标题封面.jpg",
       true},
      {"face", kSaveFaceItem, AppText::UploaderName, "某UP主"_gbk, kFace, "某UP主头像.jpg", true},
      {"title with separators", kSaveCoverItem, AppText::VideoTitle, "a/b\\c"_gbk, kCover,
       "a_b_c封面.jpg", true},
      {"a GBK character whose second byte is a backslash", kSaveCoverItem, AppText::VideoTitle,
       "数据"_gbk, kCover, "数据封面.jpg", true},
      {"cancelled cover", kSaveCoverItem, AppText::VideoTitle, "取消"_gbk, kCover, "取消封面.jpg",
       false},
      {"cancelled face", kSaveFaceItem, AppText::UploaderName, "取消"_gbk, kFace, "取消头像.jpg",
       false},
  };
  // Whatever the boxes hold is written as it is, pictures or not.
  SetControlProperty({kWindow, kCover}, property::kContent, Bytes{'n', 'o', 't', 0, 'j', 'p', 'g'});
  SetControlProperty({kWindow, kFace}, property::kContent, Bytes{0xFF, 0xD8, 0xFF, 0x00, 0x01});
  SetControlProperty({kWindow, kSaveCoverItem}, property::kMenuItemDisabled, false);
  SetControlProperty({kWindow, kSaveFaceItem}, property::kMenuItemDisabled, false);
  int saved = 0;
  for (const SaveCase& test : cases) {
    SCOPED_TRACE(test.what);
    Globals().Set(test.nameField, test.name);
    const std::filesystem::path target =
        sandbox_->root() / ("saved" + std::to_string(saved++) + ".jpg");
    QString proposed;
    AnswerNextModal([&](QWidget* dialog) {
      auto* box = qobject_cast<QFileDialog*>(dialog);
      ASSERT_NE(box, nullptr);
      proposed = box->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
      EXPECT_EQ(box->directory().absolutePath().toStdString(),
                std::filesystem::current_path().string());
      if (!test.accept) {
        box->reject();
        return;
      }
      // As a user would: pick the folder, type a name, press Save.
      box->setDirectory(QString::fromStdString(target.parent_path().string()));
      box->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
          ->setText(QString::fromStdString(target.filename().string()));
      QMetaObject::invokeMethod(box, "accept");
    });
    Find<QMenu>(kWindow, test.item == kSaveCoverItem ? kCoverMenu : kFaceMenu)
        ->actions()[0]
        ->trigger();
    EXPECT_EQ(proposed, test.proposed);
    if (test.accept) {
      EXPECT_EQ(ReadFile(target), GetControlBytes({kWindow, test.pictureBox}, property::kContent));
    } else {
      EXPECT_FALSE(std::filesystem::exists(target));
      EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::current_path()));
    }
  }
}

} // namespace
