#pragma once
// The download library "xldl.dll": downloads over HTTP and HTTPS, each task on its own set of
// connections, all driven by one thread of the library's own. Every export may be called from any
// thread; all arguments and results are 32-bit values except the record addresses.
//
// Records (little-endian, fixed offsets):
//  - the task record given to XL_CreateTask (26,564 bytes), of which the library reads the
//    UTF-16LE texts TaskUrl (offset 4, 2,084 units), RefererUrl (4172, 2,084 units), Cookies
//    (8340, 4,096 units), FileName (16532, 260 units) and SaveFolder (17572, 260 units). Each must
//    end with a zero unit inside its field. OptionA, OptionB, OptionC, ReservedCount and every
//    other field are accepted and not used: this library always downloads the same way.
//  - the information record given to XL_QueryTaskInfoEx (1,432 bytes), of which the library
//    writes Status (int32 at 0), ErrorCode (int32 at 4), TotalSize (int64 at 1048, 0 while
//    unknown), Percent (float at 1064, a fraction of 1) and Speed (int32 at 1152, bytes per second
//    over about the last second). The rest of the record is left as given.
//
// The save folder is a Windows-style path mapped as the program maps its own (drive Z: is the
// POSIX root, drive C: the user's private data folder). A task is refused (id 0) for a text without
// its zero unit, an empty URL or file name, a file name holding "\", "/" or ":", a file
// name "." or "..", a referrer or cookie text holding a line break, or a save folder that does not
// map.
//
// How a task downloads: a first request asks for the first piece of the file. When the server
// answers with a range and states the whole length, the rest is fetched as further ranges over
// several keep-alive HTTP/1.1 connections at once (more connections for larger files, up to the
// connection setting); otherwise a 200 is taken as the whole file. Only a 200 or a 206 carries the
// file's bytes, by the status as libcurl reads it. A 200 whose Content-Range or length shows only
// a part is not the whole file: the file is asked for again without Range; one without a length
// is as long as its Content-Range says. Every 206 is read by
// its Content-Range, whatever was asked: a request without Range that gets only a part of the
// file is tried again, and the task fails when the whole never comes. A 429 or 503 refuses a
// request for now: what is written stays, the request is made again after the pause, or after the
// Retry-After asked for up to a stall time, and the task goes on over fewer connections (those that
// still work). A 416 to a later range means the file is no longer as long as it was: the task
// starts over as for a changed file. Any other status (a redirect without a place, 204, 304, any
// other 4xx or 5xx) ends the task. Every later range carries
// If-Range with the first answer's strong ETag (or its Last-Modified when it has none); an answer
// showing that the file has changed since (the whole file instead of a range, an ETag or a
// Last-Modified other than the first answer's, another length) makes the task start over and
// fetch the file as one stream, so that a file is never put together from two versions. A range
// answer that holds more than was asked gives the asked bytes; one in a content coding (gzip, ...)
// is not taken as a range: the file is then read as one stream, its bytes written as they come,
// as `curl -o` does. Bytes go at their offsets into "<name>.part" in the save folder (where that
// would pass the 255 bytes a file name may have, the name is cut at a character boundary and
// marked with a hash of the whole name), a file the task creates anew and holds by an exclusive
// lock (flock) while it runs. A task that finds that name held by a running task, in this process
// or another, fails at once (error 1) and leaves the file alone; whatever else held the name before
// (a working file nobody holds, a link) is removed, never written through. Only when every byte has
// arrived and the size matches is that file put on the disk and renamed to the file name (and the
// folder put on the disk after it), and only while the working name still leads to it. A failed or
// deleted task removes its working file, and no other; nothing ever appears under the final name
// unless it is complete. Every request carries the referrer and a browser's
// User-Agent; the cookies go only to the host of the task's URL, never to another host a redirect
// leads to. Redirects are followed (at most 10, http and https only); certificates are verified
// against the system's authorities, or the bundle named by CURL_CA_BUNDLE.
//
// A connection that drops, fails to connect or stalls (no data, or less than 1 KiB a second,
// over the stall limit) is retried from where its range stopped, after a pause, a few times; an
// attempt that brought less than a stall time's worth at 1 KiB a second does not count as getting
// further. A range whose bytes have all come is done, however its connection ends. The task as a
// whole must bring 1 KiB a second over every two stall times, whatever its connections do. A
// server that ignores ranges, or answers a range without the first byte asked for, is read as one
// stream.
//
// Statuses: 2 created or stopped, 5 connecting, 3 downloading, 4 complete (renamed), 1 failed.
// Error codes (with status 1): 1 the working file cannot be created (nor can a file name longer
// than 255 bytes), 2 it cannot be written, 4 it cannot be renamed, 5 a range could not be had
// whole after the retries, 6 the file's size changed or disagrees with what the server stated
// (with a validator: the file changed more often than the retries allow), 16 the address is
// unusable (an answer with a status other than 200 and 206, or refused for now by 429 or 503
// after the retries, a bad URL, a scheme other than http and https, too many redirects, a
// certificate that does not verify), 48 the server cannot be reached after the retries, 64 the
// connection stalled (no data, or less than 1 KiB a second, over the stall limit) or its range's
// attempts each brought too little, after the retries, or the task as a whole fell below 1 KiB a
// second over two stall times.
//
// Settings, read from the environment when a task is created:
//   ORVANE_XLDL_CONNECTIONS   most connections per task (default 8)
//   ORVANE_XLDL_PIECE_BYTES   smallest range asked for (default 1 MiB)
//   ORVANE_XLDL_STALL_MS      how long a connection may go without data or below 1 KiB a
//                             second (default 30000)
//   ORVANE_XLDL_RETRIES       retries of one range (default 5)
//   ORVANE_XLDL_RETRY_PAUSE_MS  pause before a retry (default 1000)
//
// The library never keeps the process alive: at exit its thread is stopped, waited for a second at
// most, and a task still running leaves only its working file.

#include <cstddef>
#include <cstdint>

// Where the library reads and writes the records' fields, and the fields' sizes in UTF-16 units.
namespace xldl_record {
constexpr std::size_t kTaskParamsSize = 26564;
constexpr std::size_t kTaskUrlAt = 4;
constexpr std::size_t kRefererAt = 4172;
constexpr std::size_t kCookiesAt = 8340;
constexpr std::size_t kFileNameAt = 16532;
constexpr std::size_t kSaveFolderAt = 17572;
constexpr int kUrlUnits = 2084;
constexpr int kCookieUnits = 4096;
constexpr int kNameUnits = 260;

constexpr std::size_t kTaskInfoSize = 1432;
constexpr std::size_t kStatusAt = 0;
constexpr std::size_t kErrorCodeAt = 4;
constexpr std::size_t kTotalSizeAt = 1048;
constexpr std::size_t kPercentAt = 1064;
constexpr std::size_t kSpeedAt = 1152;
} // namespace xldl_record

#define XLDL_EXPORT extern "C" __attribute__((visibility("default")))

// Accepted and not used: the transfers run inside the library, with no helper program. Gives 1.
XLDL_EXPORT std::int32_t XL_SetMiniTpPath(const char16_t* path);
// Starts the library's thread; 1. Calling it again changes nothing.
XLDL_EXPORT std::int32_t XL_Init();
// Carries out the stops and deletions asked before, stops every task and the thread, and forgets
// the tasks; 1. Deleted and stopped tasks have lost their working files when it returns (they can
// never go on); a task still running keeps its. Waits for the thread a second at most.
XLDL_EXPORT std::int32_t XL_UnInit();
// A new task in status 2, not yet started; 0 when the record is refused or before XL_Init.
XLDL_EXPORT std::int32_t XL_CreateTask(const void* taskParams);
// Starts a created or stopped task (a stopped one goes on from where it was, in the working file
// it wrote; one whose working file is gone or replaced, or a failed one, starts over); 1, or 0 for
// an unknown id. A running or complete task is left as it is.
XLDL_EXPORT std::int32_t XL_StartTask(std::int32_t taskId);
// Stops a task's transfers and keeps its working file for a later start, without holding it: a
// task for the same name may replace it meanwhile. 1, or 0 for an unknown id. The task shows
// status 6 until its connections are closed, then 2.
XLDL_EXPORT std::int32_t XL_StopTask(std::int32_t taskId);
// The same as XL_StopTask: stopping never waits for a server.
XLDL_EXPORT std::int32_t XL_ForceStopTask(std::int32_t taskId);
// Stops the task, removes its working file (never a complete file) and forgets it; 1, or 0 for an
// unknown id.
XLDL_EXPORT std::int32_t XL_DeleteTask(std::int32_t taskId);
// Fills the information record; 1, or 0 for an unknown id (the record is then not touched).
XLDL_EXPORT std::int32_t XL_QueryTaskInfoEx(std::int32_t taskId, void* taskInfo);
// This library uploads nothing; the two values are accepted and not used. Gives 1.
XLDL_EXPORT std::int32_t XL_SetUploadSpeedLimit(std::int32_t first, std::int32_t second);
