// The system's own window messages. They are always posted, never sent, and their handlers return
// 0. The push button's notification is defined by the item layer, which sends it
// (items/PushButton.h).
#pragma once

#include "platform/base/Types.h"

// A lesson tile asks for a whole lesson: wParam is a new CMsgPlayData (the receiver frees it).
constexpr UINT WM_PLAY_LESSON = 0x800;
// A knowledge-point box asks for its frame range: wParam is a new CMsgPlayData.
constexpr UINT WM_PLAY_KNOWLEDGE_POINT = 0x801;
// The extraction worker is done: wParam 1 when every byte was written, else 0; lParam the open
// descriptor of the temporary file, or -1. The receiver closes the descriptor.
constexpr UINT WM_MOVIE_EXTRACTED = 0x802;
// The player has loaded its movie and taken the main window's place.
constexpr UINT WM_PLAYER_SHOWN = 0x803;
// The user closed the player.
constexpr UINT WM_PLAYER_CLOSED = 0x804;
// From outside: wParam 3 closes the player and the program; any other value does nothing.
constexpr UINT WM_CLOSE_REQUEST = 0x808;
// The player to itself, once for each loaded movie.
constexpr UINT WM_START_PLAY = 0x809;
// The movie window's filter to the player, on a double click on the movie.
constexpr UINT WM_TOGGLE_FULLSCREEN = 0x80C;
