// How every paying place pays: `count` money notes, one every 0.1 s of real time, each
// produced onto the place's money stack at a point read when the note is due. A full
// stack swallows the rest. Every note that lands and every payment is announced
// class-wide by source, for the simulator's report.
#pragma once
#include <cstdint>
#include <functional>

#include "game/Event.h"
#include "platform/base/Handle.h"
#include "platform/base/Math.h"

class CollectableProducer;
class Component;
class Transform;

class RoomPayment {
 public:
  enum class Source : int32_t { Tables = 0, GameRoom, Foosball, BlackJack, DanceFloor, PoleDance };
  static constexpr int kSourceCount = 6;
  static const char* Key(Source s);  // "tables", "game_room", ...

  // Raised once per payment started (a service) and once per note that reached a stack,
  // with the point the note appeared at.
  static Event<Source>& OnPaymentStarted();
  static Event<Source, Vec3>& OnNoteProduced();

  // Pays from `payer` (the tween's target); `where` gives the point under the note, to
  // which (0, 1, 0) is added. Every note copies `where`: keep its capture to a couple of
  // handles and values, so the copies stay inside the std::function and never allocate.
  static void Pay(const Component& payer, Source source, Ref<CollectableProducer> producer, int32_t count,
                  std::function<Vec3()> where);
  // The same with the note's point read from a transform (the payer's own when it is gone).
  static void PayAt(const Component& payer, Source source, Ref<CollectableProducer> producer, int32_t count,
                    Ref<Transform> point);
};
