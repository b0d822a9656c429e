#pragma once
// Why a transfer of a task ended early, and what libcurl's result for a transfer tells of it.

#include <curl/curl.h>

enum class TransferFailure {
  None,
  Write,
  Size,
  RangeIgnored,
  Changed, // the file is no longer the version the task began with
  Unusable,
  Refused, // the server asked to be asked again later
  Dropped,
  Unreachable,
  Stall
};

// The failure that an error of libcurl's (not CURLE_OK) shows: an address that can never give the
// file, a server that cannot be reached, or else a connection that broke.
[[nodiscard]] TransferFailure FailureOfTransferError(CURLcode result);
