/*
 * Drives the download library's C-style task calls end to end against local HTTP and HTTPS servers
 * that run inside the test process, plus an nginx process for large or rate-limited files. Each
 * test builds a task record from a URL, referrer, cookie string, file name and folder, and creates
 * and starts the task. It then polls or waits for the task, and checks the reported state, the
 * bytes left in the download folder and the requests each server received. The fixture calls
 * XL_Init and sets the piece size and retry pause through environment variables before any task
 * starts. Later tests cover stopping, swapping the working ".part" file, XL_UnInit and process
 * exit.
 */
#include "hostile_server.h"
#include "range_answers.h"
#include "task_record_builder.h"

#include "support/http_test_server.h"
#include "support/loopback_listener.h"
#include "support/nginx_process.h"
#include "support/sandbox.h"
#include "support/scoped_environment.h"
#include "support/test_certificates.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace xldl_testing;
using testing_support::CannedResponse;
using testing_support::HttpTestServer;
using testing_support::MakeResponse;
using testing_support::ReceivedRequest;

// Piece size handed to the library through ORVANE_XLDL_PIECE_BYTES. Bodies are sized in multiples
// of it, so a body of 40 * kPiece + 5 bytes needs more than one 65536-byte range and ends in a
// 5-byte tail.
constexpr std::size_t kPiece = 64 * 1024;
// Referrer put into every record that StartTask builds. The tests expect it back as the Referer
// header, and the guarded route answers only when it matches exactly.
const std::string kReferrer = "https://www.example.test/";

// Reads the whole file in binary mode. A missing file leaves the stream failed at once and yields
// an empty string, so a comparison against a body fails instead of throwing.
std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Returns the raw digest bytes, with the length EVP_Digest reports. Comparing digests of
// multi-megabyte bodies keeps a failure message short instead of printing both bodies.
std::string Sha256(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  return std::string(reinterpret_cast<char*>(digest), length);
}

class Download : public testing::Test {
protected:
  // XL_Init must succeed before anything else. The variables are set after it, and tests set more
  // of them later still, so tasks must read them no earlier than when they are created or started.
  // The non-ASCII folder name puts a UTF-8 path through every download.
  void SetUp() override {
    ASSERT_EQ(XL_Init(), 1);
    environment_.Set("ORVANE_XLDL_PIECE_BYTES", std::to_string(kPiece));
    environment_.Set("ORVANE_XLDL_RETRY_PAUSE_MS", "20");
    folder_ = sandbox_.root() / "下载";
    fs::create_directories(folder_);
  }

  // Uses EXPECT rather than ASSERT because the helper returns a value. A failed create is recorded
  // and its id, 0, is still returned, so the test goes on and fails at its own checks.
  std::int32_t StartTask(const std::string& url, const std::string& name = "video.mp4") {
    const auto record = TaskRecord({url, kReferrer, "", name, WindowsFolder(folder_)});
    const std::int32_t task = XL_CreateTask(record.data());
    EXPECT_NE(task, 0);
    EXPECT_EQ(XL_StartTask(task), 1);
    return task;
  }

  // The folder holds exactly these names.
  void ExpectFolderHolds(const std::vector<std::string>& names) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder_))
      found.push_back(entry.path().filename().string());
    // Sorted, so callers must list the expected names in sorted order, as in {"fresh.mp4",
    // "held.mp4.part", "stopped.mp4.part"}.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, names);
  }

  // A folder that a child process of a death test finds too: it runs the test from its start,
  // with a sandbox of its own.
  void UseFolderBesideTheProgram(const std::string& name) {
    // The folder lives beside the test binary instead of in the per-test sandbox. It is emptied
    // first so that files left by an earlier run cannot satisfy the checks.
    folder_ = fs::path(ORVANE_TEST_BINARY_DIR) / name;
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }

  void ExpectFailedWith(std::int32_t task, std::int32_t error) {
    // The code alone is checked. Any message the task carries is not compared.
    const TaskState state = WaitForEnd(task);
    EXPECT_EQ(state.status, kError);
    EXPECT_EQ(state.error, error);
    // Neither a file under the final name nor a half file is left.
    ExpectFolderHolds({});
  }

  // Root for files made by the test itself, such as the user's file and the certificate pipe. It
  // is kept apart from the download folder, so ExpectFolderHolds never sees them.
  testing_support::Sandbox sandbox_;
  // Holds the ORVANE_XLDL_* and CURL_CA_BUNDLE values a test sets for the library to read.
  testing_support::ScopedEnvironment environment_;
  // Download folder given to every task. It is replaced by UseFolderBesideTheProgram in death
  // tests.
  fs::path folder_;
};

TEST_F(Download, FetchesLargeFilesFromNginxOverHttpAndHttps) {
  testing_support::NginxProcess nginx({.https = true});
  // 3 MiB plus 17 bytes, so the size is not a whole number of pieces and the tail range is short.
  const std::string body = RandomBytes(3 * 1024 * 1024 + 17, 1);
  std::ofstream(nginx.Root() / "file.bin", std::ios::binary) << body;
  // The same name is downloaded twice, over plain HTTP and then over HTTPS. The file is removed
  // after each pass, so the second pass also starts from an empty folder.
  for (const std::string& url : {nginx.Url("/file.bin"), nginx.HttpsUrl("/file.bin")}) {
    const std::int32_t task = StartTask(url);
    const TaskState state = WaitForEnd(task);
    EXPECT_EQ(state.status, kComplete) << url << " error " << state.error;
    EXPECT_EQ(state.totalSize, static_cast<std::int64_t>(body.size()));
    // Once the task is complete, the percent is expected to be exactly 1.0 and the speed 0, not
    // the last measured rate.
    EXPECT_EQ(state.percent, 1.0f);
    EXPECT_EQ(state.speed, 0);
    EXPECT_EQ(Sha256(ReadWhole(folder_ / "video.mp4")), Sha256(body)) << url;
    ExpectFolderHolds({"video.mp4"});
    fs::remove(folder_ / "video.mp4");
  }
}

TEST_F(Download, FetchesRangesOverSeveralKeptConnections) {
  const std::string body = RandomBytes(40 * kPiece + 5, 2);
  HttpTestServer server;
  server.Route("/file", [&](const ReceivedRequest& request) { return ServeRange(body, request); });
  const std::int32_t task = StartTask(server.Url("/file"));
  ASSERT_EQ(WaitForEnd(task).status, kComplete);
  EXPECT_EQ(ReadWhole(folder_ / "video.mp4"), body);

  const auto requests = server.Requests();
  // More than four requests are required, so the body cannot have come in one stream.
  ASSERT_GT(requests.size(), 4u) << "the file comes as several ranges";
  // The very first request asks for exactly the first piece, bytes 0 to 65535.
  EXPECT_EQ(requests.front().HeaderValue("Range"), "bytes=0-" + std::to_string(kPiece - 1));
  std::vector<Range> ranges;
  for (const auto& request : requests) {
    EXPECT_EQ(request.HeaderValue("Referer"), kReferrer);
    EXPECT_NE(request.HeaderValue("User-Agent").find("Mozilla/5.0"), std::string::npos);
    // The record's cookie string is empty, so no Cookie header may appear at all.
    EXPECT_EQ(request.HeaderCount("Cookie"), 0);
    EXPECT_EQ(request.HeaderCount("If-Range"), 0) << "the answers name no version";
    // Every request must name a range, because the dereference needs RequestedRange to have found
    // one.
    ranges.push_back(*RequestedRange(request, body.size()));
  }
  // The ranges cover the file exactly once.
  std::sort(ranges.begin(), ranges.end(),
            [](const Range& a, const Range& b) { return a.first < b.first; });
  std::size_t next = 0;
  // After sorting by start, each range must begin where the previous one ended. For example,
  // 0-65535 must be followed by 65536, so any gap, overlap or repeat shows up as a mismatch.
  for (const Range& range : ranges) {
    EXPECT_EQ(range.first, next);
    next = range.last + 1;
  }
  // The last range must end at the final byte, which for 40 * 65536 + 5 bytes means next is
  // 2621445.
  EXPECT_EQ(next, body.size());
}

TEST_F(Download, SendsTheCookiesAndFollowsRedirects) {
  const std::string body = RandomBytes(1000, 3);
  HttpTestServer server;
  // A relative Location, so the library must resolve it against the first URL.
  server.Route("/moved", MakeResponse(302, "Found", {"Location: /file"}));
  server.Route("/file", [&](const ReceivedRequest& request) { return ServeRange(body, request); });
  const auto record = TaskRecord(
      {server.Url("/moved"), kReferrer, "SESSDATA=abc; x=1", "a.flv", WindowsFolder(folder_)});
  const std::int32_t task = XL_CreateTask(record.data());
  ASSERT_EQ(XL_StartTask(task), 1);
  ASSERT_EQ(WaitForEnd(task).status, kComplete);
  EXPECT_EQ(ReadWhole(folder_ / "a.flv"), body);
  // The last request went to /file, showing that the redirect was followed. The cookie string must
  // reach it unchanged.
  EXPECT_EQ(server.LastRequest().target, "/file");
  EXPECT_EQ(server.LastRequest().HeaderValue("Cookie"), "SESSDATA=abc; x=1");
}

TEST_F(Download, CookiesGoOnlyToTheTasksOwnHost) {
  const std::string body = RandomBytes(1000, 11);
  HttpTestServer cdn;
  cdn.Route("/file", [&](const ReceivedRequest& request) { return ServeRange(body, request); });
  HttpTestServer site;
  // The same machine under another name: cookies are a host's, whatever its address.
  site.Route("/moved",
             MakeResponse(302, "Found",
                          {"Location: http://localhost:" + std::to_string(cdn.Port()) + "/file"}));
  const auto record =
      TaskRecord({site.Url("/moved"), kReferrer, "SESSDATA=abc", "a.flv", WindowsFolder(folder_)});
  const std::int32_t task = XL_CreateTask(record.data());
  ASSERT_EQ(XL_StartTask(task), 1);
  ASSERT_EQ(WaitForEnd(task).status, kComplete);
  EXPECT_EQ(ReadWhole(folder_ / "a.flv"), body);
  EXPECT_EQ(site.LastRequest().HeaderValue("Cookie"), "SESSDATA=abc");
  // Ensures that the loop below has requests to check, instead of passing on none.
  EXPECT_FALSE(cdn.Requests().empty());
  for (const auto& request : cdn.Requests()) EXPECT_EQ(request.HeaderCount("Cookie"), 0);
}

TEST_F(Download, ResumesARangeCutOffMidway) {
  const std::string body = RandomBytes(20 * kPiece + 3, 4);
  // Atomic because the route may be answered for several connections at once.
  std::atomic<int> served{0};
  HttpTestServer server;
  server.Route("/file", [&](const ReceivedRequest& request) {
    CannedResponse response = ServeRange(body, request);
    // The second answer stops halfway through its range and the connection drops.
    if (++served == 2) {
      // Halves the answer's body. If the cut range began at 65536, for instance, 32768 bytes
      // arrive and the resumed request could start at 98304.
      response.body.resize(response.body.size() / 2);
      response.closeAfterSending = true;
    }
    return response;
  });
  const std::int32_t task = StartTask(server.Url("/file"));
  ASSERT_EQ(WaitForEnd(task).status, kComplete);
  EXPECT_EQ(Sha256(ReadWhole(folder_ / "video.mp4")), Sha256(body));
  // One request asked for the rest of the cut range: it starts inside a range asked for before.
  const auto requests = server.Requests();
  std::vector<std::size_t> starts;
  for (const auto& request : requests)
    starts.push_back(RequestedRange(request, body.size())->first);
  // No two requests share a start, so the cut range was not simply fetched again from its
  // beginning.
  EXPECT_EQ(requests.size(), std::set<std::size_t>(starts.begin(), starts.end()).size());
  // A start that is not a multiple of kPiece can only be a resume inside an earlier range.
  EXPECT_TRUE(std::any_of(starts.begin(), starts.end(),
                          [](std::size_t start) { return start % kPiece != 0; }));
}

TEST_F(Download, ReadsAServerThatIgnoresRangesAsOneStream) {
  const std::string body = RandomBytes(10 * kPiece, 5);
  HttpTestServer server;
  // Answers 200 with the whole body whatever Range asks for.
  server.Route("/file", MakeResponse(200, "OK", {}, body));
  const std::int32_t task = StartTask(server.Url("/file"));
  const TaskState state = WaitForEnd(task);
  ASSERT_EQ(state.status, kComplete);
  EXPECT_EQ(state.totalSize, static_cast<std::int64_t>(body.size()));
  EXPECT_EQ(ReadWhole(folder_ / "video.mp4"), body);
  // A single request shows that the library took the 200 answer as the whole file and asked for
  // nothing more.
  EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(Download, FallsBackToOneStreamWhenALaterRangeIsIgnored) {
  const std::string body = RandomBytes(10 * kPiece, 6);
  std::atomic<int> served{0};
  HttpTestServer server;
  server.Route("/file", [&](const ReceivedRequest& request) {
    // The first request gets a proper ranged answer. Every later one gets the whole body as a 200.
    return ++served == 1 ? ServeRange(body, request) : MakeResponse(200, "OK", {}, body);
  });
  const std::int32_t task = StartTask(server.Url("/file"));
  ASSERT_EQ(WaitForEnd(task).status, kComplete);
  EXPECT_EQ(ReadWhole(folder_ / "video.mp4"), body);
  const auto requests = server.Requests();
  // At least one request has no Range header, which is the restart as one stream.
  EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [](const ReceivedRequest& request) {
    return request.HeaderCount("Range") == 0;
  }));
}

TEST_F(Download, RefusedRequestsEndTheTaskWithBadAddress) {
  HttpTestServer server;
  // The server answers only requests with the referrer and a User-Agent.
  server.Route("/guarded", [&](const ReceivedRequest& request) {
    // An empty User-Agent is refused too, so this route checks both headers that the library must
    // send.
    if (request.HeaderValue("Referer") != kReferrer || request.HeaderValue("User-Agent").empty())
      return MakeResponse(403, "Forbidden");
    return ServeRange("guarded bytes", request);
  });
  server.Route("/forbidden", MakeResponse(403, "Forbidden"));
  server.Route("/broken", MakeResponse(500, "Internal Server Error"));
  server.Route("/loop", MakeResponse(302, "Found", {"Location: /loop"}));
  const std::int32_t guarded = StartTask(server.Url("/guarded"), "guarded.mp4");
  ASSERT_EQ(WaitForEnd(guarded).status, kComplete);
  // The guarded route completing shows that the refusals below come from the answers and not from
  // the headers.
  EXPECT_EQ(ReadWhole(folder_ / "guarded.mp4"), "guarded bytes");
  fs::remove(folder_ / "guarded.mp4");
  // /missing has no route. /loop redirects to itself. Each must end with the same code, 16, and
  // leave the folder empty.
  for (const char* path : {"/forbidden", "/missing", "/broken", "/loop"}) {
    SCOPED_TRACE(path);
    ExpectFailedWith(StartTask(server.Url(path)), 16);
  }
  // A scheme other than http or https fails with the same code.
  ExpectFailedWith(StartTask("ftp://127.0.0.1/file"), 16);
}

TEST_F(Download, UntrustedCertificatesAreRefused) {
  HttpTestServer server(testing_support::Transport::Https,
                        &testing_support::TestCertificates::UnknownIssuer());
  server.Route("/file", MakeResponse(200, "OK", {}, "secret"));
  ExpectFailedWith(StartTask(server.Url("/file")), 16);
  // No request reached the server, so the refusal came before any HTTP was exchanged.
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(Download, AWrongLengthEndsTheTaskAfterTheRetries) {
  // Two retries means three requests in all, the first plus two retries.
  environment_.Set("ORVANE_XLDL_RETRIES", "2");
  HttpTestServer server;
  // The head promises more than ever comes.
  CannedResponse response = MakeResponse(200, "OK", {}, std::string(5000, 'x'));
  // Keeps the head built for 5000 bytes but sends only 1000 and closes. Every attempt gets the
  // same short answer.
  response.body.resize(1000);
  response.closeAfterSending = true;
  server.Route("/file", response);
  ExpectFailedWith(StartTask(server.Url("/file")), 5);
  // Exactly three requests: the first plus the two retries.
  EXPECT_EQ(server.Requests().size(), 3u);
}

TEST_F(Download, AFileThatChangesSizeMidwayEndsTheTaskOrStartsOverWhenItHasAValidator) {
  const std::string body = RandomBytes(20 * kPiece, 10);
  // Four bytes longer, so later ranges report a different total size.
  const std::string grown = body + "more";
  for (const bool withValidator : {false, true}) {
    SCOPED_TRACE(withValidator ? "with an ETag" : "without a validator");
    std::atomic<int> served{0};
    HttpTestServer server;
    server.Route("/file", [&](const ReceivedRequest& request) {
      const bool first = ++served == 1;
      std::vector<std::string> validator;
      // With a validator, the ETag changes from "a" on the first answer to "b" on every later one.
      if (withValidator) validator.push_back(first ? "ETag: \"a\"" : "ETag: \"b\"");
      return ServeRange(first ? body : grown, request, validator);
    });
    const std::int32_t task = StartTask(server.Url("/file"));
    if (!withValidator) {
      // Without a validator, the size change must end the task with code 6 and leave the folder
      // empty.
      ExpectFailedWith(task, 6);
      continue;
    }
    ASSERT_EQ(WaitForEnd(task).status, kComplete);
    // EXPECT_TRUE on == rather than EXPECT_EQ, so a failure does not print 1.3 MB of bytes.
    EXPECT_TRUE(ReadWhole(folder_ / "video.mp4") == grown);
    const auto requests = server.Requests();
    EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [](const ReceivedRequest& request) {
      return request.HeaderCount("Range") == 0;
    })) << "started over as one stream";
  }
}

TEST_F(Download, AStalledServerEndsTheTaskWithTimeout) {
  environment_.Set("ORVANE_XLDL_STALL_MS", "300");
  environment_.Set("ORVANE_XLDL_RETRIES", "1");
  HttpTestServer server;
  // The answer sends "begun" and then stalls for 30 seconds before the rest, far past the 300 ms
  // stall limit set above.
  CannedResponse response = MakeResponse(200, "OK", {}, "begun", 100);
  response.stallBeforeFiller = std::chrono::seconds(30);
  server.Route("/file", response);
  const std::int32_t task = StartTask(server.Url("/file"));
  TaskState state;
  // Waits only until the task leaves kStartPending. The state it shows next must be kDownloading,
  // since "begun" has arrived.
  while (QueryTask(task, state) && state.status == kStartPending)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(state.status, kDownloading) << "bytes have come";
  ExpectFailedWith(task, 64);
  // One retry after the stall gives two requests.
  EXPECT_EQ(server.Requests().size(), 2u);
}

TEST_F(Download, AnUnreachableServerEndsTheTaskAfterTheRetries) {
  environment_.Set("ORVANE_XLDL_RETRIES", "1");
  int port;
  {
    HttpTestServer closed;
    port = closed.Port();
  }
  ExpectFailedWith(StartTask("http://127.0.0.1:" + std::to_string(port) + "/file"), 48);
}

TEST_F(Download, AFolderThatCannotTakeTheFileEndsTheTaskWithCreateFailed) {
  HttpTestServer server;
  server.Route("/file", MakeResponse(200, "OK", {}, "bytes"));
  // /proc takes no new files, not even from root.
  for (const std::string& folder : {WindowsFolder(folder_ / "missing"), std::string("Z:\\proc")}) {
    const auto record = TaskRecord({server.Url("/file"), "", "", "video.mp4", folder});
    const std::int32_t task = XL_CreateTask(record.data());
    ASSERT_EQ(XL_StartTask(task), 1);
    const TaskState state = WaitForEnd(task);
    EXPECT_EQ(state.status, kError) << folder;
    EXPECT_EQ(state.error, 1) << folder;
  }
  // The task does not create the missing folder.
  EXPECT_FALSE(fs::exists(folder_ / "missing"));
}

TEST_F(Download, ANameUpToTheLongestCompletesUnderItAndALongerOneFailsToCreate) {
  const std::string body = RandomBytes(3 * kPiece, 13);
  HttpTestServer server;
  server.Route("/file", [&](const ReceivedRequest& request) { return ServeRange(body, request); });
  std::string title; // 240 bytes of UTF-8
  // Eighty three-byte characters make 240 bytes.
  for (int i = 0; i < 80; ++i) title += "第";
  // The first name is 240 + 12 = 252 bytes and must complete. The second is 240 + 18 + 4 = 262
  // bytes, over the 255-byte limit on a file name, and must fail with code 1.
  for (const std::string& name : {title + " 1080P60.mp4", title + "第第第第第第.mp4"}) {
    SCOPED_TRACE(std::to_string(name.size()) + " bytes");
    const std::int32_t task = StartTask(server.Url("/file"), name);
    if (name.size() > 255) {
      ExpectFailedWith(task, 1);
      continue;
    }
    ASSERT_EQ(WaitForEnd(task).status, kComplete);
    EXPECT_TRUE(ReadWhole(folder_ / name) == body);
    ExpectFolderHolds({name});
    fs::remove(folder_ / name);
  }
}

TEST_F(Download, AFileSizeLimitHitMidFileEndsTheTaskWithWriteFailed) {
  // A threadsafe death test re-executes the program to run the test, which is why the folder must
  // be found beside the program.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  UseFolderBesideTheProgram("size-limit");
  const std::string body = RandomBytes(8 * kPiece, 7);
  HttpTestServer server;
  server.Route("/file", [&](const ReceivedRequest& request) { return ServeRange(body, request); });
  // In a process of its own, as the limit holds for the whole process.
  const auto downloadUnderTheLimit = [&] {
    rlimit limit{};
    // The limit is 196608 bytes against a 524288-byte body, so writes fail partway through the
    // file.
    limit.rlim_cur = 3 * kPiece;
    limit.rlim_max = RLIM_INFINITY;
    setrlimit(RLIMIT_FSIZE, &limit);
    const TaskState state = WaitForEnd(StartTask(server.Url("/file")));
    // The child's exit code carries the task's error code. The value 100 marks any other end, so
    // it cannot pass as code 2.
    std::exit(state.status == kError ? state.error : 100);
  };
  EXPECT_EXIT(downloadUnderTheLimit(), testing::ExitedWithCode(2), "");
  // The parent checks that the child left neither the file nor its working file.
  ExpectFolderHolds({});
  fs::remove_all(folder_);
}

TEST_F(Download, SizesPastFourGigabytesAreReported) {
  // A single connection, so the total size comes from one request.
  environment_.Set("ORVANE_XLDL_CONNECTIONS", "1");
  testing_support::NginxProcess nginx;
  // 5 × 2^30 = 5368709120 bytes, beyond 2^32 = 4294967296, so a 32-bit size would wrap.
  constexpr std::int64_t kSize = 5LL << 30;
  {
    // Sparse: it takes no room on the disk.
    std::ofstream(nginx.Root() / "huge.bin");
    fs::resize_file(nginx.Root() / "huge.bin", kSize);
  }
  const std::int32_t task = StartTask(nginx.Url("/huge.bin"));
  TaskState state;
  // Stops as soon as a total size is known, or on error, and deletes the task rather than
  // downloading gigabytes.
  while (QueryTask(task, state) && state.totalSize == 0 && state.status != kError)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(XL_DeleteTask(task), 1);
  EXPECT_EQ(state.totalSize, kSize);
  // The size is checked before the task got far: under half of 5 GiB.
  EXPECT_LT(state.percent, 0.5f);
  EXPECT_FALSE(QueryTask(task, state)) << "a deleted task is unknown";
  // The working file goes with the task; give the library's thread a moment to remove it.
  for (int i = 0; i < 200 && fs::exists(folder_ / "video.mp4.part"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ExpectFolderHolds({});
}

// Whatever is put at the working name while a task is stopped, the task goes on in a file of its
// own when started again, and without waiting: a pipe there has no reader.
TEST_F(Download, AStoppedTaskGoesOnWhenStartedAgain) {
  const std::string body = RandomBytes(30 * kPiece, 8);
  HttpTestServer server;
  server.Route("/file", [&](const ReceivedRequest& request) {
    CannedResponse response = ServeRange(body, request);
    // A 20 ms delay per answer slows the download, so the stop lands while ranges are still left.
    response.delay = std::chrono::milliseconds(20);
    return response;
  });
  // The user's file is kept in the sandbox root, outside the download folder, so only a link in
  // the folder can reach it.
  const std::string precious = "the user's own bytes, never to be touched";
  const fs::path planted = sandbox_.root() / "precious.txt";
  std::ofstream(planted, std::ios::binary) << precious;
  const fs::path working = folder_ / "video.mp4.part";
  enum class Swap { None, Link, HardLink, Pipe };
  const struct {
    const char* what;
    Swap swap;
  } cases[] = {
      {"its working file as it was", Swap::None},
      {"its working file swapped for a link", Swap::Link},
      {"its working file swapped for a hard link to the user's file", Swap::HardLink},
      {"its working file swapped for a pipe", Swap::Pipe},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    const std::int32_t task = StartTask(server.Url("/file"));
    TaskState state;
    // With bytes in the working file, there is something to go on with.
    while (test.swap != Swap::None && QueryTask(task, state) && state.status != kDownloading)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(XL_StopTask(task), 1);
    while (QueryTask(task, state) && state.status != kPaused)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // A stopped task must not have produced the final name.
    EXPECT_FALSE(fs::exists(folder_ / "video.mp4"));
    if (test.swap != Swap::None) fs::remove(working);
    if (test.swap == Swap::Link) fs::create_symlink(planted, working);
    if (test.swap == Swap::HardLink) fs::create_hard_link(planted, working);
    if (test.swap == Swap::Pipe) {
      // After this, opening the working name for writing blocks until some process opens it for
      // reading.
      ASSERT_EQ(mkfifo(working.c_str(), 0600), 0);
    }
    // Force-stop of a task that is already paused must still return 1 before it is started again.
    EXPECT_EQ(XL_ForceStopTask(task), 1);
    ASSERT_EQ(XL_StartTask(task), 1);
    // Polls for up to 1000 × 10 ms = 10 s, so a pipe that holds the task shows up as a timeout
    // here rather than a hang.
    for (int i = 0;
         i < 1000 && QueryTask(task, state) && state.status != kComplete && state.status != kError;
         ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (test.swap == Swap::Pipe && state.status != kComplete && state.status != kError) {
      ADD_FAILURE() << "the task waits for a reader of the pipe";
      // A reader lets the library's thread go.
      close(open(working.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    }
    const TaskState end = WaitForEnd(task);
    // Checked before the status assert, so a write into the user's file is reported even when the
    // task failed.
    EXPECT_TRUE(ReadWhole(planted) == precious) << "the user's file was written";
    ASSERT_EQ(end.status, kComplete) << "error " << end.error;
    EXPECT_TRUE(ReadWhole(folder_ / "video.mp4") == body);
    // The final name must be a regular file the task wrote, not the planted link renamed.
    EXPECT_FALSE(fs::is_symlink(folder_ / "video.mp4"));
    ExpectFolderHolds({"video.mp4"});
    fs::remove(folder_ / "video.mp4");
  }
}

// A second task, for another file under the name of a stopped one, replaces its working file and
// is stopped in turn; the file system may give the new file the number the old one had. Started
// again, the first task starts over rather than going on in the second one's file; deleted, it
// leaves that file for the second to go on in.
TEST_F(Download, AStoppedTaskNeverTakesTheFileThatAnotherPutInItsPlace) {
  // Both tasks use the default name video.mp4, so the second task's working file replaces the
  // first one's.
  const std::map<std::string, std::string> bodies = {{"/first", RandomBytes(30 * kPiece, 9)},
                                                     {"/second", RandomBytes(30 * kPiece, 10)}};
  for (const bool deleted : {false, true}) {
    SCOPED_TRACE(deleted ? "the first task deleted" : "the first task started again");
    HttpTestServer server;
    for (const auto& [path, body] : bodies) {
      // Captures the map entry by reference. The const map outlives every server in the loop.
      server.Route(path, [&body](const ReceivedRequest& request) {
        CannedResponse response = ServeRange(body, request);
        response.delay = std::chrono::milliseconds(20);
        return response;
      });
    }
    const auto startThenStopWithBytes = [&](const std::string& path) {
      const std::int32_t task = StartTask(server.Url(path));
      TaskState state;
      while (QueryTask(task, state) && state.status != kDownloading)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      EXPECT_EQ(XL_StopTask(task), 1);
      while (QueryTask(task, state) && state.status != kPaused)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return task;
    };
    const std::int32_t first = startThenStopWithBytes("/first");
    const std::int32_t second = startThenStopWithBytes("/second");
    if (deleted) EXPECT_EQ(XL_DeleteTask(first), 1);
    const std::string goesOn = deleted ? "/second" : "/first";
    // When the first task was deleted, the second goes on. Otherwise the first is started again.
    ASSERT_EQ(XL_StartTask(deleted ? second : first), 1);
    const TaskState state = WaitForEnd(deleted ? second : first);
    ASSERT_EQ(state.status, kComplete) << "error " << state.error;
    EXPECT_TRUE(ReadWhole(folder_ / "video.mp4") == bodies.at(goesOn)) << "two files in one";
    // The first task starts over; the second goes on in its own file.
    const auto requests = server.Requests();
    // Counts requests for goesOn that start at byte 0. Started again, the first task restarts,
    // which makes 2: its initial request plus the restart. The resumed second task makes only 1.
    EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
                            [&goesOn](const ReceivedRequest& request) {
                              return request.target == goesOn &&
                                     request.HeaderValue("Range").starts_with("bytes=0-");
                            }),
              deleted ? 1 : 2);
    // Both tasks are deleted before the final folder check, so only the finished file is listed.
    if (!deleted) XL_DeleteTask(first);
    XL_DeleteTask(second);
    ExpectFolderHolds({"video.mp4"});
    fs::remove(folder_ / "video.mp4");
  }
}

TEST_F(Download, WhatIsSwappedInForTheWorkingFileMeanwhileNeverTakesTheFinalName) {
  const std::string precious = "the user's own bytes, never to be touched";
  const fs::path planted = sandbox_.root() / "precious.txt";
  const fs::path working = folder_ / "video.mp4.part";
  for (const bool hardLink : {false, true}) {
    SCOPED_TRACE(hardLink ? "a hard link to the user's file" : "a link to the user's file");
    std::ofstream(planted, std::ios::binary | std::ios::trunc) << precious;
    HostileServer server(Hostility::HoldsLaterAnswers, 8 * kPiece);
    const std::int32_t task = StartTask(server.Url());
    // Once a later range is asked for, the task writes into its working file.
    for (int i = 0; i < 1000 && server.Requests().size() < 2; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GE(server.Requests().size(), 2u);
    fs::remove(working);
    if (hardLink) fs::create_hard_link(planted, working);
    else fs::create_symlink(planted, working);
    // Lets the held answers through, so the task writes after the swap.
    server.Release();
    const TaskState state = WaitForEnd(task);
    EXPECT_EQ(state.status, kError);
    // The task ends with code 4 instead of completing.
    EXPECT_EQ(state.error, 4);
    // symlink_status, so that a dangling link under the final name would also count as existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder_ / "video.mp4")));
    EXPECT_TRUE(ReadWhole(planted) == precious) << "the user's file was written";
    // Not the task's own, so the task leaves it.
    ExpectFolderHolds({"video.mp4.part"});
    fs::remove(working);
  }
}

TEST_F(Download, ShowsConnectingThenASpeedWhileDownloading) {
  // The server sends at most 2,000,000 bytes a second, so the 2.5 MB file takes over a second with
  // one connection.
  testing_support::NginxProcess nginx({.limitedBytesPerSecond = 2'000'000});
  environment_.Set("ORVANE_XLDL_CONNECTIONS", "1");
  std::ofstream(nginx.Root() / "file.bin", std::ios::binary) << RandomBytes(2'500'000, 9);
  const std::int32_t task = StartTask(nginx.Url("/limited/file.bin"));
  TaskState state;
  ASSERT_TRUE(QueryTask(task, state));
  // Queried immediately after the start, before any connection can have answered.
  EXPECT_EQ(state.status, kStartPending);
  std::int32_t fastest = 0;
  float lastPercent = 0;
  while (QueryTask(task, state) && state.status != kComplete && state.status != kError) {
    fastest = std::max(fastest, state.speed);
    // The percent never goes down between polls.
    EXPECT_GE(state.percent, lastPercent);
    lastPercent = state.percent;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(state.status, kComplete);
  EXPECT_GT(fastest, 0);
  // The fastest speed stays under ten times the server's limit.
  EXPECT_LT(fastest, 20'000'000) << "about a second's bytes, not a burst";
}

TEST_F(Download, UnInitCarriesOutTheCommandsGivenBeforeAndClearsAwayStoppedTasks) {
  HttpTestServer server;
  CannedResponse response = MakeResponse(200, "OK", {}, "begun", 1000);
  response.stallBeforeFiller = std::chrono::seconds(30);
  server.Route("/file", response);
  std::vector<std::int32_t> tasks;
  // All three tasks hit the stalled answer, so none can finish during the test.
  for (const char* name : {"deleted.mp4", "stopped.mp4", "running.mp4"})
    tasks.push_back(StartTask(server.Url("/file"), name));
  for (const std::int32_t task : tasks) {
    TaskState state;
    while (QueryTask(task, state) && state.status != kDownloading)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(XL_DeleteTask(tasks[0]), 1);
  ASSERT_EQ(XL_StopTask(tasks[1]), 1);
  // XL_UnInit is called right after the delete and the stop, so it must carry them out. The next
  // test's SetUp calls XL_Init again.
  EXPECT_EQ(XL_UnInit(), 1);
  // What was deleted or stopped can never go on; a task still running keeps its file.
  ExpectFolderHolds({"running.mp4.part"});
  TaskState state;
  EXPECT_FALSE(QueryTask(tasks[2], state)) << "the tasks are forgotten";
}

TEST_F(Download, AnInitAfterAnUnInitThatGaveUpRunsAloneAndTheOldRunEndsItsOwnTasks) {
  HttpTestServer server;
  CannedResponse stalled = MakeResponse(200, "OK", {}, "begun", 1000);
  stalled.stallBeforeFiller = std::chrono::seconds(30);
  server.Route("/stalled", stalled);
  const std::string body = RandomBytes(3 * kPiece, 4);
  server.Route("/file",
               [&body](const ReceivedRequest& request) { return ServeRange(body, request); });
  // Polls until the task shows the wanted status or can no longer be queried.
  const auto waitFor = [](std::int32_t task, std::int32_t status) {
    TaskState state;
    while (QueryTask(task, state) && state.status != status)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  const std::int32_t deleted = StartTask(server.Url("/stalled"), "deleted.mp4");
  waitFor(deleted, kDownloading);
  // An https task whose certificate bundle is a pipe holds the library's thread in reading the
  // bundle, as it sets up the connection, until the bundle is written into the pipe. Its server
  // never answers and notes when the connection is closed: the old run closes it when it ends
  // its tasks.
  std::atomic<bool> heldClosed{false};
  testing_support::LoopbackListener silent([&heldClosed](int socket) {
    // Gives up after 60 s if the library never closes the connection, and still marks the
    // connection closed then.
    const timeval patience{60, 0};
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    char buffer[4096];
    // Reads until the peer closes or the timeout ends the wait. The loop discards everything it
    // reads.
    while (recv(socket, buffer, sizeof buffer, 0) > 0) {
    }
    close(socket);
    heldClosed = true;
  });
  const std::string bundle = ReadWhole(testing_support::TestCertificates::CaBundle());
  const fs::path pipe = sandbox_.root() / "bundle.pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // Set before the https task starts, so that task reads its bundle from the pipe.
  environment_.Set("CURL_CA_BUNDLE", pipe.string());
  StartTask("https://127.0.0.1:" + std::to_string(silent.Port()) + "/stalled", "held.mp4");
  // Sleeps instead of polling, because the blocked open shows no state the test can query.
  std::this_thread::sleep_for(std::chrono::milliseconds(200)); // for the thread to reach the pipe
  ASSERT_EQ(XL_DeleteTask(deleted), 1);
  // Returns 1 even though the held task's thread is still blocked.
  EXPECT_EQ(XL_UnInit(), 1);

  // A second run starts while the first run's thread is still held.
  ASSERT_EQ(XL_Init(), 1);
  const std::int32_t stopped = StartTask(server.Url("/stalled"), "stopped.mp4");
  waitFor(stopped, kDownloading);
  ASSERT_EQ(XL_StopTask(stopped), 1);
  waitFor(stopped, kPaused);
  // The old thread goes on once the bundle is in the pipe.
  const int writer = open(pipe.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  EXPECT_EQ(write(writer, bundle.data(), bundle.size()), static_cast<ssize_t>(bundle.size()));
  close(writer);
  // Waits up to 6000 × 10 ms = 60 s, the same as the listener's receive timeout.
  for (int i = 0; i < 6000 && !heldClosed; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(heldClosed) << "the old run ended its tasks";
  const std::int32_t fresh = StartTask(server.Url("/file"), "fresh.mp4");
  ASSERT_EQ(WaitForEnd(fresh).status, kComplete);
  EXPECT_EQ(ReadWhole(folder_ / "fresh.mp4"), body);
  // The old run carried out the delete given before it was given up, and left the new run's
  // stopped task alone.
  ExpectFolderHolds({"fresh.mp4", "held.mp4.part", "stopped.mp4.part"});
}

TEST_F(Download, ExitingWhileATaskRunsEndsTheProcessAndLeavesOnlyTheWorkingFile) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  UseFolderBesideTheProgram("exit-while-running");
  HttpTestServer server;
  CannedResponse response = MakeResponse(200, "OK", {}, "begun", 1000);
  response.stallBeforeFiller = std::chrono::seconds(30);
  server.Route("/file", response);
  // Runs in the child, which exits while the task is downloading the stalled answer.
  const auto exitWhileDownloading = [&] {
    const std::int32_t task = StartTask(server.Url("/file"));
    TaskState state;
    while (QueryTask(task, state) && state.status != kDownloading)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::exit(0);
  };
  EXPECT_EXIT(exitWhileDownloading(), testing::ExitedWithCode(0), "");
  // The working file survives the exit, and no file exists under the final name.
  ExpectFolderHolds({"video.mp4.part"});
  fs::remove_all(folder_);
}

// No fixture, so the test calls XL_Init itself.
TEST(DownloadQuery, AnUnknownTaskGivesZeroAndLeavesTheRecord) {
  ASSERT_EQ(XL_Init(), 1);
  // Filled with 0xAB, so any byte written by the query would show.
  std::vector<unsigned char> info(xldl_record::kTaskInfoSize, 0xAB);
  EXPECT_EQ(XL_QueryTaskInfoEx(987654, info.data()), 0);
  EXPECT_TRUE(std::all_of(info.begin(), info.end(), [](unsigned char b) { return b == 0xAB; }));
  // Id 0 is also unknown.
  EXPECT_EQ(XL_QueryTaskInfoEx(0, info.data()), 0);
  EXPECT_EQ(XL_StartTask(987654), 0);
  EXPECT_EQ(XL_StopTask(987654), 0);
  EXPECT_EQ(XL_DeleteTask(987654), 0);
  // These two calls return 1.
  EXPECT_EQ(XL_SetUploadSpeedLimit(1, 2), 1);
  EXPECT_EQ(XL_SetMiniTpPath(u"/nowhere"), 1);
}

} // namespace
