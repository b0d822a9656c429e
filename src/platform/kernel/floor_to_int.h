#pragma once
// Rounding a floating-point number down to an int.

// The greatest int not above the value. Values beyond the int range give the nearest end of it
// (INT_MIN or INT_MAX), and NaN gives 0, so no input leads to undefined behaviour.
[[nodiscard]] int FloorToInt(double value);
