/*
 * Sorts libcurl errors into three kinds: an address, certificate or login that no retry can fix, a
 * host not reached, and anything else (a timeout included) as a dropped connection.
 */
#include "outside/xldl/transfer_failure.h"

TransferFailure FailureOfTransferError(CURLcode result) {
  switch (result) {
  case CURLE_UNSUPPORTED_PROTOCOL:
  case CURLE_URL_MALFORMAT:
  case CURLE_TOO_MANY_REDIRECTS:
  case CURLE_PEER_FAILED_VERIFICATION:
  case CURLE_SSL_CACERT_BADFILE:
  case CURLE_SSL_CERTPROBLEM:
  case CURLE_LOGIN_DENIED:
    return TransferFailure::Unusable;
  case CURLE_COULDNT_RESOLVE_HOST:
  case CURLE_COULDNT_RESOLVE_PROXY:
  case CURLE_COULDNT_CONNECT:
    return TransferFailure::Unreachable;
  default:
    return TransferFailure::Dropped;
  }
}
