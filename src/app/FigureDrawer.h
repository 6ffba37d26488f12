// Characters (player, customers, bartenders, dancers, waiters) drawn from shapes: legs
// with knees, shoes, body, arms, hands, a head with a face and hair, and the outfit's
// role pieces (Outfit), posed from their animation state machine.
//
// A character is a capsule Renderer with an Animator on its object or an ancestor: the
// capsule's height and width size the figure; what it wears comes with the call. The pose comes
// from the parameters and the current state's name, so any content that follows the
// game's animation names poses right: "MoveSpeed" (float) or "Move" (bool) or a state
// named Walk/Move/Run walks; "Carry" (bool) or a Carry state holds the arms out; "Sit"
// sits; Dance/Pole states dance; Blackjack/Arcade/Foosball/Play states play; Drink states
// raise a glass; "IdleVariant" picks how a standing figure idles (states named Idle… are
// idling, whatever else their name says). Poses cross-fade over a few tenths of a second. A seated figure drops onto
// a chair's height with its shins down, so it sits on the chairs the scene draws at seats.
#pragma once
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <unordered_map>

#include "app/Outfit.h"
#include "platform/base/Math.h"

class Animator;
class ShapeRenderer;

class FigureDrawer {
 public:
  struct Pose {
    float walk = 0, carry = 0, sit = 0, dance = 0, play = 0, drink = 0;
    float speed = 0;  // walking pace, 0..1 (joystick deflection for the player)
    // The idle variation the animator picked ("IdleVariant", rounded: 0 breathes, 1 steps
    // on the spot, 2 looks around); -1 when it has none. Shown while the figure stands.
    int idleVariant = -1;
  };

  // The pose an animator asks for now (no blending).
  static Pose PoseOf(const Animator* animator);

  // `dt`: scaled seconds since the last drawn frame (0 while paused).
  void Begin(float dt);
  // `feet`: world matrix of the figure's feet point (the capsule's bottom centre).
  // Returns the pose drawn (blended).
  const Pose& Draw(ShapeRenderer& out, uint64_t key, const Animator* animator, const glm::mat4& feet, float height,
            float width, const Outfit& outfit);
  void End();  // forgets figures that were not drawn this frame
  size_t figureCount() const { return _drawn; }

 private:
  struct State {
    Pose pose;
    float phase = 0;  // walk cycle, radians
    float time = 0;   // seconds drawn, drives idle, dance and play motion
    uint32_t frame = 0;
  };
  std::unordered_map<uint64_t, State> _states;
  float _dt = 0;
  uint32_t _frame = 0;
  size_t _drawn = 0;
};
