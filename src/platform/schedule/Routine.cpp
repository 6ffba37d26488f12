#include "platform/schedule/Routine.h"

#include <exception>
#include <new>
#include <string>

#include "platform/core/Context.h"
#include "platform/base/Log.h"
#include "platform/schedule/Scheduler.h"

namespace {
// Frame sizes rounded up to kGrain; bigger frames than kClasses grains go to the heap.
// The sanitizer build keeps plain allocations, so a frame used after it ended is caught.
constexpr std::size_t kGrain = 64;
constexpr std::size_t kClasses = 32;
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

struct FreeFrames {
  struct Node {
    Node* next;
  };
  Node* heads[kClasses] = {};
  ~FreeFrames() {
    for (Node*& head : heads)
      while (Node* n = head) {
        head = n->next;
        ::operator delete(static_cast<void*>(n));
      }
  }
};
thread_local FreeFrames tFrames;

std::size_t ClassOf(std::size_t size) { return (size + kGrain - 1) / kGrain; }  // 1-based
}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
  const std::size_t c = ClassOf(size);
  if (!kPooled || c == 0 || c > kClasses) return ::operator new(size);
  if (FreeFrames::Node* n = tFrames.heads[c - 1]) {
    tFrames.heads[c - 1] = n->next;
    return n;
  }
  return ::operator new(c * kGrain);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  const std::size_t c = ClassOf(size);
  if (!kPooled || c == 0 || c > kClasses) {
    ::operator delete(frame);
    return;
  }
  auto* n = static_cast<FreeFrames::Node*>(frame);
  n->next = tFrames.heads[c - 1];
  tFrames.heads[c - 1] = n;
}

void Routine::promise_type::unhandled_exception() {
  // Nothing is thrown across the frame loop: the routine ends here and says why.
  std::string what = "unknown exception";
  try {
    throw;
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  if (Context* c = Context::TryCurrent()) c->log().Error("Routine stopped by an exception: " + what);
}

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (_h) _h.destroy();
    _h = o._h;
    o._h = {};
  }
  return *this;
}

Routine::~Routine() {
  if (_h) _h.destroy();
}

bool RoutineHandle::IsRunning() const {
  Context* c = Context::TryCurrent();
  return c && c->scheduler().IsRunning(*this);
}

void RoutineHandle::Stop() const {
  if (Context* c = Context::TryCurrent()) c->scheduler().StopRoutine(*this);
}
