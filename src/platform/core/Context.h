// The per-program context: every engine service and all class-level game state.
// A test or a simulator run makes a fresh Context, which is what "program start" means
// for it; within it, class-level state behaves like a program's statics.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ObjectRegistry;
class Scene;
class Time;
class Random;
class Log;
class Scheduler;
class Physics;
class Navigation;
class Input;
class Stores;
class Analytics;
class SocialSdk;
class Haptics;

struct ContextOptions {
  std::string savePath = ":memory:";  // profile database; ":memory:" for tests
  std::string logPath;                // empty: no log file
  uint64_t seed = 1;
  bool headless = true;
  bool logToStderr = true;
};

class Context {
 public:
  explicit Context(const ContextOptions& options = {});
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  static Context& Current();        // the one that exists; aborts with a message if none
  static Context* TryCurrent();

  // One frame in the engine's order (physics steps, input, Start, Update, scheduler,
  // LateUpdate, render, end of frame). `render` is the front-end's drawing, if any.
  void RunFrame(float realSeconds, const std::function<void()>& render = {});
  // Quitting: destroys the scene (saved components save) and commits the stores.
  void Quit();
  bool quitRequested = false;

  // Work run at the end of each frame, after end-of-frame routines and before deferred
  // destroys and the store commit (the save framework writes changed fields here).
  void AddEndOfFrameHook(std::function<void()> hook) { _endOfFrameHooks.push_back(std::move(hook)); }

  // Class-level state of a game class: `struct Statics {...}` created on first use.
  template <class T>
  T& Statics() {
    static const size_t slot = NextStaticsSlot();
    if (slot >= _statics.size()) _statics.resize(slot + 1);
    if (!_statics[slot]) _statics[slot] = std::unique_ptr<StaticsBase>(new StaticsHolder<T>());
    return static_cast<StaticsHolder<T>*>(_statics[slot].get())->value;
  }

  const ContextOptions& options() const { return _options; }
  Scene& scene() { return *_scene; }
  Time& time() { return *_time; }
  Random& random() { return *_random; }
  Log& log() { return *_log; }
  Scheduler& scheduler() { return *_scheduler; }
  Physics& physics() { return *_physics; }
  Navigation& navigation() { return *_navigation; }
  Input& input() { return *_input; }
  Stores& stores() { return *_stores; }
  Analytics& analytics() { return *_analytics; }
  SocialSdk& social() { return *_social; }
  Haptics& haptics() { return *_haptics; }

 private:
  struct StaticsBase {
    virtual ~StaticsBase() = default;
  };
  template <class T>
  struct StaticsHolder : StaticsBase {
    T value{};
  };
  static size_t NextStaticsSlot();

  ContextOptions _options;
  Context* _previous = nullptr;
  std::unique_ptr<ObjectRegistry> _registry;
  std::unique_ptr<Log> _log;
  std::unique_ptr<Time> _time;
  std::unique_ptr<Random> _random;
  std::unique_ptr<Stores> _stores;
  std::unique_ptr<Analytics> _analytics;
  std::unique_ptr<SocialSdk> _social;
  std::unique_ptr<Haptics> _haptics;
  std::unique_ptr<Scheduler> _scheduler;
  std::unique_ptr<Physics> _physics;
  std::unique_ptr<Navigation> _navigation;
  std::unique_ptr<Input> _input;
  std::vector<std::unique_ptr<StaticsBase>> _statics;
  std::vector<std::function<void()>> _endOfFrameHooks;
  std::unique_ptr<Scene> _scene;  // last member: destroyed first, while services still exist
  bool _quit = false;
};

// Shorthand used throughout the logic.
inline Context& Ctx() { return Context::Current(); }
