// Paints Orvane's pictures: the 32 x 32 window icon, the two neutral placeholders of the picture
// boxes (979 x 800) and the two cookie-help pictures, which show the seven steps of copying the
// SESSDATA cookie in a Chrome-type browser (1405 x 812) and in other browsers (876 x 592).

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <initializer_list>
#include <vector>

namespace {

// The palette shared by every drawing: kMark colours step frames, badges and the copy note;
// kAccent the logo and icon; kSelected and kHighlight fill the marked table rows.
const QColor kAccent(0x00, 0xA1, 0xD6);
const QColor kPink(0xFB, 0x72, 0x99);
const QColor kMark(0xE5, 0x39, 0x35);
const QColor kFrame(0xC8, 0xCC, 0xD0);
const QColor kPanel(0xF3, 0xF4, 0xF6);
const QColor kText(0x30, 0x33, 0x36);
const QColor kFaint(0x8A, 0x90, 0x96);
const QColor kSelected(0xD6, 0xE8, 0xFF);
const QColor kHighlight(0xFF, 0xF1, 0x9C);

// Two families are listed, so text falls back to a generic sans-serif when the first is not
// installed. Sizes are in pixels, so text follows the picture's own scale.
QFont Font(int pixels, bool bold = false) {
  QFont font;
  font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("sans-serif")});
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

// Font and pen stay set on the painter afterwards, so anything drawn later without setting a pen
// uses this colour.
void Write(QPainter& painter, const QRectF& box, const QString& text, int pixels,
           const QColor& colour = kText, int flags = Qt::AlignLeft | Qt::AlignVCenter,
           bool bold = false) {
  painter.setFont(Font(pixels, bold));
  painter.setPen(colour);
  painter.drawText(box, flags, text);
}

// One step of the help text: red frames around what it is about, and its numbered badge.
struct StepMark {
  std::vector<QRectF> targets;
  QPointF badge;
};

// Marks the steps in order, numbered from 1; the badge radius sets the size of everything.
void MarkSteps(QPainter& painter, double radius, std::initializer_list<StepMark> steps) {
  // The frame line width is a sixth of the badge radius: radius 20 gives 3.33-pixel frames and
  // radius 14 gives 2.33.
  const double pen = radius / 6;
  int number = 0;
  for (const StepMark& step : steps) {
    ++number;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(kMark, pen));
    for (const QRectF& target : step.targets)
      painter.drawRoundedRect(target.adjusted(-pen, -pen, pen, pen), 6, 6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kMark);
    // The badge is drawn after its own step's frames, so it covers them where they overlap; later
    // steps draw over earlier ones.
    painter.drawEllipse(step.badge, radius, radius);
    // The number is centred in the badge's bounding square at 1.3 times the radius in pixels: 26
    // px for radius 20, 18 px for radius 14.
    Write(painter, QRectF(step.badge.x() - radius, step.badge.y() - radius, 2 * radius, 2 * radius),
          QString::number(number), static_cast<int>(radius * 1.3), Qt::white, Qt::AlignCenter,
          true);
  }
}

// Fills with no pen, so the box gets no outline.
void Fill(QPainter& painter, const QRectF& box, const QColor& colour) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawRect(box);
}

// A 1.5-px frame-coloured outline around the given fill; the radius defaults to 4.
void Outline(QPainter& painter, const QRectF& box, const QColor& fill, double radius = 4) {
  painter.setPen(QPen(kFrame, 1.5));
  painter.setBrush(fill);
  painter.drawRoundedRect(box, radius, radius);
}

// The F12 key as a key cap.
void KeyCap(QPainter& painter, const QRectF& box, int pixels) {
  painter.setPen(QPen(kText, 2));
  painter.setBrush(Qt::white);
  painter.drawRoundedRect(box, 8, 8);
  painter.setPen(QPen(kFrame, 2));
  painter.drawLine(box.bottomLeft() + QPointF(6, -6), box.bottomRight() + QPointF(-6, -6));
  Write(painter, box, QStringLiteral("F12"), pixels, kText, Qt::AlignCenter, true);
}

// Title bar with one tab, and the toolbar with the address field; gives the address field.
QRectF BrowserTop(QPainter& painter, const QRectF& window, double scale, const QString& tab) {
  // Every size is a design size times scale. At 1.0 the title bar is 40 px and the toolbar 46, so
  // content begins 86 px below the window top, which callers repeat as top.
  Fill(painter, QRectF(window.left(), window.top(), window.width(), 40 * scale),
       QColor(0xDE, 0xE1, 0xE6));
  const QRectF tabBox(window.left() + 12 * scale, window.top() + 6 * scale, 240 * scale,
                      34 * scale);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::white);
  painter.drawRoundedRect(tabBox, 8 * scale, 8 * scale);
  Write(painter, tabBox.adjusted(14 * scale, 0, 0, 0), tab, static_cast<int>(15 * scale));
  const QRectF toolbar(window.left(), window.top() + 40 * scale, window.width(), 46 * scale);
  Fill(painter, toolbar, Qt::white);
  Write(painter, QRectF(toolbar.left() + 14 * scale, toolbar.top(), 110 * scale, toolbar.height()),
        QStringLiteral("←  →  ⟳"), static_cast<int>(20 * scale), kFaint);
  // The field's width follows the window, not the scale: 55 percent gives 759.55 px in the
  // 1381-wide window and 473 px in the 860-wide one.
  const QRectF address(toolbar.left() + 130 * scale, toolbar.top() + 8 * scale,
                       window.width() * 0.55, 30 * scale);
  Outline(painter, address, kPanel, 15 * scale);
  Write(painter, address.adjusted(16 * scale, 0, 0, 0), QStringLiteral("https://www.bilibili.com"),
        static_cast<int>(16 * scale));
  painter.setPen(QPen(kFrame, 1));
  painter.drawLine(toolbar.bottomLeft(), toolbar.bottomRight());
  // Returned so the first step's frame and badge can be placed on it.
  return address;
}

// The video site's header: logo, links, "我的主页" and the signed-in face. Gives the link and the
// face for the marks.
struct SiteHeader {
  QRectF homeLink;
  QRectF face;
};

SiteHeader SitePage(QPainter& painter, const QRectF& page, double scale, int columns, int rows) {
  Fill(painter, page, Qt::white);
  // The header is 56 scaled pixels tall; the card grid fills what is left of the page below it.
  const QRectF header(page.left(), page.top(), page.width(), 56 * scale);
  Fill(painter, header, QColor(0xFA, 0xFB, 0xFC));
  Write(painter, QRectF(header.left() + 18 * scale, header.top(), 120 * scale, header.height()),
        QStringLiteral("bilibili"), static_cast<int>(26 * scale), kAccent,
        Qt::AlignLeft | Qt::AlignVCenter, true);
  Write(painter, QRectF(header.left() + 150 * scale, header.top(), 220 * scale, header.height()),
        QStringLiteral("首页   番剧   直播"), static_cast<int>(15 * scale));
  SiteHeader marks;
  // Both marks are placed from the header's right end, 210 and 90 scaled pixels in, so they follow
  // the page width.
  marks.homeLink =
      QRectF(header.right() - 210 * scale, header.top() + 14 * scale, 90 * scale, 28 * scale);
  Write(painter, marks.homeLink, QStringLiteral("我的主页"), static_cast<int>(15 * scale), kText,
        Qt::AlignCenter);
  marks.face =
      QRectF(header.right() - 90 * scale, header.top() + 8 * scale, 40 * scale, 40 * scale);
  painter.setPen(Qt::NoPen);
  painter.setBrush(kPink);
  painter.drawEllipse(marks.face);
  Write(painter, marks.face, QStringLiteral("登录"), static_cast<int>(12 * scale), Qt::white,
        Qt::AlignCenter, true);
  // Rows of video cards: a cover, then two lines of title.
  const double gap = 16 * scale;
  // Cards share the width left after columns + 1 gaps: the 800-px page with 3 columns and 16-px
  // gaps gets (800 - 64) / 3 = 245.33 px per card.
  const double cardWidth = (page.width() - gap * (columns + 1)) / columns;
  // Heights are found the same way. In the second picture, one row at scale 0.7 gets (190 - 39.2 -
  // 22.4) / 1 = 128.4 px.
  const double cardHeight = (page.bottom() - header.bottom() - gap * (rows + 1)) / rows;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const QRectF card(page.left() + gap + column * (cardWidth + gap),
                        header.bottom() + gap + row * (cardHeight + gap), cardWidth, cardHeight);
      // The cover takes 64 percent of the card; the two grey bars below it stand for title lines
      // at 90 and 60 percent of its width.
      const QRectF cover(card.left(), card.top(), card.width(), card.height() * 0.64);
      painter.setPen(Qt::NoPen);
      painter.setBrush(QColor(0xE3, 0xE7, 0xEB));
      painter.drawRoundedRect(cover, 6 * scale, 6 * scale);
      painter.setBrush(QColor(0xCF, 0xD5, 0xDB));
      painter.drawRect(
          QRectF(card.left(), cover.bottom() + 10 * scale, card.width() * 0.9, 9 * scale));
      painter.drawRect(
          QRectF(card.left(), cover.bottom() + 26 * scale, card.width() * 0.6, 9 * scale));
    }
  }
  return marks;
}

struct Row {
  QString name;
  QString value;
};

// A two-column table; gives the box of the highlighted row.
QRectF Table(QPainter& painter, const QRectF& box, double scale, const QString& first,
             const QString& second, std::initializer_list<Row> rows, int highlighted,
             const QColor& highlight) {
  // Rows, the header row included, are 30 scaled pixels tall, so row i lies at top + height * (i +
  // 1). At scale 0.7 that is 21 px, the 5 * 21 a caller uses to place its note under four rows.
  const double height = 30 * scale;
  // The name column takes 34 percent of the width; split is an absolute x used by both columns and
  // the divider.
  const double split = box.left() + box.width() * 0.34;
  Fill(painter, QRectF(box.left(), box.top(), box.width(), height), kPanel);
  Write(painter, QRectF(box.left() + 8 * scale, box.top(), split - box.left(), height), first,
        static_cast<int>(14 * scale), kFaint);
  Write(painter, QRectF(split + 8 * scale, box.top(), box.right() - split, height), second,
        static_cast<int>(14 * scale), kFaint);
  QRectF marked;
  int index = 0;
  for (const Row& row : rows) {
    const QRectF line(box.left(), box.top() + height * (index + 1), box.width(), height);
    // Only the row at index highlighted is filled and returned, and if no row has that index,
    // marked stays an empty QRectF. The fill comes before the row's line and text so they draw
    // over it.
    if (index == highlighted) {
      Fill(painter, line, highlight);
      marked = line;
    }
    painter.setPen(QPen(QColor(0xE6, 0xE8, 0xEA), 1));
    painter.drawLine(line.bottomLeft(), line.bottomRight());
    Write(painter, QRectF(line.left() + 8 * scale, line.top(), split - line.left(), height),
          row.name, static_cast<int>(14 * scale));
    Write(painter, QRectF(split + 8 * scale, line.top(), line.right() - split - 8 * scale, height),
          row.value, static_cast<int>(14 * scale));
    ++index;
  }
  painter.setPen(QPen(kFrame, 1));
  // The divider runs from the table top to the bottom of the last row, index + 1 rows of height
  // counting the header.
  painter.drawLine(QPointF(split, box.top()), QPointF(split, box.top() + height * (index + 1)));
  return marked;
}

// A tab strip; gives the box of the active tab.
QRectF Tabs(QPainter& painter, const QRectF& strip, double scale,
            std::initializer_list<QString> names, int active) {
  Fill(painter, strip, kPanel);
  double x = strip.left() + 10 * scale;
  QRectF activeBox;
  int index = 0;
  // The font is set before measuring, because horizontalAdvance reads the painter's current font;
  // widths then match the text Write draws at the same size.
  painter.setFont(Font(static_cast<int>(15 * scale)));
  for (const QString& name : names) {
    // Each tab is its text width plus 22 scaled pixels, and x advances by that width, so tabs sit
    // edge to edge.
    const double width = painter.fontMetrics().horizontalAdvance(name) + 22 * scale;
    const QRectF tab(x, strip.top(), width, strip.height());
    if (index == active) {
      // The active tab gets a white fill and a coloured bar, 3 scaled pixels tall, along its
      // bottom edge.
      Fill(painter, tab, Qt::white);
      Fill(painter, QRectF(tab.left(), tab.bottom() - 3 * scale, tab.width(), 3 * scale),
           QColor(0x1A, 0x73, 0xE8));
      activeBox = tab;
    }
    Write(painter, tab, name, static_cast<int>(15 * scale),
          index == active ? QColor(0x1A, 0x73, 0xE8) : kText, Qt::AlignCenter);
    x += width;
    ++index;
  }
  painter.setPen(QPen(kFrame, 1));
  painter.drawLine(strip.bottomLeft(), strip.bottomRight());
  return activeBox;
}

// One cookie table shared by both help pictures; both highlight row index 1.
const std::initializer_list<Row> kCookies = {
    {QStringLiteral("buvid3"), QStringLiteral("5C1E9A0B-7D2F-4E8A-B1C3-...")},
    {QStringLiteral("SESSDATA"), QStringLiteral("1a2b3c4d%2C1767225600%2Cabc12*51")},
    {QStringLiteral("bili_jct"), QStringLiteral("0f9e8d7c6b5a4f3e2d1c...")},
    {QStringLiteral("DedeUserID"), QStringLiteral("12345678")},
};

QImage ChromeHelp() {
  // RGB32 has no alpha, so the fill gives every pixel a solid background before the window is
  // drawn.
  QImage image(1405, 812, QImage::Format_RGB32);
  image.fill(QColor(0xEC, 0xEE, 0xF1));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF window(12, 12, 1381, 788);
  Outline(painter, window, Qt::white, 10);
  const QRectF address = BrowserTop(painter, window, 1.0, QStringLiteral("哔哩哔哩"));
  // 86 is the title bar plus toolbar height that BrowserTop draws at scale 1.
  const double top = window.top() + 86;
  // The page is 800 px wide, and the developer tools take the rest of the window to its right.
  const QRectF page(window.left() + 1, top, 800, window.bottom() - top - 1);
  const SiteHeader site = SitePage(painter, page, 1.0, 3, 3);

  // Developer tools docked on the right.
  const QRectF tools(page.right(), top, window.right() - page.right() - 1, page.height());
  Fill(painter, tools, Qt::white);
  painter.setPen(QPen(kFrame, 2));
  painter.drawLine(tools.topLeft(), tools.bottomLeft());
  // Active index 3 is the fourth name in the list.
  const QRectF network =
      Tabs(painter, QRectF(tools.left(), tools.top(), tools.width(), 40), 1.0,
           {QStringLiteral("Elements"), QStringLiteral("Console"), QStringLiteral("Sources"),
            QStringLiteral("Network"), QStringLiteral("Application")},
           3);
  const QRectF toolbar(tools.left(), tools.top() + 40, tools.width(), 38);
  Fill(painter, toolbar, Qt::white);
  // The record dot's centre; step 4 frames a 24-px square around it together with the tab.
  const QPointF record(toolbar.left() + 24, toolbar.center().y());
  painter.setPen(Qt::NoPen);
  painter.setBrush(kMark);
  painter.drawEllipse(record, 9, 9);
  Write(painter, QRectF(toolbar.left() + 44, toolbar.top(), 300, toolbar.height()),
        QStringLiteral("⊘   Filter   Fetch/XHR   Doc"), 14, kFaint);
  const QRectF requests(tools.left() + 8, toolbar.bottom() + 6, tools.width() - 16, 210);
  // Row 0 is highlighted, and its box is returned for step 6.
  const QRectF selected =
      Table(painter, requests, 1.0, QStringLiteral("Name"), QStringLiteral("Status   Type"),
            {{QStringLiteral("nav"), QStringLiteral("200   xhr")},
             {QStringLiteral("myinfo"), QStringLiteral("200   xhr")},
             {QStringLiteral("view?bvid=BV1hD4y1X7Rm"), QStringLiteral("200   xhr")},
             {QStringLiteral("playurl?cid=…"), QStringLiteral("200   xhr")},
             {QStringLiteral("space"), QStringLiteral("200   document")}},
            0, kSelected);
  const QRectF detailTabs(tools.left(), requests.bottom() + 14, tools.width(), 38);
  const QRectF cookiesTab =
      Tabs(painter, detailTabs, 1.0,
           {QStringLiteral("Headers"), QStringLiteral("Payload"), QStringLiteral("Preview"),
            QStringLiteral("Response"), QStringLiteral("Cookies")},
           4);
  Write(painter, QRectF(tools.left() + 12, detailTabs.bottom() + 6, 400, 30),
        QStringLiteral("Request Cookies"), 15, kText, Qt::AlignLeft | Qt::AlignVCenter, true);
  const QRectF cookies(tools.left() + 8, detailTabs.bottom() + 40, tools.width() - 16, 160);
  // The box of the highlighted row index 1 is returned and framed in step 7.
  const QRectF sessdata = Table(painter, cookies, 1.0, QStringLiteral("Name"),
                                QStringLiteral("Value"), kCookies, 1, kHighlight);

  // The key cap is drawn over the page content; step 3 has no frame, only a badge beside this cap.
  const QRectF key(page.left() + 345, top + 262, 110, 64);
  KeyCap(painter, key, 28);
  // Placed below the header row and four cookie rows: 5 * 30 matches the table's 30-px rows at
  // scale 1, plus a 12-px gap.
  const QRectF copyNote(cookies.left() + 4, cookies.top() + 5 * 30 + 12, 260, 32);
  Write(painter, copyNote, QStringLiteral("复制 SESSDATA 的值"), 18, kMark,
        Qt::AlignLeft | Qt::AlignVCenter, true);
  // Badges are numbered in list order, so this order is the order of the steps shown.
  MarkSteps(painter, 20,
            {{{address}, address.topRight() + QPointF(24, 14)},
             {{site.face}, QPointF(site.face.center().x(), site.face.bottom() + 30)},
             {{}, key.topLeft() + QPointF(-26, 10)},
             {{network, QRectF(record.x() - 12, record.y() - 12, 24, 24)},
              network.bottomRight() + QPointF(28, 18)},
             {{site.homeLink}, site.homeLink.topLeft() + QPointF(-30, 14)},
             {{selected, cookiesTab}, selected.topRight() + QPointF(-20, 15)},
             {{sessdata}, copyNote.topRight() + QPointF(10, 16)}});
  return image;
}

QImage OtherBrowserHelp() {
  // The help content is drawn at 0.7 of the first picture's design sizes; the canvas, window and a
  // few hand-set boxes use plain pixels.
  const double scale = 0.7;
  QImage image(876, 592, QImage::Format_RGB32);
  image.fill(QColor(0xEC, 0xEE, 0xF1));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF window(8, 8, 860, 576);
  Outline(painter, window, Qt::white, 8);
  const QRectF address = BrowserTop(painter, window, scale, QStringLiteral("哔哩哔哩"));
  const double top = window.top() + 86 * scale;
  // The page is a fixed 190-px strip across the window holding one row of four cards, and the
  // tools fill the space below it.
  const QRectF page(window.left() + 1, top, window.width() - 2, 190);
  const SiteHeader site = SitePage(painter, page, scale, 4, 1);

  // Developer tools docked at the bottom, as other browsers open them.
  const QRectF tools(window.left() + 1, page.bottom(), window.width() - 2,
                     window.bottom() - page.bottom() - 1);
  Fill(painter, tools, Qt::white);
  painter.setPen(QPen(kFrame, 2));
  painter.drawLine(tools.topLeft(), tools.topRight());
  const QRectF network =
      Tabs(painter, QRectF(tools.left(), tools.top(), tools.width(), 30), scale,
           {QStringLiteral("查看器"), QStringLiteral("控制台"), QStringLiteral("调试器"),
            QStringLiteral("网络"), QStringLiteral("样式编辑器"), QStringLiteral("存储")},
           3);
  // The request list takes 46 percent of the tools' width, and the details fill the rest to its
  // right.
  const QRectF requests(tools.left() + 6, tools.top() + 40, tools.width() * 0.46, 170);
  const QRectF selected =
      Table(painter, requests, scale, QStringLiteral("文件"), QStringLiteral("状态   类型"),
            {{QStringLiteral("nav"), QStringLiteral("200   json")},
             {QStringLiteral("myinfo"), QStringLiteral("200   json")},
             {QStringLiteral("view?bvid=BV1hD4y1X7Rm"), QStringLiteral("200   json")},
             {QStringLiteral("space"), QStringLiteral("200   html")}},
            0, kSelected);
  const QRectF details(requests.right() + 10, tools.top() + 30,
                       tools.right() - requests.right() - 16, tools.height() - 36);
  painter.setPen(QPen(kFrame, 1));
  painter.drawLine(details.topLeft() + QPointF(-5, 0), details.bottomLeft() + QPointF(-5, 0));
  const QRectF cookieTab =
      Tabs(painter, QRectF(details.left(), details.top(), details.width(), 28), scale,
           {QStringLiteral("消息头"), QStringLiteral("Cookie"), QStringLiteral("请求"),
            QStringLiteral("响应")},
           1);
  Write(painter, QRectF(details.left() + 8, details.top() + 32, 300, 24),
        QStringLiteral("请求 Cookie"), 12, kText, Qt::AlignLeft | Qt::AlignVCenter, true);
  const QRectF cookies(details.left(), details.top() + 60, details.width() - 4, 120);
  const QRectF sessdata = Table(painter, cookies, scale, QStringLiteral("名称"),
                                QStringLiteral("值"), kCookies, 1, kHighlight);

  const QRectF key(page.right() - 120, page.bottom() - 70, 84, 48);
  KeyCap(painter, key, 20);
  // 5 * 21 is the header row plus four cookie rows at 30 * 0.7 px, with an 8-px gap below.
  const QRectF copyNote(cookies.left() + 4, cookies.top() + 5 * 21 + 8, 180, 24);
  Write(painter, copyNote, QStringLiteral("复制 SESSDATA 的值"), 14, kMark,
        Qt::AlignLeft | Qt::AlignVCenter, true);
  // The same seven steps as the first picture, in the same order, with a smaller badge radius.
  // Step 4 here frames only the tab and puts its badge above it.
  MarkSteps(painter, 14,
            {{{address}, address.topRight() + QPointF(18, 10)},
             {{site.face}, QPointF(site.face.center().x(), site.face.bottom() + 22)},
             {{}, key.topLeft() + QPointF(-18, 8)},
             {{network}, QPointF(network.center().x(), network.top() - 18)},
             {{site.homeLink}, site.homeLink.topLeft() + QPointF(-22, 10)},
             {{selected, cookieTab}, selected.topRight() + QPointF(-16, 10)},
             {{sessdata}, copyNote.topRight() + QPointF(8, 12)}});
  return image;
}

// The picture with its colours in a palette, which it has few enough of to keep exactly. A
// palette picture decodes in about a third of the time, and these two are decoded at every start.
QImage WithPalette(const QImage& image) {
  // Collects the distinct colours in first-seen order; contains is a linear search over the list
  // so far.
  QList<QRgb> colours;
  for (int y = 0; y < image.height(); ++y) {
    // Each scan line is read as QRgb values, which matches the RGB32 pictures this is given.
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if (!colours.contains(line[x])) colours.append(line[x]);
  }
  // More than 256 colours cannot fit in Format_Indexed8, so the picture is returned unchanged.
  if (colours.size() > 256) return image;
  // Converting with the exact list of colours present gives each pixel its own entry.
  return image.convertToFormat(QImage::Format_Indexed8, colours);
}

// Neutral stand-ins shown before anything is looked up: a landscape for the cover, a head and
// shoulders for the face.
QImage Placeholder(bool face) {
  // Both placeholders use the same 979 x 800 canvas; 489.5 is its horizontal centre, so the head
  // and the frame are centred.
  QImage image(979, 800, QImage::Format_RGB32);
  image.fill(QColor(0xEE, 0xF0, 0xF2));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0xC9, 0xCE, 0xD4));
  if (face) {
    // A head of radius 130 centred at y 320; the shoulders below span x 229 to 750, with control
    // points pulling the curve up to y 470.
    painter.drawEllipse(QPointF(489.5, 320), 130, 130);
    QPainterPath shoulders;
    shoulders.moveTo(229, 640);
    shoulders.cubicTo(259, 470, 720, 470, 750, 640);
    shoulders.closeSubpath();
    painter.drawPath(shoulders);
    return image;
  }
  // A 500 x 400 frame centred horizontally and drawn as a 16-px outline, with a disc and a hill
  // shape inside it.
  const QRectF frame(239.5, 200, 500, 400);
  painter.setPen(QPen(QColor(0xC9, 0xCE, 0xD4), 16));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(frame, 24, 24);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0xC9, 0xCE, 0xD4));
  painter.drawEllipse(QPointF(620, 300), 40, 40);
  QPainterPath hills;
  hills.moveTo(270, 570);
  hills.lineTo(420, 390);
  hills.lineTo(520, 500);
  hills.lineTo(580, 440);
  hills.lineTo(710, 570);
  hills.closeSubpath();
  painter.drawPath(hills);
  return image;
}

// A rounded square in the site's blue with a white play mark and a download arrow beneath.
QImage Icon() {
  // ARGB32 cleared to transparent, so the corners outside the rounded square stay see-through.
  QImage image(32, 32, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(kAccent);
  // A 30-px square inset 1 px from each edge, so antialiased edges stay inside the 32 x 32 image.
  painter.drawRoundedRect(QRectF(1, 1, 30, 30), 7, 7);
  painter.setBrush(Qt::white);
  QPainterPath play;
  play.moveTo(11, 6);
  play.lineTo(23, 13);
  play.lineTo(11, 20);
  play.closeSubpath();
  painter.drawPath(play);
  // Round caps and joins at 2.5 px give the arrow's chevron smooth ends.
  painter.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  painter.drawPolyline(QPolygonF({QPointF(9, 23), QPointF(16, 27), QPointF(23, 23)}));
  return image;
}

} // namespace

int main(int argc, char** argv) {
  // QGuiApplication is needed for fonts and text painting on QImage; it is created even before the
  // argument check.
  QGuiApplication application(argc, argv);
  // Exactly one argument, the output folder, is accepted; anything else prints usage and returns
  // 2, set apart from the 1 returned for a failed write.
  if (argc != 2) {
    std::fprintf(stderr, "usage: draw-resources <output folder>\n");
    return 2;
  }
  // The folder is not created here; when it does not exist, save fails and the program ends with
  // code 1.
  const QDir out(QString::fromLocal8Bit(argv[1]));
  // All five pictures are drawn before any is written.
  const struct {
    const char* name;
    QImage image;
  } pictures[] = {
      {"window_icon.png", Icon()},
      {"cover_placeholder.png", WithPalette(Placeholder(false))},
      {"face_placeholder.png", WithPalette(Placeholder(true))},
      {"help_chrome.png", ChromeHelp()},
      {"help_other_browsers.png", OtherBrowserHelp()},
  };
  // Stops at the first failed write, so later pictures are not written and earlier ones stay on
  // disk.
  for (const auto& picture : pictures) {
    if (!picture.image.save(out.filePath(QString::fromLatin1(picture.name)), "PNG")) {
      std::fprintf(stderr, "cannot write %s\n", picture.name);
      return 1;
    }
  }
  return 0;
}
