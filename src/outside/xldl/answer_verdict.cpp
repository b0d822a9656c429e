#include "outside/xldl/answer_verdict.h"

namespace {

// A verdict that carries no bytes to take.
AnswerVerdict Refusal(Verdict verdict) {
  AnswerVerdict refusal;
  refusal.verdict = verdict;
  return refusal;
}

// A 206 is read by its Content-Range whatever was asked: to a request without Range it may hold
// only a part of the file too.
AnswerVerdict JudgePart(const AnswerHeaders& answer, const AskedSpan& asked,
                        const KnownFile& known) {
  AnswerVerdict taken;
  taken.verdict = Verdict::Range;
  ContentRange& range = taken.range;
  // Coded bytes do not lie at the offsets that Content-Range counts. An answer may hold more than
  // was asked, on either side, but must hold the asked start. A range asked for and answered so
  // is taken as a range the server ignored.
  if (answer.IsCoded() || !ParseContentRange(answer.contentRange, range) ||
      range.first > asked.start || range.last < asked.start)
    return Refusal(asked.ranged ? Verdict::RangeIgnored : Verdict::UnusablePart);
  if (known.total < 0) return taken;
  if (answer.validators.NameAnotherVersionThan(known.version) ||
      (range.total != known.total && known.version.Any()))
    return Refusal(Verdict::Changed);
  if (range.total != known.total) return Refusal(Verdict::WrongSize);
  return taken;
}

} // namespace

AnswerVerdict JudgeAnswer(const AnswerHeaders& answer, const AskedSpan& asked,
                          const KnownFile& known) {
  if (answer.status == 206) return JudgePart(answer, asked, known);
  const bool firstAnswer = known.total < 0;
  if (asked.ranged && (!firstAnswer || asked.start != 0)) {
    // The whole file answers a range. With a validator sent along, the file is no longer the
    // version the ranges come from. Without one, the server ignored the Range header: the first
    // answer can be the file as one stream; a later one cannot, as other ranges are already on
    // their way.
    return Refusal(known.version.ForIfRange().empty() ? Verdict::RangeIgnored : Verdict::Changed);
  }
  if (!firstAnswer && answer.contentLength != known.total)
    return Refusal(known.version.Any() ? Verdict::Changed : Verdict::WrongSize);
  AnswerVerdict whole;
  whole.verdict = Verdict::Whole;
  whole.length = answer.contentLength;
  return whole;
}
