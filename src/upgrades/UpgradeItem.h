// One row of the upgrade panel: an upgrade's name, icon, price ("MAX" at the top level)
// and buy button, with an optional second column for a type that shares the row's price
// id. A button is tinted and enabled only while its upgrade can be bought: below the
// maximum and within the money balance. Rows are refreshed when a page opens, after
// every purchase and after every camera tour, not when the balance changes.
//
// Buying spends the price (OnMoneySpend, applied by the money counter) and announces the
// purchase (OnUpgradeClicked) to every upgradable area.
#pragma once
#include <cstdint>

#include "game/Event.h"
#include "platform/base/Math.h"
#include "platform/core/Component.h"
#include "upgrades/UpgradeData.h"
#include "upgrades/UpgradeType.h"

class Button;
class Image;
class Text;
class Upgradable;

class UpgradeItem : public Component {
  NC_CLASS(UpgradeItem)
 public:
  using UpgradeType = ::UpgradeType;
  struct Statics {
    Event<UpgradeType> OnUpgradeClicked;
    Event<int32_t> OnMoneySpend;
  };
  // Class-wide: a purchase of that type.
  static Event<UpgradeType>& OnUpgradeClicked();
  // Class-wide: money to spend for a purchase.
  static Event<int32_t>& OnMoneySpend();

  Ref<Button> buyButton;
  Ref<Button> buyButton2;
  Ref<Image> icon;
  Ref<Text> infoText;
  Ref<Text> infoText2;
  Ref<Text> priceText;
  Ref<Text> priceText2;
  Ref<GameObject> button2Parent;
  Ref<Image> buttonImage;
  Ref<Image> buttonImage2;
  Color activeColor{0.2f, 0.75f, 0.3f, 1};
  Color disabledColor{0.45f, 0.45f, 0.45f, 1};

  // Run-time state.
  UpgradeType upgradeType = UpgradeType::BarAreaCapacity;
  UpgradeInfo upgradeInfo;
  UpgradeType upgradeType2 = UpgradeType::BarAreaCapacity;
  UpgradeInfo upgradeInfo2;

  void Start() override;
  // Connects the buy buttons, once: at start, or earlier when the row is made ahead.
  void Wire();

  void SetItem(const UpgradeInfo& info, UpgradeType type);
  void AddSecondColumn(const UpgradeInfo& info, UpgradeType type);
  // Takes a column's label, icon and prices ahead of SetItem or AddSecondColumn (a page made
  // before its station is built), so that those later copy into buffers already sized.
  void Reserve(const UpgradeInfo& info, bool second);
  void UpdateItem();
  void Buy();
  void Buy2();

  int32_t price() const { return _price; }
  int32_t price2() const { return _price2; }
  bool secondItemActive() const { return _secondItemActive; }

 private:
  struct Column {
    Text* price;
    Button* button;
    Image* image;
  };
  void ShowPrice(const UpgradeInfo& info, UpgradeType type, int32_t& price, Column column);
  void Purchase(const UpgradeInfo& info, UpgradeType type, int32_t& price);
  int32_t _price = 0;
  int32_t _price2 = 0;
  bool _secondItemActive = false;
  bool _wired = false;
};
