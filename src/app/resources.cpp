/*
 * Reads each picture from the Qt resource tree under ":/app/". A resource that cannot be opened
 * gives empty bytes rather than failing.
 */
#include "app/resources.h"

#include <QFile>

namespace {

Bytes Resource(const char* name) {
  QFile file(QStringLiteral(":/app/") + QLatin1String(name));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray data = file.readAll();
  return Bytes(data.begin(), data.end());
}

} // namespace

Bytes WindowIconPicture() { return Resource("window_icon.png"); }
Bytes CoverPlaceholderPicture() { return Resource("cover_placeholder.png"); }
Bytes FacePlaceholderPicture() { return Resource("face_placeholder.png"); }
Bytes ChromeHelpPicture() { return Resource("help_chrome.png"); }
Bytes OtherBrowsersHelpPicture() { return Resource("help_other_browsers.png"); }
