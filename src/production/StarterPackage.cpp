/*
 * Keeps the saved number of notes in step with the pile's live children. Start brings the pile
 * down to the saved count, then Update and the trigger callbacks store each change they see. Once
 * the player is in or leaves an empty pile, the object destroys itself.
 */
#include "production/StarterPackage.h"

#include "game/GameManager.h"
#include "game/GameplayController.h"
#include "platform/physics/Collider.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "save/SaveManager.h"

NC_REGISTER(StarterPackage, Component) {}

std::string StarterPackage::Key() {
  GameManager* gm = GameManager::Instance();
  GameplayController* gc = gm ? gm->gameplayController.Get() : nullptr;
  // Without a game manager or gameplay controller the key falls back to level 0.
  return "StarterPackage" + std::to_string(gc ? gc->currentLevelID() : 0);
}

int StarterPackage::LiveChildCount() const {
  int n = 0;
  for (Transform* c : transform().children())
    if (!c->gameObject().IsDestroyed()) ++n;
  return n;
}

void StarterPackage::Store(int32_t n) {
  Save::SaveManager::SaveField(Key(), n);
  _lastSeen = n;
}

void StarterPackage::Start() {
  int children = LiveChildCount();
  // The full pile is the starting value, which stands if the load writes nothing.
  _count = children;
  Save::SaveManager::LoadField(Key(), _count);
  if (_count < 0) _count = 0;
  if (_count < children) {
    auto& kids = transform().children();
    // With 10 children and 7 saved, the last 3 that are still live go.
    int remove = children - _count;
    for (int i = int(kids.size()) - 1; i >= 0 && remove > 0; --i) {
      GameObject& note = kids[size_t(i)]->gameObject();
      if (note.IsDestroyed()) continue;
      gameObject().scene().Destroy(note);
      --remove;
    }
  }
  // Counted again after the removals, so that Update does not take them for a pickup.
  _lastSeen = LiveChildCount();
}

void StarterPackage::Update() {
  int n = LiveChildCount();
  if (n != _lastSeen) {
    _count = n;
    Store(n);
  }
}

void StarterPackage::OnTriggerStay(Collider& other) {
  if (!other.gameObject().CompareTag("Player")) return;
  if (!isEventFired) {
    isEventFired = true;
    OnMoneyCollected.Raise();
  }
  int n = LiveChildCount();
  if (n == 0) {
    // Stored before the destroy: this also sets _lastSeen to 0, the value OnDestroy writes again.
    Store(0);
    gameObject().scene().Destroy(gameObject());
  } else if (n != _count) {
    _count = n;
    Store(n);
  }
}

void StarterPackage::OnTriggerExit(Collider& other) {
  if (!other.gameObject().CompareTag("Player")) return;
  int n = LiveChildCount();
  Store(n);
  if (n == 0) gameObject().scene().Destroy(gameObject());
}

void StarterPackage::OnDestroy() {
  // Children go first when the scene is torn down, so the count of this moment would read
  // 0 and throw away the untaken notes: store the count seen last instead.
  Store(_lastSeen >= 0 ? _lastSeen : LiveChildCount());
}
