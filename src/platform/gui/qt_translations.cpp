#include "platform/gui/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstring>

namespace {

// The file dialog's type column names folders and links with texts that Qt's Simplified Chinese
// catalogue lacks, so they would stay English beside the rest of the dialog.
class FileTypeTextsInSimplifiedChinese : public QTranslator {
public:
  using QTranslator::QTranslator;

  QString translate(const char* context, const char* sourceText, const char* /*disambiguation*/,
                    int /*n*/) const override {
    static constexpr struct {
      const char* source;
      const char* chinese;
    } kTexts[] = {{"Drive", "驱动器"},
                  {"File", "文件"},
                  {"Folder", "文件夹"},
                  {"Shortcut", "快捷方式"},
                  {"Unknown", "未知"}};
    if (context == nullptr || sourceText == nullptr ||
        std::strcmp(context, "QAbstractFileIconProvider") != 0)
      return {};
    for (const auto& text : kTexts)
      if (std::strcmp(sourceText, text.source) == 0) return QString::fromUtf8(text.chinese);
    return {};
  }

  bool isEmpty() const override { return false; }
};

} // namespace

void InstallQtTranslations() {
  // The application object owns the translators and lives until the process ends.
  auto* catalogue = new QTranslator(QCoreApplication::instance());
  // qtbase holds every text of Qt Widgets; the "qt" catalogue would also pull in the catalogues
  // of Qt modules the program does not use.
  if (!catalogue->load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete catalogue;
    return;
  }
  QCoreApplication::installTranslator(catalogue);
  const QLocale language(catalogue->language());
  if (language.language() == QLocale::Chinese && language.script() == QLocale::SimplifiedHanScript)
    QCoreApplication::installTranslator(
        new FileTypeTextsInSimplifiedChinese(QCoreApplication::instance()));
}
