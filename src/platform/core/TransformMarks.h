// Marks that a change sets and a reader clears. A canvas takes a row of them, one for each
// element it lists; the element's Transform and rectangle carry its mark, and a change of
// either sets it. A canvas with nothing changed then costs a look along its row, and one
// with a change checks only the elements marked. Marks are never followed as pointers: a
// Transform still carrying the mark of a canvas that is gone (or that it has left) can at
// worst set a mark that is not its own, which only makes that reader check once for
// nothing. Mark 0 is no mark.
#pragma once
#include <cstddef>
#include <cstdint>

class TransformMarks {
 public:
  static uint32_t Take(size_t count);  // the first of `count` marks in a row, all clear
  static void Release(uint32_t first, size_t count);
  static void Set(uint32_t mark) { _table[mark] = 1; }
  // The row from `first` (1: set), valid until the next Take.
  static uint8_t* Row(uint32_t first) { return _table + first; }

 private:
  // Grows only, so a stale mark always lands inside it. One game runs on one thread.
  static uint8_t* _table;
};
