// How the rooms reach the active level registry and what it points at.
#pragma once

class LevelManager;
class WorldDemandController;
class GameData;

class RoomLevel {
 public:
  static LevelManager* Active();  // the active level, or nullptr
  static WorldDemandController* World(LevelManager* level);
  static GameData* Data();  // the game's tuning asset, or nullptr
};
