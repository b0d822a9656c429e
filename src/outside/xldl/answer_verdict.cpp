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

// A 200 that carries a Content-Range is the whole file only when that range is all of it and the
// length, if given, agrees; else it holds a part, whatever its status says.
bool ShowsOnlyAPart(const AnswerHeaders& answer) {
  if (answer.contentRange.empty()) return false;
  ContentRange range;
  return !ParseContentRange(answer.contentRange, range) || range.first != 0 ||
         range.last + 1 != range.total ||
         (answer.contentLength >= 0 && answer.contentLength != range.total);
}

// The whole file's length: its Content-Length, or else the total of a Content-Range that shows
// all of it, so that a body ended early by its connection is not taken for the whole file.
std::int64_t WholeLength(const AnswerHeaders& answer) {
  ContentRange range;
  if (answer.contentLength < 0 && ParseContentRange(answer.contentRange, range)) return range.total;
  return answer.contentLength;
}

AnswerVerdict JudgeWhole(const AnswerHeaders& answer, const AskedSpan& asked,
                         const KnownFile& known) {
  if (ShowsOnlyAPart(answer))
    return Refusal(asked.ranged ? Verdict::RangeIgnored : Verdict::UnusablePart);
  const std::int64_t length = WholeLength(answer);
  const bool firstAnswer = known.total < 0;
  if (asked.ranged && (!firstAnswer || asked.start != 0)) {
    // The whole file answers a range. With a validator sent along, the file is no longer the
    // version the ranges come from. Without one, the server ignored the Range header: the first
    // answer can be the file as one stream; a later one cannot, as other ranges are already on
    // their way.
    return Refusal(known.version.ForIfRange().empty() ? Verdict::RangeIgnored : Verdict::Changed);
  }
  if (!firstAnswer && length != known.total)
    return Refusal(known.version.Any() ? Verdict::Changed : Verdict::WrongSize);
  AnswerVerdict whole;
  whole.verdict = Verdict::Whole;
  whole.length = length;
  return whole;
}

} // namespace

AnswerVerdict JudgeAnswer(long status, const AnswerHeaders& answer, const AskedSpan& asked,
                          const KnownFile& known) {
  switch (status) {
  case 200:
    return JudgeWhole(answer, asked, known);
  case 206:
    return JudgePart(answer, asked, known);
  case 416:
    // No byte of the asked range exists. The first range misses only an empty file, which comes
    // as a stream; a later one shows that the file is no longer as long as it was.
    if (!asked.ranged) return Refusal(Verdict::NotTheFile);
    return Refusal(known.total < 0 ? Verdict::RangeIgnored : Verdict::Changed);
  case 429:
  case 503: {
    AnswerVerdict later = Refusal(Verdict::TryLater);
    later.retryAfter = answer.retryAfter.value_or(std::chrono::seconds(0));
    return later;
  }
  default:
    // A redirect that leads nowhere, a 204 or 304, an error: no bytes of the file.
    return Refusal(Verdict::NotTheFile);
  }
}
