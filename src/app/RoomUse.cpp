/*
 * Takes a fresh snapshot of the active level on each call: it walks the level's lists of rooms,
 * then the places each room lends, to the customers holding them. A customer in a line or at a
 * table or stage counts only once its own mission agrees that it has arrived there, and the finer
 * counts also read its body's animator. The counters filled this way are then reduced to bits for
 * a caller that waits, or turned into text for people to read.
 */
#include "app/RoomUse.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "customers/CustomerController.h"
#include "customers/CustomerMissionController.h"
#include "customers/CustomerSit.h"
#include "levels/LevelManager.h"
#include "platform/core/GameObject.h"
#include "platform/view/Animator.h"
#include "rooms/BlackJackController.h"
#include "rooms/DanceFloorController.h"
#include "rooms/FoosballController.h"
#include "rooms/GameRoomController.h"
#include "rooms/PoleDanceController.h"
#include "rooms/RoomLevel.h"

namespace {

// The search starts at the separate body transform when one is set, else at the customer itself.
// An inactive or disabled animator comes back as null, so InState and Seated both answer false for
// it.
const Animator* BodyAnimator(const CustomerController& c) {
  const GameObject* body = c.customerTransform ? &c.customerTransform->gameObject() : &c.gameObject();
  const Animator* a = body->GetComponentInChildren<Animator>();
  return a && a->isActiveAndEnabled() ? a : nullptr;
}

// The customer of `sit` when it has reached the place it holds at `room`.
const CustomerController* Arrived(const CustomerSit& sit, const Component& room) {
  const CustomerController* c = sit.isEmpty ? nullptr : sit.customerController.Get();
  if (!c || !c->gameObject().activeInHierarchy()) return nullptr;
  const CustomerMissionController* m = c->customerMissionController.Get();
  // The place naming a customer is not enough: its mission must hold this very room and be at the
  // Arrived stage, so someone still on the way is left out.
  if (!m || m->heldRoom() != &room || m->roomStage() != CustomerMissionController::RoomStage::Arrived) return nullptr;
  return c;
}

bool InState(const CustomerController& c, const char* state) {
  const Animator* a = BodyAnimator(c);
  return a && a->currentStateName() == state;
}

// Reads the animator's "Sit" flag, not the state name, so a blackjack player can count as seated
// and as in the "Blackjack" state at once.
bool Seated(const CustomerController& c) {
  const Animator* a = BodyAnimator(c);
  return a && a->GetBool("Sit");
}

}  // namespace

// Without an active level everything stays zero, which Describe reports as "no rooms".
RoomUse RoomUse::Of(const std::vector<const Component*>& only) {
  RoomUse u;
  const LevelManager* level = RoomLevel::Active();
  if (!level) return u;
  // Null references are dropped even when `only` is empty; otherwise a room matches by its
  // address.
  auto counted = [&](const Component* room) {
    return room && (only.empty() || std::find(only.begin(), only.end(), room) != only.end());
  };
  for (const auto& ref : level->gameRoomControllers) {
    const GameRoomController* room = ref.Get();
    if (!counted(room)) continue;
    // Set before any customer is looked at, so an idle room still shows up in Describe with zero
    // counts.
    u.rooms |= ArcadeGame;
    for (size_t i = 0; i < room->waitPoints.size(); ++i) {
      const CustomerController* c = Arrived(room->waitPoints[i], *room);
      if (!c) continue;
      ++u.arcadeQueued;
      // Only the head of the line, place 0, can be playing, so each room adds at most one here
      // while everyone who arrived adds to arcadeQueued.
      if (i == 0 && room->isPlaying() && InState(*c, "Arcade")) ++u.arcadePlaying;
    }
  }
  for (const auto& ref : level->blackJackControllers) {
    const BlackJackController* table = ref.Get();
    if (!counted(table)) continue;
    u.rooms |= BlackjackSeated;
    for (const CustomerSit& s : table->waitPoints)
      if (const CustomerController* c = Arrived(s, *table); c && Seated(*c)) {
        ++u.blackjackSeated;
        // The bool adds 0 or 1, and only inside the seated check, so blackjackPlaying never
        // exceeds blackjackSeated.
        u.blackjackPlaying += InState(*c, "Blackjack");
      }
  }
  for (const auto& ref : level->foosballControllers) {
    const FoosballController* table = ref.Get();
    if (!counted(table)) continue;
    u.rooms |= FoosballGame;
    for (const CustomerSit& s : table->waitPoints)
      if (const CustomerController* c = Arrived(s, *table)) {
        ++u.foosballStanding;
        u.foosballPlaying += InState(*c, "Foosball");
      }
  }
  for (const auto& ref : level->poleDanceControllers) {
    const PoleDanceController* stage = ref.Get();
    if (!counted(stage)) continue;
    u.rooms |= PoleWatchers;
    for (const CustomerSit& s : stage->customerSits)
      if (const CustomerController* c = Arrived(s, *stage); c && Seated(*c)) ++u.poleWatchers;
  }
  for (const auto& ref : level->danceFloorControllers) {
    const DanceFloorController* floor = ref.Get();
    if (!counted(floor)) continue;
    u.rooms |= Dancers;
    for (const CustomerSit& s : floor->waitPoints) u.danceQueued += Arrived(s, *floor) != nullptr;
    // A dancer has been sent on from the line: it holds its spot, not a line place.
    for (const CustomerSit& s : floor->dancePoints) {
      const CustomerController* c = s.isEmpty ? nullptr : s.customerController.Get();
      if (c && c->gameObject().activeInHierarchy() && InState(*c, "Dance")) ++u.dancers;
    }
  }
  return u;
}

// Blackjack needs only a seated customer, while arcade and foosball need a running game. Two
// seated at blackjack and one dancer give 2 | 16 = 18.
int RoomUse::Shown() const {
  return (arcadePlaying > 0 ? ArcadeGame : 0) | (blackjackSeated > 0 ? BlackjackSeated : 0) |
         (foosballPlaying > 0 ? FoosballGame : 0) | (poleWatchers > 0 ? PoleWatchers : 0) | (dancers > 0 ? Dancers : 0);
}

// Names follow the table's order, and bits outside it are ignored: 18 gives "seated blackjack
// players, dancers".
std::string RoomUse::Names(int sights) {
  static const std::pair<Sight, const char*> kNames[] = {{ArcadeGame, "an arcade game"},
                                                         {BlackjackSeated, "seated blackjack players"},
                                                         {FoosballGame, "foosball players"},
                                                         {PoleWatchers, "pole watchers"},
                                                         {Dancers, "dancers"}};
  std::string out;
  for (const auto& [bit, name] : kNames)
    if (sights & bit) {
      if (!out.empty()) out += ", ";
      out += name;
    }
  return out;
}

std::string RoomUse::Describe() const {
  std::string out;
  char part[96];
  // Appends whatever `part` holds at that moment, so each snprintf must come directly before its
  // own add.
  auto add = [&](int kind) {
    if (!(rooms & kind)) return;
    if (!out.empty()) out += "; ";
    out += part;
  };
  std::snprintf(part, sizeof part, "arcade %d playing, %d in line", arcadePlaying, arcadeQueued);
  add(ArcadeGame);
  std::snprintf(part, sizeof part, "foosball %d at the tables, %d playing", foosballStanding, foosballPlaying);
  add(FoosballGame);
  std::snprintf(part, sizeof part, "blackjack %d seated, %d playing", blackjackSeated, blackjackPlaying);
  add(BlackjackSeated);
  std::snprintf(part, sizeof part, "dance floor %d dancing, %d in line", dancers, danceQueued);
  add(Dancers);
  std::snprintf(part, sizeof part, "%d pole watchers", poleWatchers);
  add(PoleWatchers);
  return out.empty() ? "no rooms" : out;
}
