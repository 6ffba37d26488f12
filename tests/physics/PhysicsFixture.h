// Small scene helpers for the physics tests: objects with colliders and a component that
// writes every trigger call it gets into a shared journal.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Physics.h"
#include "platform/core/Scene.h"
#include "platform/physics/SphereCollider.h"

// Registered so that copies made by Instantiate are Recorders too; copies write to
// `sharedJournal`.
class Recorder : public Component {
  NC_CLASS(Recorder)
 public:
  static inline std::vector<std::string>* sharedJournal = nullptr;
  std::vector<std::string>* journal = nullptr;
  std::function<void(Collider&)> onEnter, onStay;
  void OnTriggerEnter(Collider& o) override { Note("enter", o, onEnter); }
  void OnTriggerStay(Collider& o) override { Note("stay", o, onStay); }
  void OnTriggerExit(Collider& o) override { Note("exit", o, {}); }

 private:
  void Note(const char* what, Collider& o, const std::function<void(Collider&)>& then) {
    if (auto* j = journal ? journal : sharedJournal) j->push_back(gameObject().name + " " + what + " " + o.gameObject().name);
    if (then) then(o);
  }
};

class PhysicsTest : public ::testing::Test {
 protected:
  Context ctx;
  std::vector<std::string> journal;

  PhysicsTest() { Recorder::sharedJournal = &journal; }
  ~PhysicsTest() override {
    // Scene teardown frees a template root after its children without unlinking them;
    // destroying the templates first keeps the test clear of that.
    for (GameObject* t : _templates) scene().Destroy(*t);
    scene().ProcessDestroys();
    Recorder::sharedJournal = nullptr;
  }

  GameObject& Template(const std::string& name) {
    GameObject& t = scene().CreateObject(name, &scene().templatesRoot());
    _templates.push_back(&t);
    return t;
  }

  Physics& physics() { return ctx.physics(); }
  Scene& scene() { return ctx.scene(); }

  GameObject& Object(const std::string& name, Vec3 pos, int layer = 0) {
    GameObject& o = scene().CreateObject(name);
    o.transform().localPosition = pos;
    o.layer = layer;
    return o;
  }
  template <class C>
  C& With(GameObject& o, bool trigger = false) {
    C& c = o.AddComponent<C>();
    c.isTrigger = trigger;
    return c;
  }
  Recorder& Listen(GameObject& o) {
    Recorder& r = o.AddComponent<Recorder>();
    r.journal = &journal;
    return r;
  }
  void Step() { physics().Step(0.02f); }
  // A listening trigger box "zone" at the origin with a listening sphere "mover" inside it,
  // their first contact already stepped and taken; returns the mover.
  GameObject& MoverInZone() {
    GameObject& zone = Object("zone", {0, 0, 0});
    With<BoxCollider>(zone, true);
    Listen(zone);
    GameObject& mover = Object("mover", {0.5f, 0, 0});
    With<SphereCollider>(mover);
    Listen(mover);
    Step();
    Take();
    return mover;
  }
  std::vector<GameObject*> _templates;
  std::vector<std::string> Take() {
    auto j = journal;
    journal.clear();
    return j;
  }
};

using Lines = std::vector<std::string>;
