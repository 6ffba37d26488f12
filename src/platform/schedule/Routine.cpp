#include "platform/schedule/Routine.h"

#include <exception>
#include <string>

#include "platform/core/Context.h"
#include "platform/base/Log.h"
#include "platform/schedule/Scheduler.h"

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
