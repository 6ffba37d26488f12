/*
 * Checks room content and reports each problem through the caller's error function with a path.
 * MoneyStack and Places look at one room's own fields, while TokenMachine looks across the whole
 * content that holds the room. For that, Tops finds the top objects loaded beside the room, and
 * Buildable and BehindPad search the pads below them for target buildings.
 */
#include "rooms/RoomRules.h"

#include "building/BuildableArea.h"
#include "customers/CustomerSit.h"
#include "platform/core/FieldRegistry.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"

namespace {

// Everything loaded with `c`: templates and scene objects sit side by side under the
// hidden root while content is checked; a component that already runs sees the scene.
std::vector<GameObject*> Tops(const Component& c) {
  Scene& s = c.gameObject().scene();
  // Climbs to the topmost ancestor that still lies below the templates or assets root. If it has
  // such a root as parent, that root's children are the content; if it has no parent, the scene's
  // roots are.
  const Transform* t = &c.transform();
  while (t->parent() && t->parent() != &s.templatesRoot() && t->parent() != &s.assetsRoot()) t = t->parent();
  std::vector<GameObject*> out;
  if (const Transform* holder = t->parent())
    for (Transform* child : holder->children()) out.push_back(&child->gameObject());
  else
    for (GameObject* r : s.roots()) out.push_back(r);
  return out;
}

}  // namespace

void RoomRules::MoneyStack(const Ref<CollectableProducer>& producer, const Error& error) {
  if (producer.handle().IsNone()) error("/producer", "a room needs a money stack to pay onto");
}

void RoomRules::Places(const std::vector<CustomerSit>& places, const std::string& path, const std::string& what,
                       const Error& error) {
  if (places.empty()) error(path, what + " is empty: no customer can ever use it");
  // Goes on after a fault so that one check lists them all; an unset third seat of "/customerSits"
  // is reported at "/customerSits/2/sitPoint".
  for (size_t i = 0; i < places.size(); ++i)
    if (places[i].sitPoint.handle().IsNone()) error(path + "/" + std::to_string(i) + "/sitPoint", "a place needs a sitPoint");
}

std::vector<const Component*> RoomRules::Buildable(const Component& c, const char* className) {
  std::vector<const Component*> out;
  const ClassInfo* wanted = classes::Find(className);
  // An unregistered class name gives an empty list, the same as a class that no pad builds.
  if (!wanted) return out;
  for (GameObject* top : Tops(c))
    for (BuildableArea* pad : top->GetComponentsInChildren<BuildableArea>(true)) {
      GameObject* building = pad->targetBuilding.Get();
      if (!building) continue;
      // A building that two pads target is searched twice, so its components can appear twice in
      // the result.
      for (Component* comp : building->GetComponentsInChildren<Component>(true))
        if (comp->GetClass().IsA(*wanted)) out.push_back(comp);
    }
  return out;
}

bool RoomRules::BehindPad(const Component& c) {
  for (GameObject* top : Tops(c))
    for (BuildableArea* pad : top->GetComponentsInChildren<BuildableArea>(true)) {
      GameObject* building = pad->targetBuilding.Get();
      // Walks from the component up through its parents, so a room nested deep inside a pad's
      // building counts as well as one on its top object.
      for (const Transform* t = &c.transform(); building && t; t = t->parent())
        if (&t->gameObject() == building) return true;
    }
  return false;
}

void RoomRules::TokenMachine(const Component& room, CollectableType token, const Error& error) {
  if (!BehindPad(room)) return;  // a template on its own: its club decides
  const char* machine = token == CollectableType::DanceTicket ? "DanceTicketBase" : "GameTicketBase";
  // Buildable also returns subclasses. For chips only the exact class GameTicketBase counts, since
  // a subclass may register in another slot and make another token; for dance tickets a subclass
  // is accepted.
  for (const Component* m : Buildable(room, machine))
    if (token != CollectableType::GameRoomTicket || m->GetClass().name == std::string("GameTicketBase")) return;
  error("", std::string("customers here ask for ") + (token == CollectableType::DanceTicket ? "dance tickets" : "chips") +
                ", but no pad of this club builds a " + machine + " to make them");
}
