// `play --shots DIR`: a fixed set of pictures of the club, rendered from a fresh seeded
// profile so anyone can compare the same scenes after a change:
//   01_tap_to_start   the fresh club on the menu, before the first tap
//   02_first_minute   a minute of the greedy bot's play
//   03_half_built     once half the pay pads are paid
//   04_full_club      once every pad is paid (or after a long cap of game time)
//   05_upgrade_panel  the upgrade panel open at a station, when the content has one
//   06_rooms_arcade   the built club's game room with its head customer playing
//   07_rooms_tables   the foosball and blackjack tables with someone playing foosball and
//                     someone seated at blackjack
//   08_rooms_dance    the dance floor with dancers and a pole-dance stage with watchers
// The game between shots runs headless at full speed with the bot; only the last frames
// before a shot are drawn, so poses and blends have settled. The room pictures wait, a
// bounded time, until the game's own state shows those visits (RoomUse) and say in the
// log what they saw, or what never came. Frame figures of the full club are printed, the
// numbers to hold against a 60 Hz budget.
#pragma once
#include "app/PlayOptions.h"

struct SDL_Window;
class ShapeRenderer;
class UiDrawer;
class UiRenderer;

int RunShots(const PlayOptions& options, SDL_Window* window, ShapeRenderer& shapes, UiDrawer& ui, UiRenderer& uiRenderer);
