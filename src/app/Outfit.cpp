/*
 * Builds a figure's colours and hair from a seed, a given colour or both. Each Pick advances the
 * seed before using it, so the order of the calls decides what each garment gets, and reordering
 * them re-dresses everyone. Staff draw only skin and hair, and the player's look is fixed but for
 * the shirt.
 */
#include "app/Outfit.h"

#include <iterator>

namespace {

Color Hex(unsigned rgb) {
  return Color{float((rgb >> 16) & 255) / 255.f, float((rgb >> 8) & 255) / 255.f, float(rgb & 255) / 255.f, 1};
}

// Each step can be undone on 32 bits (the multipliers are odd), so different inputs never collide.
// Zero maps to zero, which is why Pick adds a constant first.
uint32_t Mix(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  x *= 0x846ca68bu;
  x ^= x >> 16;
  return x;
}

template <size_t N>
Color Pick(const unsigned (&palette)[N], uint32_t& seed) {
  seed = Mix(seed + 0x9e3779b9u);
  return Hex(palette[seed % N]);
}

// Night-out clothes: saturated shirts that stay bright under the club's dim light,
// darker trousers, so the two halves of a figure never merge.
const unsigned kSkins[] = {0xf7d7c4, 0xeec1a0, 0xd9a27a, 0xb97d56, 0x8d5a3b, 0x6b4029};
const unsigned kHair[] = {0x1d1512, 0x3b2618, 0x6a4325, 0xb5793a, 0xe6c071, 0x9a9a9a, 0xc0392b, 0x5b2c83};
// No orange-red: that is the player's.
const unsigned kShirts[] = {0xc2185b, 0xf1c40f, 0x2ecc71, 0x1abc9c, 0x3498db, 0x9b59b6, 0xff6fb5,
                            0xffffff, 0xff8a65, 0x00bcd4, 0x8bc34a, 0x7e57c2, 0x26a69a, 0xfdd835};
const unsigned kTrousers[] = {0x2c3e50, 0x1f2a44, 0x3d3d3d, 0x5d4037, 0x263238, 0x4a3b6b, 0x355c7d, 0x6d6d6d};
const unsigned kShoes[] = {0x111111, 0xf5f5f5, 0x6d4c41, 0xc0392b, 0x1e88e5};
const unsigned kAccents[] = {0xffd54f, 0xff4081, 0x40c4ff, 0x69f0ae, 0xffffff, 0x111111};

}  // namespace

Outfit Outfit::ForCustomer(uint32_t seed) {
  Outfit o;
  o.role = Role::Customer;
  uint32_t s = Mix(seed * 2654435761u + 17u);
  o.skin = Pick(kSkins, s);
  o.hairColor = Pick(kHair, s);
  o.shirt = Pick(kShirts, s);
  o.trousers = Pick(kTrousers, s);
  o.shoes = Pick(kShoes, s);
  o.accent = Pick(kAccents, s);
  s = Mix(s + 1);
  // Count must stay last in the enum: it is the number of styles to draw from.
  o.hair = Hair(s % uint32_t(Hair::Count));
  return o;
}

Outfit Outfit::ForStaff(Role role, const Color& uniform, uint32_t seed) {
  Outfit o;
  o.role = role;
  uint32_t s = Mix(seed * 2246822519u + 5u);
  o.skin = Pick(kSkins, s);
  o.hairColor = Pick(kHair, s);
  o.hair = (s & 1) ? Hair::Short : Hair::Bun;
  o.shirt = uniform;
  o.trousers = Hex(0x1b1b22);
  o.shoes = Hex(0x0d0d0d);
  // The role's piece contrasts with the uniform: dark on light shirts, light on dark.
  float luma = 0.3f * uniform.r + 0.59f * uniform.g + 0.11f * uniform.b;
  // A uniform of (0.8, 0.5, 0.2) has luma 0.24 + 0.295 + 0.022 = 0.557: a bartender gets the dark
  // piece, any other role the light one.
  if (role == Role::Bartender)
    o.accent = luma > 0.5f ? Hex(0x14141c) : Hex(0xf2f2f2);
  else
    o.accent = luma > 0.6f ? Hex(0x263238) : Hex(0xfafafa);
  return o;
}

Outfit Outfit::ForPlayer(const Color& shirt) {
  Outfit o;
  o.role = Role::Player;
  o.hair = Hair::Short;
  o.skin = Hex(0xf1c7a5);
  o.hairColor = Hex(0x2b1a10);
  o.shirt = shirt;
  o.trousers = Hex(0x23305a);
  o.shoes = Hex(0xffffff);
  o.accent = Hex(0xffc400);
  return o;
}
