// Small component classes the content tests load; prefixed so they never meet game classes.
#pragma once
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/SerializedDictionary.h"

class GameObject;

enum class CtKind : int32_t { Beer = 1, Cocktail = 2, Vine = 3 };
const EnumInfo& DescribeEnum(CtKind);

struct CtItem {
  CtKind kind = CtKind::Beer;
  int32_t needed = 0;
  static const RecordInfo& StaticRecord();
};

// Shaped like a keyframed curve: a list of key records inside a record.
struct CtKey {
  float time = 0, value = 0, inTangent = 0, outTangent = 0;
  static const RecordInfo& StaticRecord();
};
struct CtCurve {
  std::vector<CtKey> keys;
  static const RecordInfo& StaticRecord();
};

// Every Awake of the classes below, as "Class:Object/Path", in order.
std::vector<std::string>& CtAwakeLog();

class CtCounter : public Component {
  NC_CLASS(CtCounter)
 public:
  int32_t capacity = 4;
  CtKind kind = CtKind::Beer;
  void Awake() override;
};

class CtData : public Component {
  NC_CLASS(CtData)
 public:
  int32_t startMoney = 10;
  SerializedDictionary<std::string, float> weights;
};

class CtBar : public Component {
  NC_CLASS(CtBar)
 public:
  float speed = 1;
  CtKind drink = CtKind::Beer;
  Ref<CtCounter> counter;
  Ref<GameObject> customerTemplate;
  Ref<CtData> data;
  std::vector<CtItem> prices;
  std::vector<Ref<GameObject>> seats;
  SerializedDictionary<CtKind, int32_t> golds;
  CtCurve curve;
  bool counterLiveAtAwake = false;
  void Awake() override;
};

// Cannot work without its counter: the reference is marked required.
class CtNeeds : public Component {
  NC_CLASS(CtNeeds)
 public:
  Ref<CtCounter> counter;
  int32_t uses = 0;
  bool Use();  // counts a use; reports and refuses without a counter
};

class CtEarly : public Component {
  NC_CLASS(CtEarly)
 public:
  void Awake() override;
};

class CtLate : public Component {
  NC_CLASS(CtLate)
 public:
  void Awake() override;
};

// Saved in the save framework's sense: its class IsA the class named "SaveData" (the
// game's own when it is linked in, a stand-in registered here otherwise). Registered on
// first use, after every static initialiser has run.
class CtSaved : public Component {
 public:
  static const ClassInfo& StaticClass();
  const ClassInfo& GetClass() const override { return StaticClass(); }
  int32_t coins = 0;
  void Awake() override;
};
