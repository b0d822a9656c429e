/*
 * Serves test bodies the way an HTTP server answers range requests. ServeRange reads the request's
 * Range header through RequestedRange. With no "bytes=" value it answers 200 with the whole body;
 * otherwise PartialAnswer cuts the inclusive slice and appends a Content-Range line that counts
 * the full body. GzippedPartialAnswer compresses only the slice, so its Content-Range still names
 * plain-byte positions. RandomBytes and Gzipped are deterministic, so a test can rebuild the bytes
 * it expects.
 */
#include "range_answers.h"

#include <algorithm>
#include <charconv>
#include <random>
#include <zlib.h>

namespace xldl_testing {

using testing_support::CannedResponse;
using testing_support::MakeResponse;
using testing_support::ReceivedRequest;

std::string RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  // Each byte is the low 8 bits of one generator output, so a longer string from the same seed
  // begins with the shorter one.
  for (char& byte : bytes) byte = static_cast<char>(generator());
  return bytes;
}

std::optional<Range> RequestedRange(const ReceivedRequest& request, std::size_t size) {
  const std::string value = request.HeaderValue("Range");
  // A value that does not start with "bytes=" yields no range, and ServeRange then sends the whole
  // body as 200.
  if (value.rfind("bytes=", 0) != 0) return std::nullopt;
  const std::size_t dash = value.find('-');
  Range range{};
  std::from_chars(value.data() + 6, value.data() + dash, range.first);
  // An open end runs to the last byte, so "bytes=100-" on a 1000-byte body gives [100, 999].
  range.last = size - 1;
  if (dash + 1 < value.size())
    std::from_chars(value.data() + dash + 1, value.data() + value.size(), range.last);
  // An end past the body is clamped, so "bytes=0-5000" on 1000 bytes gives last 999.
  range.last = std::min(range.last, size - 1);
  return range;
}

namespace {

std::string ContentRangeLine(Range range, std::size_t size) {
  return "Content-Range: bytes " + std::to_string(range.first) + "-" + std::to_string(range.last) +
         "/" + std::to_string(size);
}

} // namespace

std::string Gzipped(const std::string& bytes) {
  z_stream stream{};
  // 16 over the largest window asks for a gzip header; its time field stays 0.
  deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  // The buffer is sized by deflateBound, so the single Z_FINISH call completes the stream, and
  // total_out then gives its full length.
  std::string coded(deflateBound(&stream, bytes.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(coded.data());
  stream.avail_out = static_cast<uInt>(coded.size());
  deflate(&stream, Z_FINISH);
  coded.resize(stream.total_out);
  deflateEnd(&stream);
  return coded;
}

CannedResponse PartialAnswer(const std::string& body, Range range,
                             const std::vector<std::string>& headerLines) {
  std::vector<std::string> lines = headerLines;
  lines.push_back(ContentRangeLine(range, body.size()));
  // The range is inclusive at both ends, so {100, 199} takes 100 bytes starting at offset 100.
  return MakeResponse(206, "Partial Content", lines,
                      body.substr(range.first, range.last - range.first + 1));
}

CannedResponse GzippedPartialAnswer(const std::string& body, Range range,
                                    const std::vector<std::string>& headerLines) {
  std::vector<std::string> lines = headerLines;
  lines.push_back("Content-Encoding: gzip");
  lines.push_back(ContentRangeLine(range, body.size()));
  return MakeResponse(206, "Partial Content", lines,
                      Gzipped(body.substr(range.first, range.last - range.first + 1)));
}

CannedResponse ServeRange(const std::string& body, const ReceivedRequest& request,
                          const std::vector<std::string>& headerLines) {
  const auto range = RequestedRange(request, body.size());
  if (!range) return MakeResponse(200, "OK", headerLines, body);
  return PartialAnswer(body, *range, headerLines);
}

} // namespace xldl_testing
