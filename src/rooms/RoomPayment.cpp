/*
 * Turns a payment into a timed sequence that drops notes one by one onto a money stack. Pay
 * announces the payment at once, then queues one interval and one callback per note; PayAt is the
 * same with a transform as the place. The stack and the point are looked up when each note is due,
 * so either may move or disappear while the payment runs.
 */
#include "rooms/RoomPayment.h"

#include "platform/core/Component.h"
#include "platform/core/Context.h"
#include "platform/core/Transform.h"
#include "platform/schedule/Sequence.h"
#include "production/CollectableProducer.h"

namespace {
struct PaymentEvents {
  Event<RoomPayment::Source> started;
  Event<RoomPayment::Source, Vec3> produced;
};
}  // namespace

const char* RoomPayment::Key(Source s) {
  switch (s) {
    case Source::Tables: return "tables";
    case Source::GameRoom: return "game_room";
    case Source::Foosball: return "foosball";
    case Source::BlackJack: return "blackjack";
    case Source::DanceFloor: return "dance_floor";
    case Source::PoleDance: return "pole_dance";
  }
  // Reached only by a value outside the enum, such as kSourceCount cast to Source.
  return "?";
}

Event<RoomPayment::Source>& RoomPayment::OnPaymentStarted() { return Ctx().Statics<PaymentEvents>().started; }
Event<RoomPayment::Source, Vec3>& RoomPayment::OnNoteProduced() { return Ctx().Statics<PaymentEvents>().produced; }

void RoomPayment::Pay(const Component& payer, Source source, Ref<CollectableProducer> producer, int32_t count,
                      std::function<Vec3()> where) {
  // A payment of nothing is not announced either, so it does not count as a service.
  if (count <= 0) return;
  OnPaymentStarted().Raise(source);
  Sequence s = tween::NewSequence();
  // Each note holds its own copy of `where`: a reader of a couple of handles is stored
  // inside the std::function and the note's callback, so a payment allocates nothing.
  for (int32_t i = 0; i < count; ++i) {
    // The wait comes before the note: a count of 3 gives notes at 0.1, 0.2 and 0.3 s.
    s.AppendInterval(0.1f);
    s.AppendCallback([producer, where, source] {
      CollectableProducer* p = producer.Get();
      Vec3 point = where() + Vec3(0, 1, 0);
      // A note that the stack does not take is neither announced nor tried again.
      if (p && p->ProduceCollectable(point)) OnNoteProduced().Raise(source, point);
    });
  }
  s.SetIgnoreTimeScale(true).SetTarget(payer);
}

void RoomPayment::PayAt(const Component& payer, Source source, Ref<CollectableProducer> producer, int32_t count,
                        Ref<Transform> point) {
  // Held as a handle because the callbacks run later, when the payer itself may be gone; the point
  // then falls back to the origin.
  Ref<Transform> own = &payer.transform();
  Pay(payer, source, std::move(producer), count, [point, own] {
    if (Transform* t = point.Get()) return t->position();
    Transform* o = own.Get();
    return o ? o->position() : Vec3(0, 0, 0);
  });
}
