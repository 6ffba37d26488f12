/*
 * Counts notes and payments per source during a run and reports rooms that break their place rules
 * or stop serving. Attach subscribes to the payment events, which fill the totals, the open
 * minute's counts and the last payment times. AfterFrame closes finished minutes, lists the rooms
 * anew and runs the watches that need memory from frame to frame. Check instead compares places,
 * customers and counters at a single moment and keeps nothing. AddToReport writes the totals into
 * a run's JSON, and PrintSummary reads the same keys back from many runs.
 */
#include "sim/RoomStats.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include <nlohmann/json.hpp>

#include "customers/CustomerController.h"
#include "customers/CustomerDemandController.h"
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

using Room = RoomStats::Room;

// Each room is stored as two views of the same object, one as a component and one for its places.
// Dead references and rooms already listed are skipped, so no room is watched twice.
template <class T>
void Add(const std::vector<Ref<T>>& list, std::vector<Room>& out) {
  for (const Ref<T>& r : list) {
    const T* t = r.Get();
    if (!t) continue;
    if (std::none_of(out.begin(), out.end(), [&](const Room& x) { return x.component == t; })) out.push_back({t, t});
  }
}

// Without an active level the list ends up empty, and the watches that loop over it find nothing
// to do.
void ListRooms(std::vector<Room>& out) {
  out.clear();
  LevelManager* level = RoomLevel::Active();
  if (!level) return;
  Add(level->gameRoomControllers, out);
  Add(level->foosballControllers, out);
  Add(level->blackJackControllers, out);
  Add(level->danceFloorControllers, out);
  Add(level->poleDanceControllers, out);
}

std::vector<Room> Rooms() {
  std::vector<Room> out;
  ListRooms(out);
  return out;
}

// Takes a copy because it sorts. With an even count it returns the upper of the middle two, so 1,
// 2, 3, 4 gives 3; an empty list gives 0.
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

// The handlers keep the addresses of stats and of this object, so both must stay alive and in
// place for as long as the events can fire.
void RoomStats::Attach(SimStats& stats) {
  SimStats* s = &stats;
  _stats = s;
  for (auto& m : s->servedBySourceByMinute) m.reserve(24 * 60);
  RoomPayment::OnNoteProduced().Subscribe([s](RoomPayment::Source src, Vec3) { ++s->moneyBySource[size_t(src)]; });
  // The payment time is kept for WatchStalls, which measures a source's silence from it.
  RoomPayment::OnPaymentStarted().Subscribe([this, s](RoomPayment::Source src) {
    ++s->servedBySource[size_t(src)];
    ++_servedThisMinute[size_t(src)];
    _lastPaid[size_t(src)] = Ctx().time().time;
  });
}

void RoomStats::AfterFrame(const Violation& violation) {
  const Time& time = Ctx().time();
  uint64_t frame = time.frameCount;
  // The small tolerance closes the minute when summed frame times land just short of it. One call
  // closes at most one minute, so after a very long frame the following frames catch up.
  if (_stats && time.time >= _nextMinute - 1e-6) {
    _nextMinute += 60;
    for (int i = 0; i < kSources; ++i) {
      _stats->servedBySourceByMinute[size_t(i)].push_back(_servedThisMinute[size_t(i)]);
      _servedThisMinute[size_t(i)] = 0;
    }
  }
  ListRooms(_rooms);  // into a kept list, for this watch and the stall watch
  for (const Room& r : _rooms) {
    Handle h = r.component->handle();
    // Forgetting the room once its head is no longer ready gives the next head a fresh start.
    if (!r.places->HeadReady()) {
      _headReadySince.erase(h);
      continue;
    }
    // try_emplace keeps the first frame seen. A head ready since frame 100 may still be so in 101,
    // and is reported from 102 on.
    auto [it, fresh] = _headReadySince.try_emplace(h, frame);
    if (!fresh && frame > it->second + 1)
      violation("rooms: " + r.component->gameObject().Path() + "'s head has held its token since frame " +
                std::to_string(it->second) + " without starting");
  }
  WatchStalls(violation);
}

namespace {
// Carries who's entry over from the last frame, or starts one at time t. Whoever is not asked for
// in a frame is not carried over, so its timer ends without being reset. The reference holds only
// until now grows again.
double& SinceOf(std::vector<RoomStats::Since>& before, std::vector<RoomStats::Since>& now, Handle who, double t) {
  for (auto& s : before)
    if (s.who == who) {
      now.push_back(s);
      return now.back().since;
    }
  now.push_back({who, t, false});
  return now.back().since;
}
}  // namespace

// A room that stops earning shows in one of three ways: a customer whose walk to its
// place never ends (it never asks for its token, and a line waits behind it), a finished
// customer's place that is never freed, or a source left unpaid for minutes while one of
// its customers holds a token or watches a show. A line whose head still waits for its
// token blocks as the rules allow: that wait is only measured, for the report.
void RoomStats::WatchStalls(const Violation& violation) {
  const double now = Ctx().time().time;
  _walkingNext.clear();
  _handedOnNext.clear();
  // Kept per source, not per room: one ready customer in any room of a source makes the whole
  // source ready.
  std::array<bool, kSources> ready{}, waiting{};
  std::vector<RoomPlaces::PlaceView>& views = _views;
  for (const Room& r : _rooms) {
    const size_t src = size_t(r.places->source());
    views.clear();
    r.places->Places(views);
    bool firstInLine = true;
    for (const auto& v : views) {
      // The head is the front place of the line, not the first customer in it: an empty front
      // place uses up firstInLine as well.
      bool head = v.inLine && firstInLine;
      if (v.inLine) firstInLine = false;
      if (v.sit->isEmpty) continue;
      if (v.handedOn) {
        // Timed by room, not by customer, so the clock runs on until a frame finds no finished
        // customer's place still taken there.
        SinceOf(_handedOn, _handedOnNext, r.component->handle(), now);
        Since& s = _handedOnNext.back();
        // The flag is copied along with the entry, so later frames of the same stall stay quiet.
        if (now - s.since > kHandedOnLimit && !s.reported) {
          s.reported = true;
          violation("rooms: " + r.component->gameObject().Path() + " has kept its finished head's place for " +
                    std::to_string(int(now - s.since)) + " s");
        }
        ready[src] = true;
        continue;
      }
      const CustomerController* c = v.sit->customerController.Get();
      const CustomerMissionController* mc = c ? c->customerMissionController.Get() : nullptr;
      if (!mc || mc->heldRoom() != r.component) continue;  // the place rules report these
      switch (mc->roomStage()) {
        case CustomerMissionController::RoomStage::Walking: {
          // Timed by customer. The entry lapses in the first frame in which the customer is no
          // longer found walking to a place.
          SinceOf(_walking, _walkingNext, c->handle(), now);
          Since& s = _walkingNext.back();
          if (now - s.since > kWalkLimit && !s.reported) {
            s.reported = true;
            violation("rooms: " + c->gameObject().Path() + " has walked to its place at " + r.component->gameObject().Path() +
                      " for " + std::to_string(int(now - s.since)) + " s without arriving");
          }
          break;
        }
        case CustomerMissionController::RoomStage::Arrived: {
          // Set for everybody who has arrived, token or not. Further down it counts only if nobody
          // at this source is ready.
          waiting[src] = true;
          // In a line only the head may start; at a table or a seat every customer may.
          const CustomerDemandController* d = c->customerDemandController.Get();
          bool token = d && d->haveTicket;
          // A customer further back in a line does not make the source ready even with a token.
          // Pole dance customers count without one, as they only watch.
          if (!v.inLine || head) ready[src] = ready[src] || token || r.places->source() == RoomPayment::Source::PoleDance;
          break;
        }
        case CustomerMissionController::RoomStage::SentOn: ready[src] = true; break;  // dancing, or off to a spot
        default: break;
      }
    }
  }
  // This frame's entries become the next frame's past. Swapping also keeps both buffers' memory
  // for reuse.
  std::swap(_walking, _walkingNext);
  std::swap(_handedOn, _handedOnNext);
  for (size_t i = 0; i < size_t(kSources); ++i) {
    double& readySince = _readySince[i];
    if (!ready[i]) {
      readySince = -1;
      _silentReported[i] = false;
    } else if (readySince < 0) {
      readySince = now;
    }
    // Silence runs from the later of becoming ready and the last payment: ready since 100 and paid
    // at 130 gives 70 s at time 200.
    double quiet = now - std::max(readySince, _lastPaid[i]);
    // The flag clears only when the source stops being ready, so a payment alone does not allow a
    // second report.
    if (readySince >= 0 && quiet > kSilentLimit && !_silentReported[i]) {
      _silentReported[i] = true;
      violation(std::string("rooms: ") + RoomPayment::Key(RoomPayment::Source(i)) + " has not been paid for " +
                std::to_string(int(quiet)) + " s while a customer there holds its token or watches");
    }
    double& tokenless = _tokenlessSince[i];
    // Times how long customers have stood at a source with none of them ready. A payment restarts
    // the count: waiting since 50 and paid at 80 gives 15 s at time 95. Only the longest wait is
    // kept.
    if (waiting[i] && !ready[i]) {
      if (tokenless < 0) tokenless = std::max(now, _lastPaid[i]);
      if (_stats) _stats->longestTokenWaitBySource[i] = std::max(_stats->longestTokenWaitBySource[i], now - std::max(tokenless, _lastPaid[i]));
    } else {
      tokenless = -1;
    }
  }
}

// Works on a room list of its own, so it does not depend on AfterFrame having run.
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

  // A claimed table counts as the first place held, so a customer who also takes a place in a room
  // reaches two and is reported below.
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
    // Taken, empty, taken sets behindGap; taken, taken, empty does not, since free places at the
    // back are normal.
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
      // The tests run from the most basic fault on, and each continue skips those that would make
      // no sense after it, so one broken place is not reported several times over.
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
      // Testing for exactly 2 reports a customer once per check, even if a third place turns up.
      if (++placesHeld[c] == 2) violation("rooms: " + c->gameObject().Path() + " holds two places");
    }

    // A room that returns a negative number is left out of the comparison.
    int32_t counted = r.places->ArrivedCount();
    if (counted < 0) continue;
    // The room's counter should equal its finished customers whose place is still kept plus the
    // live ones who have arrived: one handed on and two arrived must match a count of 3.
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

// Indexing adds the "money" and "customers" objects if they are absent and leaves their other keys
// alone. Every source gets an entry, even at zero.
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
  nlohmann::json tokenWait = nlohmann::json::object();
  for (int i = 0; i < kSources; ++i)
    tokenWait[RoomPayment::Key(RoomPayment::Source(i))] = stats.longestTokenWaitBySource[size_t(i)];
  report["customers"]["longest_token_wait_seconds"] = tokenWait;
}

void RoomStats::PrintSummary(const std::vector<nlohmann::json>& runs) {
  std::printf("%-12s %14s %16s\n", "source", "money (median)", "served (median)");
  for (int i = 0; i < kSources; ++i) {
    const char* key = RoomPayment::Key(RoomPayment::Source(i));
    std::vector<double> money, served;
    for (const auto& r : runs) {
      // A run without this section is left out of the median, while a run that has it but lacks
      // the source counts as 0.
      if (r.contains("money") && r["money"].contains("by_source")) money.push_back(r["money"]["by_source"].value(key, 0.0));
      if (r.contains("customers") && r["customers"].contains("served_by_source"))
        served.push_back(r["customers"]["served_by_source"].value(key, 0.0));
    }
    std::printf("%-12s %14.0f %16.0f\n", key, Median(money), Median(served));
  }
}
