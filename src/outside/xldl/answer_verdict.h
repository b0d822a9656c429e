#pragma once
// What a task can take from one answer, judged from its status (as libcurl read it) and header
// lines against what its request asked for and what the task already knows of the file. The
// task's own state is not touched here: it acts on the verdict.

#include "outside/xldl/answer_headers.h"

#include <chrono>
#include <cstdint>

// What a request asked for: with a Range header, the bytes from `start` on; else the whole file.
struct AskedSpan {
  bool ranged = false;
  std::int64_t start = 0;
};

// What earlier answers told of the file.
struct KnownFile {
  std::int64_t total = -1; // -1 while no answer has told it
  Validators version;      // the first answer's
};

enum class Verdict {
  Range,        // a 206 that holds the asked start: its bytes are `range` of the file
  Whole,        // the whole file, of `length` bytes (-1 when the answer does not say)
  RangeIgnored, // a range was asked for and not given
  UnusablePart, // an answer to a request without Range that holds only a part it cannot take
  Changed,      // the file is no longer the version the task began with
  WrongSize,    // the file's size is not the one known, and no validator says it changed
  TryLater,     // the server refuses for now (429, 503): ask again after `retryAfter`
  NotTheFile,   // any other status: the answer holds none of the file's bytes
};

struct AnswerVerdict {
  Verdict verdict = Verdict::NotTheFile;
  ContentRange range;                 // with Range
  std::int64_t length = -1;           // with Whole
  std::chrono::seconds retryAfter{0}; // with TryLater: what the server asked for, unbounded
};

[[nodiscard]] AnswerVerdict JudgeAnswer(long status, const AnswerHeaders& answer,
                                        const AskedSpan& asked, const KnownFile& known);
