#pragma once
// How a file of known size is cut into ranges. The connections take pieces from the front of what
// is left, each piece a share of the rest: early pieces are large (few requests), the last ones
// small, so the connections finish close together.

#include <cstdint>

// How many connections a file of `total` bytes is fetched over: one per two smallest pieces, at
// least one, at most `maxConnections`.
[[nodiscard]] int ConnectionsFor(std::int64_t total, int maxConnections, std::int64_t pieceBytes);

// The size of the next piece when `remaining` bytes are not yet handed out.
[[nodiscard]] std::int64_t NextPieceSize(std::int64_t remaining, int connections,
                                         std::int64_t pieceBytes);
