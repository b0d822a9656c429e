/*
 * Tests the per-thread count of COM initialisations: repeats on one thread answer S_FALSE and
 * still count, asking for another model answers RPC_E_CHANGED_MODE, and a new thread starts from
 * zero.
 */
#include "platform/com/apartment.h"

#include <gtest/gtest.h>

#include <thread>

TEST(Apartment, CountsInitialisationsPerThread) {
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
  // The refused change of model is not counted.
  EXPECT_EQ(ComInitializationCount(), 2);

  int otherThreadCount = -1;
  std::thread([&] {
    otherThreadCount = ComInitializationCount();
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    CoUninitialize();
  }).join();
  EXPECT_EQ(otherThreadCount, 0);

  CoUninitialize();
  CoUninitialize();
  CoUninitialize(); // one too many does nothing
  EXPECT_EQ(ComInitializationCount(), 0);
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK) << "the model is free again";
  CoUninitialize();
}
