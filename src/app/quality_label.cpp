#include "app/quality_label.h"

#include <utility>

Text QualityLabelFor(const Text& code) {
  // "1080p+" has a small p, unlike the quality selector's "1080P+".
  static const std::pair<const char*, const char*> kLabels[] = {
      {"80", "1080P"},    {"64", "720P"}, {"74", "720P60"}, {"112", "1080p+"},
      {"116", "1080P60"}, {"120", "4K"},  {"32", "480P"},   {"16", "360P"},
  };
  for (const auto& [known, label] : kLabels)
    if (code == known) return label;
  return {};
}
