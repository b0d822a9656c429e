// A worker asked to stop while its request waits for a host name that never resolves: the
// program's end waits for the worker, so the worker and then the process have to end at once,
// whatever the name server does.

#include "platform/http/http_exchange.h"
#include "platform/kernel/thread_stop.h"
#include "silent_name_server.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include <unistd.h>

namespace {

// Far above a prompt end on a loaded machine, far below one resolver wait of the silent network.
constexpr unsigned kEndBoundSeconds = 3;

void SayWhyAndEnd(const char* why, int code) {
  (void)!::write(STDERR_FILENO, why, std::strlen(why));
  ::_exit(code);
}

void OnEndBoundPassed(int) {
  SayWhyAndEnd("the process was still there 3 s after its worker was asked to stop\n", 5);
}

TEST(HttpExchangeDeathTest, AStopDuringANameLookupEndsTheProcessAtOnce) {
  if (const auto why = testing_support::WhyNoSilentNetwork()) GTEST_SKIP() << *why;
  // The child runs this test afresh up to here, with a single thread, as entering needs.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const testing_support::SilentNetwork network = testing_support::EnterSilentNetwork();
        if (network.nameServer < 0) SayWhyAndEnd("could not enter the silent network\n", 3);
        auto signal = std::make_shared<StopSignal>();
        std::thread worker([signal] {
          SetCurrentStopSignal(signal);
          http::HttpExchangeRequest request;
          request.url = "http://never-answered.orvane.test/";
          http::HttpExchange exchange(std::move(request));
        });
        if (!testing_support::QuestionArrives(network.nameServer, std::chrono::seconds(30)))
          SayWhyAndEnd("no name lookup reached the silent name server\n", 4);
        signal->Request();
        std::signal(SIGALRM, &OnEndBoundPassed);
        ::alarm(kEndBoundSeconds);
        worker.join();
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
}

} // namespace
