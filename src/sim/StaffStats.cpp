/*
 * Gathers figures on each waiter and on served items while the game runs, and turns them into the
 * staff part of SimStats. Load takes the player's starting stack and hooks two events, which do no
 * more than update lists or set a flag. AfterFrame then measures once per frame, looking for new
 * waiters first. Finish comes last and needs _stats.series filled, since it reads the earnings
 * around the first hire from it. PrintSummary stands apart: it works on the JSON reports of
 * several runs.
 */
#include "sim/StaffStats.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "building/BuildableArea.h"
#include "collectables/Collectable.h"
#include "collectables/PlayerCarrier.h"
#include "collectables/PlayerCarrySave.h"
#include "customers/CustomerController.h"
#include "customers/CustomerDemandController.h"
#include "platform/base/Time.h"
#include "platform/core/Context.h"
#include "platform/core/FieldRegistry.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "sim/SimStats.h"
#include "staff/WaiterCarry.h"
#include "staff/WaiterController.h"

struct StaffStats::Watched {
  Ref<WaiterController> waiter;
  SimWaiter report;
  Vec3 last{0, 0, 0};
  int64_t deliveredSeen = 0;
  double idleWithWork = 0;
};

StaffStats::StaffStats(Context& ctx, SimStats& stats) : _ctx(ctx), _stats(stats) {}
StaffStats::~StaffStats() = default;

void StaffStats::Load(PlayerCarrier* carrier) {
  _carrier = carrier;
  // Room for the tallest stack a fully upgraded player carries, so reading it never grows.
  constexpr size_t kStackRoom = 512;
  // CarrierChanged swaps _carried and _now, so both need the room; clear and swap keep a vector's
  // capacity.
  for (auto* v : {&_carried, &_leftPlayer, &_now}) v->reserve(kStackRoom);
  if (carrier) carrier->OnCarryCountChanged.Subscribe([this](int32_t) { CarrierChanged(); });
  // Takes the starting stack as the baseline: _carried is still empty, so nothing lands in
  // _leftPlayer.
  CarrierChanged();
  // Waiters exist once their pad is built (restored pads build before the first frame).
  BuildableArea::OnCreateBuilding().Subscribe([this] { _rescan = true; });
}

void StaffStats::Scan() {
  _rescan = false;
  for (GameObject* root : _ctx.scene().roots())
    for (WaiterController* w : root->GetComponentsInChildren<WaiterController>(true)) {
      // Passed over without a record, so a later scan can still pick the waiter up once it is
      // active.
      if (!w->gameObject().activeInHierarchy()) continue;  // not hired yet
      bool known = std::any_of(_waiters.begin(), _waiters.end(), [&](const auto& x) { return x->waiter.Get() == w; });
      if (known) continue;
      auto x = std::make_unique<Watched>();
      x->waiter = w;
      x->report.name = w->gameObject().name;
      const char* kind = DescribeEnum(w->waiterType()).NameOf(int32_t(w->waiterType()));
      x->report.kind = kind ? kind : "?";
      x->report.hiredAt = _ctx.time().time;
      // Starting from the present position and count keeps the first frame from adding a walk from
      // the origin, or time stamps for deliveries made before the watching began.
      x->last = w->transform().position();
      x->deliveredSeen = w->delivered();
      _waiters.push_back(std::move(x));
    }
}

// Compares the stack as last seen with the one there now: with {A, B, C} before and {A, C} now, B
// goes to _leftPlayer. Several changes within a frame add up there until AfterFrame looks where
// the items went. A missing carrier or save reads as an empty stack, so all items seen before
// count as left.
void StaffStats::CarrierChanged() {
  PlayerCarrier* carrier = _carrier.Get();
  PlayerCarrySave* save = carrier ? carrier->playerCarrySave.Get() : nullptr;
  // Watching the game must not allocate in its frames: both lists keep their room.
  _now.clear();
  if (save)
    for (int i = 0; i < save->Count(); ++i) _now.push_back(save->At(i));
  for (auto& was : _carried)
    if (std::find(_now.begin(), _now.end(), was) == _now.end()) _leftPlayer.push_back(was);
  _carried.swap(_now);
}

// A customer of the waiter's kind is on its list and its item lies ready to be taken.
bool StaffStats::WorkWaiting(const WaiterController& w) const {
  const auto* list = w.WaitingList();
  if (!list) return false;
  for (const auto& ref : *list) {
    CustomerController* c = ref.Get();
    CustomerDemandController* d = c ? c->customerDemandController.Get() : nullptr;
    if (!d || !d->isDemandStarted || d->requestedItems->empty()) continue;
    if (w.ItemAvailableFor(d->requestedItems->front().collectableType)) return true;
  }
  return false;
}

void StaffStats::AfterFrame() {
  const double now = _ctx.time().time;
  const double dt = _ctx.time().deltaTime;
  if (_rescan) Scan();
  // Items that left the player's stack this frame and are now in a customer's hand.
  for (auto& ref : _leftPlayer)
    if (Collectable* c = ref.Get(); c && c->placedOn == CollectableHolder::Drinking) _playerItemTimes.push_back(now);
  _leftPlayer.clear();
  for (auto& x : _waiters) {
    WaiterController* w = x->waiter.Get();
    // A waiter that is gone or switched off keeps the figures it had, and Finish still reports it.
    if (!w || !w->gameObject().activeInHierarchy()) continue;
    SimWaiter& r = x->report;
    // One time stamp per delivery: a count that rose from 4 to 6 since the last frame adds two.
    // Stamps are appended in time order, which the binary search in Finish depends on.
    for (; x->deliveredSeen < w->delivered(); ++x->deliveredSeen) _waiterItemTimes.push_back(now);
    r.delivered = w->delivered();
    r.thrownAway = w->thrownAway();
    (w->isInMission ? r.busySeconds : r.idleSeconds) += dt;
    // Counted on top of the busy or idle time above, so the three figures overlap.
    if (w->waitingAtSource()) r.counterWaitSeconds += dt;
    Vec3 p = w->transform().position();
    r.distance += std::hypot(p.x - x->last.x, p.z - x->last.z);
    x->last = p;
    // The stretch must be unbroken: 3 s idle, one frame without waiting work and 4 s more give a
    // longest stretch of 4 s, not 7.
    if (w->waiterState == WaiterController::WaiterState::Waiting && WorkWaiting(*w)) {
      x->idleWithWork += dt;
      r.longestIdleWithWorkSeconds = std::max(r.longestIdleWithWorkSeconds, x->idleWithWork);
    } else {
      x->idleWithWork = 0;
    }
  }
}

void StaffStats::CheckItems(std::vector<std::string>& violations) const {
  for (auto& x : _waiters) {
    WaiterController* w = x->waiter.Get();
    WaiterCarry* carry = w ? w->waiterCarry.Get() : nullptr;
    PlayerCarrySave* save = carry ? carry->playerCarrySave.Get() : nullptr;
    // Past this line w and carry are non-null too, which the test after the loop relies on.
    if (!save) continue;
    for (int i = 0; i < save->Count(); ++i) {
      Collectable* c = save->At(i);
      if (!c) violations.push_back("waiter " + x->report.name + ": a carried item vanished");
      else if (c->placedOn != CollectableHolder::Waiter || !c->gameObject().activeSelf())
        violations.push_back("waiter " + x->report.name + ": carried item " + c->gameObject().Path() +
                             " is held by holder " + std::to_string(int(c->placedOn)));
    }
    if (Collectable* c = w->carried.Get(); c && !carry->Holds(*c) && c->placedOn == CollectableHolder::Waiter)
      violations.push_back("waiter " + x->report.name + ": its item " + c->gameObject().Path() + " is in no stack");
  }
}

void StaffStats::Finish(std::vector<std::string>& violations) {
  SimStaff& s = _stats.staff;
  const double end = _ctx.time().time;
  s.waiters.clear();
  for (auto& x : _waiters) {
    s.waiters.push_back(x->report);
    if (x->report.longestIdleWithWorkSeconds > kMaxIdleWithWork) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.1f", x->report.longestIdleWithWorkSeconds);
      violations.push_back("staff: waiter " + x->report.name + " stood idle " + buf + " s while work waited");
    }
  }
  CheckItems(violations);
  s.itemsByPlayer = int64_t(_playerItemTimes.size());
  s.itemsByWaiters = int64_t(_waiterItemTimes.size());
  // The last 30 minutes: a run ending at 2700 s counts from 900 s. A shorter run counts from 0, so
  // its late figures equal the totals.
  const double lateFrom = std::max(0.0, end - 30 * 60);
  auto late = [&](const std::vector<double>& v) {
    return int64_t(v.end() - std::lower_bound(v.begin(), v.end(), lateFrom));
  };
  s.lateItemsByPlayer = late(_playerItemTimes);
  s.lateItemsByWaiters = late(_waiterItemTimes);
  // Earnings in the five minutes either side of the first hire, from the run's samples.
  double first = -1;
  for (auto& x : _waiters)
    if (x->report.hiredAt > 0 && (first < 0 || x->report.hiredAt < first)) first = x->report.hiredAt;
  s.firstHireAt = first;
  auto earnedAt = [&](double t) -> double {
    const auto& series = _stats.series;
    if (series.empty()) return 0;
    // Takes the first sample at or after t, or the last one when t lies beyond them all: with
    // samples at 0, 10 and 20 s, t = 12 reads the one at 20. The series must be in time order.
    auto it = std::lower_bound(series.begin(), series.end(), t,
                               [](const SimSample& a, double b) { return a.gameSeconds < b; });
    return double(it == series.end() ? series.back().earned : it->earned);
  };
  // A hire within the first five minutes compares with the minutes played before it.
  if (double span = std::min(300.0, first); span >= 60) s.earnedPerMinuteBefore = (earnedAt(first) - earnedAt(first - span)) / (span / 60);
  // A hire at 1000 s needs a run of at least 1300 s to get this figure. The rate before it, for a
  // hire at 200 s, is taken over those 200 s; for one at 45 s, or with no hire (first is -1), that
  // field is left alone.
  if (first >= 0 && first + 300 <= end) s.earnedPerMinuteAfter = (earnedAt(first + 300) - earnedAt(first)) / 5.0;
}

void StaffStats::PrintSummary(const std::vector<nlohmann::json>& runs) {
  std::vector<double> share, gain;
  for (const auto& r : runs) {
    if (!r.contains("items_served")) continue;
    const auto& items = r["items_served"];
    double all = items["player"].get<double>() + items["waiters"].get<double>();
    if (all > 0) share.push_back(items["waiters"].get<double>() / all);
    double before = items["first_hire"]["earned_per_minute_before"].get<double>();
    double after = items["first_hire"]["earned_per_minute_after"].get<double>();
    if (before > 0 && after >= 0) gain.push_back(after / before - 1);
  }
  // Nearest rank: of four values the median is index 2 (0.5 * 3 + 0.5). The list must not be
  // empty, as size() - 1 would wrap, so both uses below test for that first.
  auto at = [](std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[size_t(p * double(v.size() - 1) + 0.5)];
  };
  if (!share.empty())
    std::printf("waiters' share of items served: median %.1f%% (p10 %.1f%%, p90 %.1f%%)\n", 100 * at(share, 0.5),
                100 * at(share, 0.1), 100 * at(share, 0.9));
  if (!gain.empty())
    std::printf("earnings per minute after the first waiter vs the 5 minutes before: median %+.0f%% (%zu runs)\n",
                100 * at(gain, 0.5), gain.size());
}
