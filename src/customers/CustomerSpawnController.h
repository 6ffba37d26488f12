// Keeps the club populated: one customer per `customerSpawnDuration` (scaled time) while
// fewer than `maxCustomerCount` are alive, each taken from the customer pool and given a
// drawn copy of a mission bundle. The limit grows by 3 with every unlock.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "customers/MissionMaxCount.h"
#include "platform/core/Component.h"
#include "platform/schedule/Routine.h"

class CustomerController;
class CustomerPool;
class MissionBundle;

class CustomerSpawnController : public Component {
  NC_CLASS(CustomerSpawnController)
 public:
  Ref<MissionBundle> missionBundle;
  std::vector<Ref<Transform>> spawnPoints;
  int32_t maxCustomerCount = 5;
  float customerSpawnDuration = 2;
  MissionMaxCount missionMaxCount;       // per-category caps of the weighted draw
  MissionMaxCount customerMissionCount;  // live customers per category (author every category at 0)

  void Start() override;

  void IncreaseMaxCustomer();
  CustomerController* CreateCustomer();
  void UpdateCustomerCount(CustomerController& customer);
  Vec3 GetRandomSpawnPosition();

  int32_t currentCustomerCount() const { return _currentCustomerCount; }
  const std::vector<Ref<CustomerController>>& liveCustomers() const { return _live; }
  CustomerPool* customerPool() const;
  // Gives the pool's idle customers what a visit needs (done at start; again after the
  // pool grew): subscriptions, room for the exits, spare missions.
  void PrewarmPool();

  // What must hold after every frame; each broken rule appends one line to `violations`.
  // Live customers = spawned - returned, never above the limit; live + idle in the pool =
  // created by the pool; category counts add up to the live count; every taken table seat
  // has exactly one live customer that holds it, and no customer holds two.
  void CheckInvariants(std::vector<std::string>& violations) const;

 private:
  Routine SpawnRoutine();
  void Follow(CustomerController& customer);
  Ref<CustomerPool> _customerPool;
  int32_t _currentCustomerCount = 0;
  struct LiveEntry {
    Ref<CustomerController> customer;
    uint32_t subscription = 0;
  };
  std::vector<Ref<CustomerController>> _live;
  std::vector<LiveEntry> _subscriptions;
};
