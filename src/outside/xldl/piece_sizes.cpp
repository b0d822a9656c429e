#include "outside/xldl/piece_sizes.h"

#include <algorithm>

int ConnectionsFor(std::int64_t total, int maxConnections, std::int64_t pieceBytes) {
  const std::int64_t byPieces = total / (2 * pieceBytes);
  return static_cast<int>(std::clamp<std::int64_t>(byPieces, 1, std::max(maxConnections, 1)));
}

std::int64_t NextPieceSize(std::int64_t remaining, int connections, std::int64_t pieceBytes) {
  const std::int64_t share = remaining / std::max(connections, 1);
  // A piece that would leave less than a smallest piece behind takes the rest as well.
  std::int64_t size = std::max(share, pieceBytes);
  if (remaining - size < pieceBytes) size = remaining;
  return std::min(size, remaining);
}
