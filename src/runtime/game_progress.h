// How far the game had come when the server closed the link: a close is
// orderly only once the game is over. The agents' Think notes it after each
// parse of a server message.
#ifndef BREVANE_RUNTIME_GAME_PROGRESS_H
#define BREVANE_RUNTIME_GAME_PROGRESS_H

struct GameProgress {
    bool placed = false;     // the server put the player into its team
    bool game_over = false;  // the play mode GameOver was seen
};
extern GameProgress gGameProgress;

// Whether the server has placed the player, and whether this message's
// play mode is GameOver (which stays noted).
void note_game_progress(bool placed, bool game_over);

#endif
