// The allocation-free stable sort used for the lists sorted in play (components of a shown
// object, canvases, curve keys) gives exactly what std::stable_sort gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/base/Random.h"
#include "platform/base/StableSort.h"

namespace {

TEST(StableSort, MatchesTheStandardStableSortAcrossRunAndMergeSizes) {
  // Few distinct keys, so ties are common and their order shows; sizes around the
  // insertion runs (16) and odd merge widths.
  for (size_t n : {0u, 1u, 2u, 15u, 16u, 17u, 31u, 33u, 100u, 257u, 1000u}) {
    Random random(uint32_t(n) + 7);
    std::vector<std::pair<int, size_t>> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = {random.Range(0, 5), i};
    auto expected = v;
    auto byKey = [](const std::pair<int, size_t>& a, const std::pair<int, size_t>& b) { return a.first < b.first; };
    std::stable_sort(expected.begin(), expected.end(), byKey);
    StableSort(v, byKey);
    EXPECT_EQ(v, expected) << n << " items";
  }
}

}  // namespace
