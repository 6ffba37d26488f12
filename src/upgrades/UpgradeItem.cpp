/*
 * Fills, refreshes and sells the one or two upgrades of a panel row. SetItem and AddSecondColumn
 * copy a price entry and its type into the row, ShowPrice turns the area's level and the balance
 * into label, tint and button state, and a click runs through Buy or Buy2 into Purchase. The level
 * is not kept here: it is read from the type's Upgradable at each refresh and again at each
 * purchase. A sale changes neither balance nor level itself but raises one event for the money and
 * then one for the type.
 */
#include "upgrades/UpgradeItem.h"

#include <cstdio>
#include <string>

#include "platform/base/Log.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/CurrencyController.h"
#include "upgrades/Upgradable.h"

NC_REGISTER(UpgradeItem, Component) {
  b.Field("buyButton", &UpgradeItem::buyButton);
  b.Field("buyButton2", &UpgradeItem::buyButton2);
  b.Field("icon", &UpgradeItem::icon);
  b.Field("infoText", &UpgradeItem::infoText);
  b.Field("infoText2", &UpgradeItem::infoText2);
  b.Field("priceText", &UpgradeItem::priceText);
  b.Field("priceText2", &UpgradeItem::priceText2);
  b.Field("button2Parent", &UpgradeItem::button2Parent);
  b.Field("buttonImage", &UpgradeItem::buttonImage);
  b.Field("buttonImage2", &UpgradeItem::buttonImage2);
  b.Field("activeColor", &UpgradeItem::activeColor);
  b.Field("disabledColor", &UpgradeItem::disabledColor);
  b.Validate([](const Component& c, const auto& error) {
    auto& row = static_cast<const UpgradeItem&>(c);
    if (!row.buyButton) error("buyButton", "a row without a buy button cannot sell its upgrade");
    if (!row.priceText) error("priceText", "a row without a price label hides what the upgrade costs");
    // Only a row that has a second column to show needs these; a single-column row may leave them
    // unset.
    if (row.button2Parent && (!row.buyButton2 || !row.priceText2))
      error("buyButton2", "a second column needs its own buy button and price label");
  });
}

Event<UpgradeType>& UpgradeItem::OnUpgradeClicked() { return Ctx().Statics<Statics>().OnUpgradeClicked; }
Event<int32_t>& UpgradeItem::OnMoneySpend() { return Ctx().Statics<Statics>().OnMoneySpend; }

namespace {
// The area that prices `type`, when it is built and offers it; nullptr otherwise.
Upgradable* LiveOffer(UpgradeType type) {
  Upgradable* u = Upgradable::ForType(type);
  if (!u || !u->gameObject().activeInHierarchy() || !u->upgrades.ContainsKey(type)) return nullptr;
  return u;
}
}  // namespace

void UpgradeItem::Start() { Wire(); }

// A row made ahead is wired by its creator and again by its own Start. Without the flag each
// button would get two listeners, and one click would try to buy twice.
void UpgradeItem::Wire() {
  if (_wired) return;
  _wired = true;
  Ref<UpgradeItem> self = this;
  if (Button* b = buyButton.Get()) b->onClick.AddListener([self] {
      if (UpgradeItem* r = self.Get()) r->Buy();
    });
  if (Button* b = buyButton2.Get()) b->onClick.AddListener([self] {
      if (UpgradeItem* r = self.Get()) r->Buy2();
    });
}

void UpgradeItem::SetItem(const UpgradeInfo& info, UpgradeType type) {
  upgradeInfo = info;
  upgradeType = type;
  if (Text* t = infoText.Get()) t->text = info.name;
  if (Image* i = icon.Get()) i->sprite = info.icon;
  // A second column that AddSecondColumn has already claimed stays visible when the first one is
  // filled again.
  if (GameObject* second = button2Parent.Get(); second && !_secondItemActive) second->SetActive(false);
  Upgradable* u = Upgradable::ForType(type);
  if (!u) {
    Ctx().log().Error(std::string("UpgradeItem: the level lists no upgradable area for ") + UpgradeTypeName(type) +
                      "; its row stays hidden");
  }
  // The row is not lost when its area is not built yet: UpgradePanelCreator::UpdateItems activates
  // each row before calling UpdateItem, which keeps it shown once the area is live.
  if (!u || !u->gameObject().activeInHierarchy()) {
    gameObject().SetActive(false);
    return;
  }
  ShowPrice(upgradeInfo, upgradeType, _price, {priceText.Get(), buyButton.Get(), buttonImage.Get()});
}

// Leaves the types, the prices shown and the second column's visibility alone; those wait for
// SetItem or AddSecondColumn. The icon belongs to the first column, so a second one does not touch
// it.
void UpgradeItem::Reserve(const UpgradeInfo& info, bool second) {
  (second ? upgradeInfo2 : upgradeInfo) = info;
  if (Text* t = (second ? infoText2 : infoText).Get()) t->text = info.name;
  if (Image* i = icon.Get(); i && !second) i->sprite = info.icon;
}

void UpgradeItem::AddSecondColumn(const UpgradeInfo& info, UpgradeType type) {
  // From here on Buy2 and UpdateItem handle this column too.
  _secondItemActive = true;
  if (GameObject* second = button2Parent.Get()) second->SetActive(true);
  upgradeType2 = type;
  upgradeInfo2 = info;
  if (Text* t = infoText2.Get()) t->text = info.name;
  Upgradable* u = Upgradable::ForType(type);
  if (u && u->gameObject().activeInHierarchy())
    ShowPrice(upgradeInfo2, upgradeType2, _price2, {priceText2.Get(), buyButton2.Get(), buttonImage2.Get()});
}

// The first column alone decides whether the row shows; the second is only priced along with it.
void UpgradeItem::UpdateItem() {
  if (!LiveOffer(upgradeType)) {
    gameObject().SetActive(false);
    return;
  }
  ShowPrice(upgradeInfo, upgradeType, _price, {priceText.Get(), buyButton.Get(), buttonImage.Get()});
  if (_secondItemActive)
    ShowPrice(upgradeInfo2, upgradeType2, _price2, {priceText2.Get(), buyButton2.Get(), buttonImage2.Get()});
}

// With prices 100 and 250, level 1 shows "$250" and enables the button from a balance of exactly
// 250, while level 2 shows "MAX" and disables it. `price` refers to _price or _price2 and is
// written only while a next level exists. At the maximum it keeps its old value, which does no
// harm because the balance test can only clear `buyable`, not set it.
void UpgradeItem::ShowPrice(const UpgradeInfo& info, UpgradeType type, int32_t& price, Column column) {
  Upgradable* u = Upgradable::ForType(type);
  int32_t level = u ? u->LevelOf(type) : -1;
  bool buyable = level >= 0 && level < info.MaxLevel();
  if (buyable) {
    price = info.prices[size_t(level)];
    if (column.price) {
      // Large enough for any int32_t: the dollar sign, at most 11 characters and the terminator
      // make 13.
      char label[16];
      std::snprintf(label, sizeof label, "$%d", int(price));
      column.price->text = label;
    }
  } else if (column.price) {
    column.price->text = "MAX";
  }
  if (UI::CurrencyController::currencyAmount() < price) buyable = false;
  if (column.image) column.image->color = buyable ? activeColor : disabledColor;
  if (column.button) column.button->interactable = buyable;
}

void UpgradeItem::Buy() { Purchase(upgradeInfo, upgradeType, _price); }
void UpgradeItem::Buy2() {
  if (_secondItemActive) Purchase(upgradeInfo2, upgradeType2, _price2);
}

// The button is greyed whenever a purchase is not possible, but a click can still come
// from code or arrive after the balance dropped: the purchase itself re-checks, so money
// never goes below zero and a level past the price list is never sold.
void UpgradeItem::Purchase(const UpgradeInfo& info, UpgradeType type, int32_t& price) {
  Upgradable* u = LiveOffer(type);
  int32_t level = u ? u->LevelOf(type) : -1;
  if (!u || level < 0 || level >= info.MaxLevel()) return;
  // Taken from the list at the current level rather than from the price last shown, which may be
  // older than the level.
  int32_t due = info.prices[size_t(level)];
  if (UI::CurrencyController::currencyAmount() < due) return;
  price = due;
  OnMoneySpend().Raise(price);
  // Reset before the purchase is announced, because the panel answers that event by refreshing its
  // rows, which stores the next price here; a reset afterwards could wipe it.
  price = 0;
  OnUpgradeClicked().Raise(type);
}
