/*
 * Tests that saving the cover and face pictures from the main window writes the boxes' bytes,
 * proposes names that fit on disk, and never overwrites a file with nothing. Each case first sets
 * the title or uploader name in Globals. It then queues an answer for the next modal file dialog
 * and triggers the first action of the cover or face menu. After that it checks the name the
 * dialog proposed and the file that resulted. The fixture runs each test from an empty "work"
 * folder, so any stray write under a proposed name shows up there.
 */
#include "app/app_state.h"
#include "app/main_window.h"
#include "app_window_test.h"
#include "platform/gui/window_runtime.h"
#include "platform/kernel/gbk_literal.h"
#include "platform/kernel/gbk_utf8.h"
#include "support/modal_answer.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using namespace main_window;
using app_test::Find;
using testing_support::AnswerNextModal;
using testing_support::ServiceFault;
using testing_support::ServiceHost;
using testing_support::WaitUntil;

// Reads the whole file as raw bytes; a file that cannot be opened gives empty bytes.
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
    // Restores the starting folder, so later tests do not run inside this test's sandbox.
    std::filesystem::current_path(previousFolder_);
    app_test::MainWindowTest::TearDown();
  }

  std::filesystem::path previousFolder_;
};

void ChooseItem(const char* item) {
  // This compares pointers: only the kSaveCoverItem constant itself picks the cover menu, and any
  // other pointer picks the face menu.
  Find<QMenu>(kWindow, item == kSaveCoverItem ? kCoverMenu : kFaceMenu)->actions()[0]->trigger();
}

Text Repeated(const char* utf8, int count) {
  Text text;
  // Converts each repetition to GBK; "长" takes two GBK bytes, so 352 repetitions give 704 bytes.
  for (int i = 0; i < count; ++i) text += Utf8ToGbk(utf8);
  return text;
}

// One save through the dialog: the menu item, the Globals field and the name put into it, the
// picture box whose bytes should be written, the file name expected in the dialog's name box, and
// whether the dialog saves or cancels.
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
    // A fresh name for each case, saved0.jpg, saved1.jpg and so on, so a cancelled case checks a
    // file that no earlier case wrote.
    const std::filesystem::path target =
        sandbox_->root() / ("saved" + std::to_string(saved++) + ".jpg");
    QString proposed;
    AnswerNextModal([&](QWidget* dialog) {
      auto* box = qobject_cast<QFileDialog*>(dialog);
      ASSERT_NE(box, nullptr);
      proposed = box->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
      // The dialog must not open in the current folder.
      EXPECT_NE(box->directory().absolutePath().toStdString(),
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
    ChooseItem(test.item);
    // proposed stays empty when no dialog opened, so this check also catches a menu action that
    // showed nothing.
    EXPECT_EQ(proposed, test.proposed);
    if (test.accept) {
      EXPECT_EQ(ReadFile(target), GetControlBytes({kWindow, test.pictureBox}, property::kContent));
    } else {
      EXPECT_FALSE(std::filesystem::exists(target));
      // The work folder holds nothing, so the proposed name was not written there either.
      EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::current_path()));
    }
  }
}

// A name takes at most 255 bytes on disk, a Chinese character three of them; the dialog refuses
// a longer name by greying its button.
TEST_F(SavePicture, ProposesNamesThatFitAndTheDialogTakesThem) {
  // 81 characters of three UTF-8 bytes each, plus "封面" (6) and ".jpg" (4), make 253 bytes, while
  // 82 characters would make 256. The face case works out to the same 253.
  const SaveCase cases[] = {
      {"cover of a title of 352 characters", kSaveCoverItem, AppText::VideoTitle,
       Repeated("长", 352), kCover, QString(81, QChar(u'长')) + QStringLiteral("封面.jpg"), true},
      {"face of a name of 100 characters", kSaveFaceItem, AppText::UploaderName,
       Repeated("名", 100), kFace, QString(81, QChar(u'名')) + QStringLiteral("头像.jpg"), true},
  };
  SetControlProperty({kWindow, kCover}, property::kContent, Bytes{0xFF, 0xD8, 0xFF, 0x01});
  SetControlProperty({kWindow, kFace}, property::kContent, Bytes{0x89, 'P', 'N', 'G'});
  SetControlProperty({kWindow, kSaveCoverItem}, property::kMenuItemDisabled, false);
  SetControlProperty({kWindow, kSaveFaceItem}, property::kMenuItemDisabled, false);
  const std::filesystem::path folder = sandbox_->root() / "pictures";
  std::filesystem::create_directories(folder);
  for (const SaveCase& test : cases) {
    SCOPED_TRACE(test.what);
    Globals().Set(test.nameField, test.name);
    QString proposed;
    bool saveEnabled = false;
    AnswerNextModal([&](QWidget* dialog) {
      auto* box = qobject_cast<QFileDialog*>(dialog);
      ASSERT_NE(box, nullptr);
      proposed = box->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
      // Records the Save button's state for the proposed name as shown, before anything is typed.
      saveEnabled = box->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))
                        ->button(QDialogButtonBox::Save)
                        ->isEnabled();
      // A dialog that will not take the name would wait for the user.
      if (!saveEnabled) {
        box->reject();
        return;
      }
      box->setDirectory(QString::fromStdString(folder.string()));
      // Types the proposed name back unchanged, so the file written is the one named by the
      // proposal.
      box->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(proposed);
      QMetaObject::invokeMethod(box, "accept");
    });
    ChooseItem(test.item);
    EXPECT_EQ(proposed, test.proposed);
    // Counts the name as UTF-8 bytes, the way it is stored on disk.
    EXPECT_LE(proposed.toUtf8().size(), 255);
    EXPECT_TRUE(saveEnabled);
    EXPECT_EQ(ReadFile(folder / proposed.toStdString()),
              GetControlBytes({kWindow, test.pictureBox}, property::kContent));
  }
}

// After a lookup whose page and pictures could not be had, the boxes hold no picture while their
// save items are on. Replacing a file with nothing would lose the picture it held.
TEST_F(SavePicture, WithoutAPictureTheChosenFileStaysAsItWas) {
  // The video page lookup fails and every face image request gets a 404, so neither box receives a
  // picture.
  service_.SetFault(ServiceHost::Web, "/video/", ServiceFault::NotFound);
  service_.Route(ServiceHost::Image, "/bfs/face/", [](const testing_support::ReceivedRequest&) {
    return testing_support::MakeResponse(404, "Not Found", {}, "");
  });
  SetControlProperty({kWindow, kInput}, property::kText, "BV1unknown");
  // Clearing the label first makes the wait below succeed only once the lookup has ended and set
  // the label back.
  SetControlProperty({kWindow, kDownloadButton}, property::kContent, Text());
  QTest::mouseClick(Find<QAbstractButton>(kWindow, kFetchButton), Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([] {
    return GetControlText({kWindow, kDownloadButton}, property::kContent) == "下载选中视频"_gbk;
  })) << "the lookup did not end";
  const struct {
    const char* what;
    const char* item;
    const char* pictureBox;
    const char* file;
  } cases[] = {
      {"cover", kSaveCoverItem, kCover, "cover.jpg"},
      {"face", kSaveFaceItem, kFace, "face.jpg"},
  };
  const std::filesystem::path folder = sandbox_->root() / "pictures";
  std::filesystem::create_directories(folder);
  const Bytes good{0xFF, 0xD8, 0xFF, 'g', 'o', 'o', 'd'};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    // The preconditions: the box is empty while its save item is on.
    ASSERT_TRUE(GetControlBytes({kWindow, test.pictureBox}, property::kContent).empty());
    ASSERT_FALSE(AsBool(GetControlProperty({kWindow, test.item}, property::kMenuItemDisabled)));
    const std::filesystem::path target = folder / test.file;
    {
      // The scope closes the file before the dialog opens, so its good bytes are on disk.
      std::ofstream file(target, std::ios::binary);
      file.write(reinterpret_cast<const char*>(good.data()),
                 static_cast<std::streamsize>(good.size()));
    }
    bool replaceAsked = false;
    AnswerNextModal([&](QWidget* dialog) {
      auto* box = qobject_cast<QFileDialog*>(dialog);
      ASSERT_NE(box, nullptr);
      box->setDirectory(QString::fromStdString(folder.string()));
      box->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(test.file);
      // The dialog asks whether to replace the file; the user says yes.
      AnswerNextModal([&](QWidget* question) {
        auto* message = qobject_cast<QMessageBox*>(question);
        ASSERT_NE(message, nullptr);
        replaceAsked = true;
        message->button(QMessageBox::Yes)->click();
      });
      QMetaObject::invokeMethod(box, "accept");
    });
    ChooseItem(test.item);
    EXPECT_TRUE(replaceAsked);
    // The file keeps its earlier bytes, even though the user agreed to replace it.
    EXPECT_EQ(ReadFile(target), good);
  }
  // Exactly the two pre-written files remain, with no extra or temporary file beside them.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 2)
      << "only the two files are in the folder";
}

} // namespace
