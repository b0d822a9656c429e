#include "text/com_apartment.h"

#include "platform/com/apartment.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// COM state belongs to a thread, so each check runs on a fresh one.
template <typename Body> void OnNewThread(Body body) { std::thread(body).join(); }

TEST(ComApartment, EachInitialisationIsUndoneOnce) {
  OnNewThread([] {
    ComInitialize();
    ComInitializeWithParam(nullptr);
    EXPECT_EQ(ComInitializationCount(), 2) << "an initialised thread passes too";
    ComUninitialize();
    EXPECT_EQ(ComInitializationCount(), 1);
    ComUninitialize();
    EXPECT_EQ(ComInitializationCount(), 0);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK) << "the thread is free again";
    CoUninitialize();
  });
}

TEST(ComApartment, RefusedInitialisationDoesNotEndAnotherOne) {
  OnNewThread([] {
    // A script object holds the thread in the multithreaded model meanwhile.
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    ComInitialize();
    ComUninitialize();
    EXPECT_EQ(ComInitializationCount(), 1);
    CoUninitialize();
  });
}

} // namespace
