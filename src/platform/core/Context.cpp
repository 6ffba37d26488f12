/*
 * Owns one game's services and drives its frames. The constructor makes the context current and
 * builds the services in dependency order; RunFrame() takes them through a fixed sequence, from
 * physics to saving; Quit() tears down the scene and writes what is left, at the latest from the
 * destructor. Contexts nest like a stack: each remembers the one before it, so they must be
 * destroyed in reverse order of creation.
 */
#include "platform/core/Context.h"

#include <cstdio>
#include <cstdlib>

#include "platform/services/Analytics.h"
#include "platform/base/Handle.h"
#include "platform/services/Haptics.h"
#include "platform/input/Input.h"
#include "platform/base/Log.h"
#include "platform/navigation/Navigation.h"
#include "platform/physics/Physics.h"
#include "platform/base/Random.h"
#include "platform/core/Scene.h"
#include "platform/schedule/Scheduler.h"
#include "platform/services/SocialSdk.h"
#include "platform/stores/Stores.h"
#include "platform/ui/Ui.h"
#include "platform/base/Time.h"

static Context* gCurrent = nullptr;

Context& Context::Current() {
  if (!gCurrent) {
    std::fprintf(stderr, "fatal: no game context exists (create a Context first)\n");
    std::abort();
  }
  return *gCurrent;
}

Context* Context::TryCurrent() { return gCurrent; }

size_t Context::NextStaticsSlot() {
  static size_t next = 0;
  return next++;
}

// "game.db" with ".log" gives "game.db.log"; an in-memory or unnamed save gets no file name.
static std::string Beside(const std::string& save, const char* suffix) {
  return save.empty() || save == ":memory:" ? std::string() : save + suffix;
}

Context::Context(const ContextOptions& options) : _options(options) {
  _previous = gCurrent;
  // Set before the services are built, so that their constructors can already reach Current().
  gCurrent = this;
  _registry = std::make_unique<ObjectRegistry>();
  ObjectRegistry::current = _registry.get();
  _time = std::make_unique<Time>();
  _log = std::make_unique<Log>(options.logToStderr, options.logPath);
  // Points into _time, which is why the clock is built before the log.
  _log->SetFrameSource(&_time->frameCount);
  _random = std::make_unique<Random>(options.seed);
  _stores = std::make_unique<Stores>(options.savePath, *_log);
  _analytics = std::make_unique<Analytics>(Beside(options.savePath, ".analytics.jsonl"), _time.get(), _log.get());
  _social = std::make_unique<SocialSdk>(this);
  _haptics = std::make_unique<Haptics>(_time.get());
  _scheduler = std::make_unique<Scheduler>();
  _physics = std::make_unique<Physics>();
  _navigation = std::make_unique<Navigation>();
  _input = std::make_unique<Input>();
  _scene = std::make_unique<Scene>();
}

Context::~Context() {
  // Runs while the services still exist; the resets below then start with the scene and leave the
  // registry until last.
  Quit();
  _scene.reset();
  _endOfFrameHooks.clear();
  _statics.clear();
  _input.reset();
  _navigation.reset();
  _physics.reset();
  _scheduler.reset();
  _stores.reset();
  ObjectRegistry::current = nullptr;
  _registry.reset();
  gCurrent = _previous;
  if (gCurrent) ObjectRegistry::current = gCurrent->_registry.get();
}

void Context::RunFrame(float realSeconds, const std::function<void()>& render) {
  int steps = _time->BeginFrame(realSeconds);
  // 1. Physics steps.
  for (int i = 0; i < steps; ++i) {
    _time->inFixedStep = true;
    // Advanced before the hooks, so FixedUpdate sees the time at the step's end: from 0, two steps
    // of 0.02 show 0.02, then 0.04.
    _time->fixedTime += _time->fixedDeltaTime;
    _scene->RunFixedUpdate();
    _physics->Step(_time->fixedDeltaTime);
    _time->inFixedStep = false;
  }
  // 2. Input.
  _input->BeginFrame();
  Ui::ProcessTouches(*_input);  // presses, clicks and joystick drags from this frame's touches
  // 3-4. Start, Update.
  _scene->RunStart();
  _scene->RunUpdate();
  // 5. Scheduler: delayed calls, tweens, routines; then the crowd moves its agents.
  _scheduler->Advance(_time->deltaTime, _time->unscaledDeltaTime);
  _navigation->Update(_time->deltaTime);
  // 6. LateUpdate (camera rig).
  _scene->RunLateUpdate();
  // 7. Render.
  if (render) render();
  // 8. End of frame.
  _scheduler->RunEndOfFrame();
  for (auto& hook : _endOfFrameHooks) hook();
  // Comes after the end-of-frame hooks and before Commit(), so what either writes to the stores is
  // part of this frame's commit.
  _scene->ProcessDestroys();
  _stores->Commit();
  _analytics->Flush();
}

void Context::Quit() {
  if (_quit) return;
  // Set first, so a Quit() called again during the teardown returns at once.
  _quit = true;
  if (_scene) _scene->DestroyAll();
  for (auto& hook : _endOfFrameHooks) hook();
  if (_stores) {
    _stores->Commit();
    _stores->Checkpoint();
  }
  if (_analytics) _analytics->Flush();
}
