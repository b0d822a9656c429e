/*
 * Wraps one fixed vector of regular-expression matches in three dispatch objects. The collection
 * hands out match objects by index, and each match hands out a collection of its groups. Each
 * object holds a shared pointer to the same const vector plus an index, so a match or submatch
 * object stays valid after the collection that produced it is released. Every object refuses
 * property assignment and leaves the result empty when it fails.
 */
#include "platform/objects/regexp_matches.h"

#include "platform/com/dispatch.h"
#include "platform/com/variant_conversion.h"

#include <memory>

namespace {

using SharedMatches = std::shared_ptr<const std::vector<RegExpMatch>>;

// Reads the one index argument of Item; false when it is missing, not a number or out of range.
bool ItemIndex(std::span<const Variant> arguments, std::size_t count, std::size_t& index) {
  if (arguments.size() != 1) return false;
  const auto number = CoerceToInt32(arguments.front());
  // CoerceToInt32 does the conversion; a negative number or one at or past count fails, so with
  // three entries both Item(3) and Item(-1) give E_INVALIDARG.
  if (!number || *number < 0 || static_cast<std::size_t>(*number) >= count) return false;
  index = static_cast<std::size_t>(*number);
  return true;
}

class SubMatchCollection final : public DispatchObject {
public:
  SubMatchCollection(SharedMatches matches, std::size_t match)
      : matches_(std::move(matches)), match_(match) {}

  HRESULT Invoke(std::string_view name, DispatchKind kind, std::span<const Variant> arguments,
                 Variant& result) override {
    result = std::monostate{};
    if (kind == DispatchKind::PropertyPut) return DISP_E_MEMBERNOTFOUND;
    const auto& groups = (*matches_)[match_].subMatches;
    if (NamesMatch(name, "Count")) {
      result = static_cast<std::int32_t>(groups.size());
      return S_OK;
    }
    if (!NamesMatch(name, "Item")) return DISP_E_MEMBERNOTFOUND;
    std::size_t index = 0;
    if (!ItemIndex(arguments, groups.size(), index)) return E_INVALIDARG;
    // A group that took no part leaves the result empty while still returning S_OK.
    if (groups[index]) result = *groups[index];
    return S_OK;
  }

private:
  SharedMatches matches_;
  std::size_t match_;
};

class MatchObject final : public DispatchObject {
public:
  MatchObject(SharedMatches matches, std::size_t match)
      : matches_(std::move(matches)), match_(match) {}

  HRESULT Invoke(std::string_view name, DispatchKind kind, std::span<const Variant> arguments,
                 Variant& result) override {
    result = std::monostate{};
    if (kind == DispatchKind::PropertyPut) return DISP_E_MEMBERNOTFOUND;
    // Every member of a match is a property without arguments, whereas the collections' Count does
    // not check its arguments at all.
    if (!arguments.empty()) return DISP_E_BADPARAMCOUNT;
    const RegExpMatch& match = (*matches_)[match_];
    if (NamesMatch(name, "Value")) result = match.value;
    else if (NamesMatch(name, "FirstIndex")) result = match.firstIndex;
    else if (NamesMatch(name, "Length")) result = static_cast<std::int32_t>(match.value.size());
    else if (NamesMatch(name, "SubMatches"))
      result = ObjectRef(std::make_shared<SubMatchCollection>(matches_, match_));
    else return DISP_E_MEMBERNOTFOUND;
    return S_OK;
  }

private:
  SharedMatches matches_;
  std::size_t match_;
};

class MatchCollection final : public DispatchObject {
public:
  explicit MatchCollection(SharedMatches matches) : matches_(std::move(matches)) {}

  HRESULT Invoke(std::string_view name, DispatchKind kind, std::span<const Variant> arguments,
                 Variant& result) override {
    result = std::monostate{};
    if (kind == DispatchKind::PropertyPut) return DISP_E_MEMBERNOTFOUND;
    if (NamesMatch(name, "Count")) {
      result = static_cast<std::int32_t>(matches_->size());
      return S_OK;
    }
    if (!NamesMatch(name, "Item")) return DISP_E_MEMBERNOTFOUND;
    std::size_t index = 0;
    if (!ItemIndex(arguments, matches_->size(), index)) return E_INVALIDARG;
    // Each Item call makes a fresh match object, so two reads of the same index give two distinct
    // objects.
    result = ObjectRef(std::make_shared<MatchObject>(matches_, index));
    return S_OK;
  }

private:
  SharedMatches matches_;
};

} // namespace

ObjectRef MakeMatchCollection(std::vector<RegExpMatch> matches) {
  return std::make_shared<MatchCollection>(
      std::make_shared<const std::vector<RegExpMatch>>(std::move(matches)));
}
