// Timings of a money effect flying to the counter.
#pragma once

struct RecordInfo;

namespace UI {
struct MoveData {
  float spawnRange = 500;      // burst size around the start point, canvas units
  float spawnDuration = 0.5f;  // burst move
  float UIMoveDurtaion = 1.3f; // flight to the counter
  float scaleDuration = 1.5f;
  static const RecordInfo& StaticRecord();
};
}  // namespace UI
