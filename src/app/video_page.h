#pragma once
// The facts a lookup cuts out of a video's web page by fixed markers. Values are used as they
// stand: HTML entities and JSON escapes are not decoded.

#include "platform/kernel/text_types.h"

struct VideoPageFacts {
  Text coverAddress;
  Text title;
  Text faceFile; // the file name behind the image host's "/bfs/face/"
  Text uploader;
  Text signature;
  bool annualMember = false; // the page mentions "年度大会员"
};

// `page` is GBK text.
VideoPageFacts CutVideoPage(const Text& page);
