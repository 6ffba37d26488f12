// Content rules shared by the rooms, reported by `nightclub check` with the JSON path.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "game/CollectableType.h"
#include "platform/base/Handle.h"

class CollectableProducer;
class Component;
class Transform;
struct CustomerSit;

class RoomRules {
 public:
  using Error = std::function<void(const std::string& path, const std::string& message)>;

  static void MoneyStack(const Ref<CollectableProducer>& producer, const Error& error);
  // A list of places that must not be empty and whose places all have a point.
  static void Places(const std::vector<CustomerSit>& places, const std::string& path, const std::string& what,
                     const Error& error);
  // A room built by a pad whose tokens no pad of the same club can ever provide.
  static void TokenMachine(const Component& room, CollectableType token, const Error& error);

  // The components of class `className` (or a subclass) inside some pad's building, in
  // the content that holds `c` (a template alone, or the whole scene with its templates).
  static std::vector<const Component*> Buildable(const Component& c, const char* className);
  static bool BehindPad(const Component& c);
};
