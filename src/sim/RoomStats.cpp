#include "sim/RoomStats.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include <nlohmann/json.hpp>

#include "customers/CustomerController.h"
#include "customers/CustomerMissionController.h"
#include "customers/CustomerSit.h"
#include "customers/CustomerSpawnController.h"
#include "levels/LevelManager.h"
#include "platform/base/Time.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "rooms/BlackJackController.h"
#include "rooms/DanceFloorController.h"
#include "rooms/FoosballController.h"
#include "rooms/GameRoomController.h"
#include "rooms/PoleDanceController.h"
#include "rooms/RoomLevel.h"
#include "rooms/RoomPayment.h"
#include "sim/SimStats.h"

namespace {

struct Room {
  const Component* component;
  const RoomPlaces* places;
};

template <class T>
void Add(const std::vector<Ref<T>>& list, std::vector<Room>& out) {
  for (const Ref<T>& r : list) {
    const T* t = r.Get();
    if (!t) continue;
    if (std::none_of(out.begin(), out.end(), [&](const Room& x) { return x.component == t; })) out.push_back({t, t});
  }
}

std::vector<Room> Rooms() {
  std::vector<Room> out;
  LevelManager* level = RoomLevel::Active();
  if (!level) return out;
  Add(level->gameRoomControllers, out);
  Add(level->foosballControllers, out);
  Add(level->blackJackControllers, out);
  Add(level->danceFloorControllers, out);
  Add(level->poleDanceControllers, out);
  return out;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

void RoomStats::Attach(SimStats& stats) {
  SimStats* s = &stats;
  _stats = s;
  for (auto& m : s->servedBySourceByMinute) m.reserve(24 * 60);
  RoomPayment::OnNoteProduced().Subscribe([s](RoomPayment::Source src, Vec3) { ++s->moneyBySource[size_t(src)]; });
  RoomPayment::OnPaymentStarted().Subscribe([this, s](RoomPayment::Source src) {
    ++s->servedBySource[size_t(src)];
    ++_servedThisMinute[size_t(src)];
  });
}

void RoomStats::AfterFrame(const Violation& violation) {
  const Time& time = Ctx().time();
  uint64_t frame = time.frameCount;
  if (_stats && time.time >= _nextMinute - 1e-6) {
    _nextMinute += 60;
    for (int i = 0; i < kSources; ++i) {
      _stats->servedBySourceByMinute[size_t(i)].push_back(_servedThisMinute[size_t(i)]);
      _servedThisMinute[size_t(i)] = 0;
    }
  }
  for (const Room& r : Rooms()) {
    Handle h = r.component->handle();
    if (!r.places->HeadReady()) {
      _readySince.erase(h);
      continue;
    }
    auto [it, fresh] = _readySince.try_emplace(h, frame);
    if (!fresh && frame > it->second + 1)
      violation("rooms: " + r.component->gameObject().Path() + "'s head has held its token since frame " +
                std::to_string(it->second) + " without starting");
  }
}

void RoomStats::Check(const Violation& violation) const {
  std::vector<Room> rooms = Rooms();
  if (rooms.empty()) return;
  // Who is on a visit now.
  std::vector<const CustomerController*> live;
  for (GameObject* root : Ctx().scene().roots())
    for (CustomerSpawnController* s : root->GetComponentsInChildren<CustomerSpawnController>(true))
      for (const auto& r : s->liveCustomers())
        if (const CustomerController* c = r.Get()) live.push_back(c);
  auto isLive = [&](const CustomerController* c) { return std::find(live.begin(), live.end(), c) != live.end(); };

  std::map<const CustomerController*, int> placesHeld;
  for (const CustomerController* c : live)
    if (const CustomerMissionController* mc = c->customerMissionController.Get(); mc && mc->claimedTable())
      ++placesHeld[c];

  std::vector<RoomPlaces::PlaceView> views;
  for (const Room& r : rooms) {
    const std::string name = r.component->gameObject().Path();
    views.clear();
    r.places->Places(views);
    // A line fills from its front: places are claimed in order and the freed head record
    // goes to the back. Only a place given up early (a visit cut short) leaves a gap.
    bool gap = false, behindGap = false;
    for (const auto& v : views) {
      if (!v.inLine) continue;
      if (v.sit->isEmpty) gap = true;
      else if (gap) behindGap = true;
    }
    if (behindGap && !r.places->HadEarlyRelease()) violation("rooms: " + name + "'s waiting line has a gap before its last customer");

    for (size_t i = 0; i < views.size(); ++i) {
      const CustomerSit& s = *views[i].sit;
      const CustomerController* c = s.customerController.Get();
      std::string where = name + " place " + std::to_string(i);
      if (s.isEmpty) {
        if (c) violation("rooms: " + where + " is empty but records " + c->gameObject().Path());
        continue;
      }
      if (views[i].handedOn) continue;  // the room frees it shortly; its customer moved on
      if (!c) {
        // A line place claimed and then reached by nobody would block for ever.
        violation("rooms: " + where + " is taken by nobody");
        continue;
      }
      if (!isLive(c)) {
        violation("rooms: " + where + " is held by " + c->gameObject().Path() + ", which is not on a visit");
        continue;
      }
      const CustomerMissionController* mc = c->customerMissionController.Get();
      if (!mc || mc->heldRoom() != r.component)
        violation("rooms: " + where + " is held by " + c->gameObject().Path() + ", which is not heading to or using it");
      if (++placesHeld[c] == 2) violation("rooms: " + c->gameObject().Path() + " holds two places");
    }

    int32_t counted = r.places->ArrivedCount();
    if (counted < 0) continue;
    int32_t arrived = r.places->HandedOnCount();
    for (const CustomerController* c : live) {
      const CustomerMissionController* mc = c->customerMissionController.Get();
      if (mc && mc->heldRoom() == r.component && mc->roomStage() == CustomerMissionController::RoomStage::Arrived) ++arrived;
    }
    if (counted != arrived)
      violation("rooms: " + name + " counts " + std::to_string(counted) + " arrived customers, " + std::to_string(arrived) +
                " arrived and are not yet paid");
  }
}

void RoomStats::AddToReport(const SimStats& stats, nlohmann::json& report) {
  nlohmann::json money = nlohmann::json::object(), served = nlohmann::json::object(), byMinute = nlohmann::json::object();
  for (int i = 0; i < kSources; ++i) {
    const char* key = RoomPayment::Key(RoomPayment::Source(i));
    money[key] = stats.moneyBySource[size_t(i)];
    served[key] = stats.servedBySource[size_t(i)];
    byMinute[key] = stats.servedBySourceByMinute[size_t(i)];
  }
  report["money"]["by_source"] = money;
  report["customers"]["served_by_source"] = served;
  report["customers"]["served_by_source_by_minute"] = byMinute;
}

void RoomStats::PrintSummary(const std::vector<nlohmann::json>& runs) {
  std::printf("%-12s %14s %16s\n", "source", "money (median)", "served (median)");
  for (int i = 0; i < kSources; ++i) {
    const char* key = RoomPayment::Key(RoomPayment::Source(i));
    std::vector<double> money, served;
    for (const auto& r : runs) {
      if (r.contains("money") && r["money"].contains("by_source")) money.push_back(r["money"]["by_source"].value(key, 0.0));
      if (r.contains("customers") && r["customers"].contains("served_by_source"))
        served.push_back(r["customers"]["served_by_source"].value(key, 0.0));
    }
    std::printf("%-12s %14.0f %16.0f\n", key, Median(money), Median(served));
  }
}
