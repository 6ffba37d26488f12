// The scene: owns every object, runs the component lifecycle.
//
// Lifecycle, as the game relies on it:
//  - A component is created (Awake) the first time its object is active in the hierarchy;
//    OnEnable follows at once, and after every later re-activation; OnDisable comes with
//    every deactivation. Objects that start hidden have components that are not created yet.
//  - Within one batch (loading, Instantiate, showing a subtree) components are created in
//    ascending class priority, scene order within a priority.
//  - Start runs once, before the component's first Update: a component created during
//    Update, the scheduler or LateUpdate starts at the beginning of the next frame's update
//    phase; one created during the Start phase (a restored pay pad revealing its building)
//    starts in that same phase, so everything alive before the first Update has started.
//    Update and LateUpdate follow priority, then creation order.
//    Each frame phase visits only the live components whose class overrides its hook
//    (read from the class registration): a club of mostly passive or pooled, hidden
//    components costs little.
//  - Destroy is deferred to the end of the frame: children first, OnDisable then OnDestroy,
//    only on components that were created. Quitting destroys the whole scene.
// Templates and data assets live under hidden roots, so their components are never created.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GameObject;
class Component;
class Transform;

class Scene {
 public:
  Scene();
  ~Scene();

  // A new object, active by default. Inside an open batch its components are created when
  // the batch closes; otherwise at once (when the object is active in the hierarchy).
  GameObject& CreateObject(const std::string& name, Transform* parent = nullptr, bool active = true);
  // Deep copy of `original` (settings only, not run-time state); references inside the copied
  // subtree are remapped to the copies. The copy is created inside the call.
  GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
  void Destroy(GameObject& object);  // deferred to the end of the frame
  void DestroyAll();                 // quitting: every scene object, saved components save

  // Holders for content that must never run.
  Transform& templatesRoot();
  Transform& assetsRoot();
  const std::vector<GameObject*>& roots() const { return _roots; }
  size_t objectCount() const { return _objects.size(); }
  // Moves on when an object is moved to another parent or given a component: what any
  // object's ancestors are, and which components they hold, stays put while it holds.
  uint64_t ancestryVersion() const { return _ancestryVersion; }
  // Moves on when a component is added or an object is freed: while it holds, an object
  // whose chain of parents is the same Transforms as before has the same ancestors, with
  // the same components (a moved stack item elsewhere moves ancestryVersion, not this).
  uint64_t componentsVersion() const { return _componentsVersion; }

  // Batches: open one around building many objects so their creation follows priority.
  void BeginBatch() { ++_batchDepth; }
  void EndBatch();

  // Frame phases, called by Context::RunFrame.
  void RunFixedUpdate();
  void RunStart();
  void RunUpdate();
  void RunLateUpdate();
  void ProcessDestroys();

  bool isQuitting() const { return _quitting; }
  size_t liveComponentCount() const { return _started + _startQueue.size(); }
  // Components each frame phase visits: started, live ones whose class overrides that hook
  // (and, for Update, that want updates).
  size_t updateCount() const { return _updateList.items.size(); }
  size_t fixedUpdateCount() const { return _fixedList.items.size(); }
  size_t lateUpdateCount() const { return _lateList.items.size(); }

  // Internal: called by GameObject/Transform when activation may have changed.
  void OnHierarchyChanged(GameObject& root);
  void OnComponentAdded(Component& c);
  void OnComponentEnabledChanged(Component& c);
  void OnWantsUpdateChanged(Component& c);
  void AddRoot(GameObject& o) { _roots.push_back(&o); }
  void RemoveRoot(GameObject& o);

 private:
  friend class Transform;  // a new parent moves the ancestry version
  void Refresh(GameObject& o, bool parentActive);
  void FlushActivation();
  void DestroyNow(GameObject& o);
  void Detach(GameObject& o);
  void Free(GameObject& o);
  void Live(Component& c);
  // Started, live components of one hook, sorted by (priority, order), and the walk over them.
  // Entries carry their sort key, so joining and leaving search the list without reading
  // the components in it.
  struct HookKey {
    int32_t priority = 0;
    uint64_t order = 0;
    bool operator<(const HookKey& o) const { return priority != o.priority ? priority < o.priority : order < o.order; }
  };
  struct HookEntry {
    HookKey key;
    Component* component;
  };
  struct HookList {
    std::vector<HookEntry> items;
    std::ptrdiff_t at = 0;  // index of the entry being run, while `walking`
    HookKey running;        // its key
    bool walking = false;
  };
  static HookKey KeyOf(const Component& c);
  void SetLive(Component& c, bool live);  // the one place liveness changes: keeps the lists
  void Join(HookList& list, Component& c);
  void Leave(HookList& list, Component& c);
  template <void (Component::*Hook)()>
  void RunHook(HookList& list);
  std::vector<Component*> TakeBatch();
  static void SortForStart(std::vector<Component*>& batch);  // by class priority, then creation order
  void GiveBack(std::vector<Component*>&& batch);

  std::vector<std::unique_ptr<GameObject>> _objects;
  std::vector<GameObject*> _roots;
  GameObject* _templates = nullptr;
  GameObject* _assets = nullptr;
  std::vector<Component*> _activationQueue;
  std::vector<Component*> _startQueue;
  HookList _updateList;
  HookList _fixedList;
  HookList _lateList;
  size_t _started = 0;  // started and not yet freed
  std::vector<GameObject*> _destroyQueue;
  std::vector<Transform*> _walk;  // children still to refresh, for every level of the walk
  std::vector<std::vector<Component*>> _spareBatches;
  uint64_t _nextOrder = 1;
  uint64_t _ancestryVersion = 0;
  uint64_t _componentsVersion = 0;
  int _batchDepth = 0;
  bool _quitting = false;
};
