#pragma once
// A response the exchange has taken in, handed out to the caller's reads piece by piece.

#include "platform/http/http_exchange.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace http {

class ReceivedResponse {
public:
  explicit ReceivedResponse(HttpExchangeResult result) : result_(std::move(result)) {}

  const HttpExchangeResult& Result() const { return result_; }
  std::size_t Left() const { return result_.body.size() - position_; }
  // Everything that arrived has been read, and the body had ended early.
  bool ReadUpToTheBreak() const {
    return Left() == 0 && result_.outcome == ExchangeOutcome::CutOff;
  }

  // Copies up to `size` bytes to `buffer` and moves on behind them; gives the count.
  std::size_t Read(void* buffer, std::size_t size) {
    const std::size_t count = std::min(size, Left());
    if (count > 0) std::memcpy(buffer, result_.body.data() + position_, count);
    position_ += count;
    return count;
  }

private:
  HttpExchangeResult result_;
  std::size_t position_ = 0;
};

} // namespace http
