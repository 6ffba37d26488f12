// What the club's rooms are doing right now, read from the game's own state: the rooms
// the level registry knows, the places they lend, the customers holding them and the
// animation state each customer is in (the state the figure drawing poses from). The
// shot set waits on it, so a picture of the rooms in use shows real visits, never staged
// ones.
#pragma once
#include <string>
#include <vector>

class Component;


struct RoomUse {
  int arcadePlaying = 0;      // game-room heads in a running game, in the arcade pose
  int arcadeQueued = 0;       // customers arrived in a game room's line, the head included
  int blackjackSeated = 0;    // arrived at a blackjack place and seated
  int blackjackPlaying = 0;   // of those, in a game (chip handed over)
  int foosballStanding = 0;   // arrived at a foosball place
  int foosballPlaying = 0;    // of those, in a game
  int poleWatchers = 0;       // seated at a pole-dance stage
  int dancers = 0;            // dancing on a dance spot
  int danceQueued = 0;        // arrived in the dance floor's line
  int rooms = 0;              // the kinds of room looked at, as the Sight bit each one can show

  // What a picture of the rooms can wait for, as bits.
  enum Sight : int {
    ArcadeGame = 1,       // a game-room head playing
    BlackjackSeated = 2,  // someone seated at a blackjack table
    FoosballGame = 4,     // someone playing foosball
    PoleWatchers = 8,     // someone watching a pole dancer from a seat
    Dancers = 16,         // someone dancing on the floor
  };

  // The rooms in `only` (all the level's rooms when it is empty), as they are now.
  static RoomUse Of(const std::vector<const Component*>& only);

  int Shown() const;  // the Sight bits that hold now
  // "an arcade game, pole watchers" for the bits of `sights`; "" for none.
  static std::string Names(int sights);
  // The counts of the kinds of room looked at, for a log line.
  std::string Describe() const;
};
