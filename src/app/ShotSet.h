// `play --shots DIR`: a fixed set of pictures of the club, rendered from a fresh seeded
// profile so anyone can compare the same scenes after a change:
//   01_tap_to_start   the fresh club on the menu, before the first tap
//   02_first_minute   a minute of the greedy bot's play
//   03_half_built     once half the pay pads are paid
//   04_full_club      once every pad is paid (or after a long cap of game time)
//   05_upgrade_panel  the upgrade panel open at a station, when the content has one
// The game between shots runs headless at full speed with the bot; only the last frames
// before a shot are drawn, so poses and blends have settled. Frame figures of the full
// club are printed, the numbers to hold against a 60 Hz budget.
#pragma once
#include "app/PlayOptions.h"

struct SDL_Window;
class ShapeRenderer;
class UiDrawer;

int RunShots(const PlayOptions& options, SDL_Window* window, ShapeRenderer& shapes, UiDrawer& ui);
