// What a figure wears. Customers draw theirs from seeded palettes (skin, hair, shirt,
// trousers, shoes and a hair style), so a crowd looks like a crowd and the same customer
// keeps its clothes from frame to frame. Staff wear a uniform in their content colour
// with their role's piece (a bartender's waistcoat and bow tie, a waiter's apron); the
// player keeps its content colour and gets a cap and a bright ring, to be found at once.
#pragma once
#include <cstdint>

#include "platform/base/Math.h"

struct Outfit {
  enum class Role { Customer, Bartender, Waiter, Player, Other };
  enum class Hair { Short, Long, Bun, Bald, Curly, Count };

  Role role = Role::Other;
  Hair hair = Hair::Short;
  Color skin{0.96f, 0.78f, 0.62f, 1};
  Color hairColor{0.22f, 0.14f, 0.1f, 1};
  Color shirt{1, 1, 1, 1};
  Color trousers{0.2f, 0.2f, 0.3f, 1};
  Color shoes{0.1f, 0.1f, 0.12f, 1};
  Color accent{0.9f, 0.2f, 0.3f, 1};  // cap, bow tie, apron or a customer's belt and collar

  static Outfit ForCustomer(uint32_t seed);
  // `uniform`: the figure's content colour.
  static Outfit ForStaff(Role role, const Color& uniform, uint32_t seed);
  static Outfit ForPlayer(const Color& shirt);
};
