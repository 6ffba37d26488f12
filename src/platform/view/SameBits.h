// Whether two values hold the same bits. Kept results (a label's facing, a camera's pose, a
// rectangle's sync) are reused only while their inputs compare so: a signed zero or another
// NaN can change what working them out again gives, where == would call them equal.
#pragma once
#include <cstring>

template <class T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}
