// A stable sort that allocates nothing once warm, for lists sorted in play (a pooled
// object's components when it is shown, the canvases, a curve's keys): std::stable_sort
// takes a fresh temporary buffer on every call. Runs of 16 are sorted by insertion, then
// merged pairwise through a scratch list kept per thread and element type.
#pragma once
#include <algorithm>
#include <cstddef>
#include <vector>

// The merge's scratch list for elements of type T on this thread.
template <class T>
std::vector<T>& StableSortScratch() {
  thread_local std::vector<T> scratch;
  return scratch;
}

// Makes the scratch room for sorting `n` elements now, for a list that may first grow that
// long in play.
template <class T>
void StableSortReserve(size_t n) {
  StableSortScratch<T>().reserve(n);
}

template <class T, class Less>
void StableSort(std::vector<T>& v, Less less) {
  constexpr size_t kRun = 16;
  const size_t n = v.size();
  if (n < 2) return;
  for (size_t lo = 0; lo < n; lo += kRun) {
    const size_t hi = std::min(n, lo + kRun);
    for (size_t i = lo + 1; i < hi; ++i) {
      T x = std::move(v[i]);
      size_t j = i;
      for (; j > lo && less(x, v[j - 1]); --j) v[j] = std::move(v[j - 1]);
      v[j] = std::move(x);
    }
  }
  if (n <= kRun) return;
  std::vector<T>& scratch = StableSortScratch<T>();
  scratch.resize(n);
  for (size_t width = kRun; width < n; width *= 2) {
    for (size_t lo = 0; lo < n; lo += 2 * width) {
      const size_t mid = std::min(n, lo + width), hi = std::min(n, lo + 2 * width);
      std::merge(v.begin() + long(lo), v.begin() + long(mid), v.begin() + long(mid), v.begin() + long(hi),
                 scratch.begin() + long(lo), less);
    }
    std::copy(scratch.begin(), scratch.begin() + long(n), v.begin());
  }
}
