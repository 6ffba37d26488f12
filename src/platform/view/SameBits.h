// Whether two values hold the same bits. Kept results (a label's facing, a camera's pose, a
// rectangle's sync) are reused only while their inputs compare so: a signed zero or another
// NaN can change what working them out again gives, where == would call them equal. Either
// side may be a wrapper that holds the plain value and nothing else (a Transform's local
// values).
#pragma once
#include <cstring>

template <class A, class B>
bool SameBits(const A& a, const B& b) {
  static_assert(sizeof(A) == sizeof(B), "compare like with like");
  return std::memcmp(&a, &b, sizeof a) == 0;
}
