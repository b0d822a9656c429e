#pragma once
// The program's random numbers: one generator for the whole process, shared by every thread.

// Seeds the generator from the clock. Until it is called the generator starts from a fixed seed.
void SeedRandom();

// A number from min to max, both included. When min is greater than max the two swap places, so
// the range is the same either way round.
[[nodiscard]] int RandomInRange(int min, int max);
