// Command-line changes to content settings: `--set TARGET=VALUE`, as a designer asks
// "what if beer paid 4". TARGET names an object the way references do, a component class
// and a field, then steps into records, lists and maps:
//
//   ClubFloor/Pads/PadTable4:BuildableAreaSave.requestedItems[0].needed=90
//   asset:GameData.collectableGolds[Beer]=4            (a data asset's own component)
//   template:Customer:NavMeshAgent.speed=3.5           (every copy made while playing)
//   ClubFloor/Bar1:BoxCollider[1].isTrigger=false      (the second BoxCollider)
//
// VALUE is JSON; text that is not JSON is taken as a string (Beer, #ff8800). Overrides are
// applied to the built content before its rules run and before any component exists, so
// they are checked exactly like a change to the files, and saved progress still wins.
#pragma once
#include <string>
#include <vector>

class ContentEditor;

class Overrides {
 public:
  // Each entry is one TARGET=VALUE, in the order given; later ones win.
  explicit Overrides(std::vector<std::string> texts) : _texts(std::move(texts)) {}
  // Reports every problem into the editor's report as "--set: TARGET: message".
  void Apply(ContentEditor& editor) const;
  const std::vector<std::string>& texts() const { return _texts; }
  bool empty() const { return _texts.empty(); }

  static constexpr const char* kSource = "--set";

 private:
  void ApplyOne(ContentEditor& editor, const std::string& text) const;
  std::vector<std::string> _texts;
};
