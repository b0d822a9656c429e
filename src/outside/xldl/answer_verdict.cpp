#include "outside/xldl/answer_verdict.h"

namespace {

// A verdict that carries no bytes to take.
AnswerVerdict Refusal(Verdict verdict) {
  AnswerVerdict refusal;
  refusal.verdict = verdict;
  return refusal;
}

} // namespace

AnswerVerdict JudgeAnswer(const AnswerHeaders& answer, const AskedSpan& asked,
                          const KnownFile& known) {
  const bool firstAnswer = known.total < 0;
  if (asked.ranged && answer.status == 206) {
    AnswerVerdict taken;
    taken.verdict = Verdict::Range;
    ContentRange& range = taken.range;
    // An answer may hold more than was asked, on either side, but must hold the asked start;
    // one that does not is taken as a range the server ignored.
    if (!ParseContentRange(answer.contentRange, range) || range.first > asked.start ||
        range.last < asked.start)
      return Refusal(Verdict::RangeIgnored);
    if (firstAnswer) return taken;
    if (!known.version.empty() &&
        (range.total != known.total || answer.NamesAnotherVersionThan(known.version)))
      return Refusal(Verdict::Changed);
    if (range.total != known.total) return Refusal(Verdict::WrongSize);
    return taken;
  }
  if (asked.ranged && (!firstAnswer || asked.start != 0)) {
    // The whole file answers a range. With a validator sent along, the file is no longer the
    // version the ranges come from. Without one, the server ignored the Range header: the first
    // answer can be the file as one stream; a later one cannot, as other ranges are already on
    // their way.
    return Refusal(known.version.empty() ? Verdict::RangeIgnored : Verdict::Changed);
  }
  if (!firstAnswer && answer.contentLength != known.total)
    return Refusal(known.version.empty() ? Verdict::WrongSize : Verdict::Changed);
  AnswerVerdict whole;
  whole.verdict = Verdict::Whole;
  whole.length = answer.contentLength;
  return whole;
}
