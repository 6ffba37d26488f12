// A bar: its bartender and counter. When built it tells the level that customers may now
// ask for its drink; it hands drinks to waiters and applies the bar's two upgrades.
#pragma once
#include "building/IActivation.h"
#include "platform/core/Component.h"

class BartenderController;
class Collectable;
class CollectPoint;
class CustomerController;

class BarController : public Component, public IActivation {
  NC_CLASS(BarController)
 public:
  // A seat record kept for content; nothing uses it.
  struct CustomerSit {
    bool isEmpty = true;
    Ref<Transform> sitPoint;
    Ref<Component> customerController;
  };

  Ref<BartenderController> bartenderController;
  Ref<CollectPoint> collectPoint;

  void Awake() override;
  void Activate() override;

  // The counter's newest drink, or nullptr when it is empty.
  Collectable* GetDrink();
  void UpdateStackSize(int stackLevel);
  void UpdateProductionSpeed(int productionLevel);

  // The production time the content gave the bartender; levels are applied to this.
  static float ProductionDuration(float contentDuration, int productionLevel);

 private:
  float _productionDuration = 0;
};
