// A table whose seats customers hold for their drink; each finished drink pays
// `collectableGolds[drink]` notes, one every 0.1 s, onto the table's money stack.
#pragma once
#include <vector>

#include "building/IActivation.h"
#include "customers/CustomerSit.h"
#include "customers/ISit.h"
#include "game/CollectableType.h"
#include "platform/core/Component.h"

class CollectableProducer;

class TableController : public Component, public IActivation, public ISit {
  NC_CLASS(TableController)
 public:
  Ref<CollectableProducer> producer;  // the money stack next to the table
  std::vector<CustomerSit> customerSits;

  void Awake() override;
  // Called once when the table is built or restored: joins the level registry, which
  // unlocks the table missions.
  void Activate() override;

  CustomerSit* GetEmptySit(int& index, CustomerController& customer) override;
  void FillSitPoint(int index, CustomerController& customer);
  void EmptySitPoint(int index, CollectableType kind);  // frees the seat and pays for `kind`
  // Frees seat `index` without payment, if `customer` holds it (a visit cut short).
  void ReleaseSit(int index, CustomerController& customer);
  // Pays for `kind` from `from` (a seat point): notes appear 1 unit above it.
  void Pay(Ref<Transform> from, CollectableType kind);

  int TakenCount() const;
};
