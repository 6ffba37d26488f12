// Base of every behaviour on a scene object. Hooks are called by the Scene in the order
// written down in Scene.h. The frame and contact hooks reach only classes that override
// them (see ClassInfo::hooks): a subclass of a registered class that overrides one must be
// registered itself (NC_CLASS and NC_REGISTER).
#pragma once
#include "platform/core/FieldRegistry.h"
#include "platform/base/Handle.h"

class GameObject;
class Transform;
class Collider;

class Component : public Object {
 public:
  static constexpr const char* kClassName = "Component";
  static const ClassInfo& StaticClass();
  virtual const ClassInfo& GetClass() const { return StaticClass(); }

  GameObject& gameObject() const { return *_gameObject; }
  Transform& transform() const { return *_transform; }
  const std::string& name() const;

  // The per-component switch (a disabled component gets no Update and no trigger calls).
  bool enabled() const { return _enabled; }
  void SetEnabled(bool e);
  bool isActiveAndEnabled() const;
  bool IsCreated() const { return _created; }
  // A component whose Update has nothing to do until something it hears of (a walk armed,
  // a timer started) can leave the Update phase meanwhile: while it does not want updates
  // the phase passes it by, and wanting them again (even from another's Update) brings it
  // back in its place, on the frame its own check would have found work.
  void SetWantsUpdate(bool wants);
  bool wantsUpdate() const { return _wantsUpdate; }

  template <class T>
  T* GetComponent() const;

  // Hooks.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerStay(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 private:
  friend class Scene;
  friend class GameObject;
  GameObject* _gameObject = nullptr;
  Transform* _transform = nullptr;  // its object's, kept here: reached from everywhere, every frame
  uint64_t _order = 0;        // creation sequence, for the update order
  bool _enabled = true;
  bool _created = false;      // Awake has run
  bool _started = false;      // Start has run
  bool _live = false;         // OnEnable delivered and OnDisable not yet
  bool _destroyed = false;    // OnDestroy has run or is pending
  bool _queuedStart = false;
  bool _wantsUpdate = true;   // see SetWantsUpdate
  uint8_t _hooks = 0;         // its class's frame hooks, kept when it starts (ClassInfo::Hook bits)
  int32_t _priority = 0;      // its class's priority, kept when it starts
};
