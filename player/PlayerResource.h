// Resource and control ids of the lesson player, its timer ids, and the start-up call that
// registers the player's dialog template.
#pragma once

#include "platform/base/Types.h"

// Dialog template of the player window.
constexpr UINT IDD_CARTOONPLAY_DIALOG = 129;
// The movie control in template 129.
constexpr UINT IDC_FLASH = 1004;
// The progress bar under the movie.
constexpr UINT IDC_PLAY_PROGRESS = 1009;
// The loading animation ("GIF" 153, 100 x 100 pixels) and the bar's skin (BITMAP 133).
constexpr WORD IDR_LOADING_GIF = 153;
constexpr WORD IDB_PLAY_PROGRESS = 133;

// Timers of the player window: the loading animation; play timers take ids above
// PLAYER_TIMER_PLAY_BASE (the first one is 4).
constexpr UINT_PTR PLAYER_TIMER_LOADING = 1;
constexpr UINT PLAYER_TIMER_PLAY_BASE = 3;
constexpr UINT PLAYER_LOADING_INTERVAL_MS = 100;
constexpr UINT PLAYER_PLAY_INTERVAL_MS = 500;
// A movie that never reports ready gives up after this long and closes the player.
constexpr UINT_PTR PLAYER_TIMER_LOAD_TIMEOUT = 2;
constexpr UINT PLAYER_LOAD_TIMEOUT_MS = 30000;
// The hint overlay's own timer (on the overlay window).
constexpr UINT_PTR WATERMARK_TIMER_HINT = 2;
constexpr UINT WATERMARK_HINT_MS = 5000;

// Registers dialog template 129 (the player window with its movie control). The application
// calls it once at start-up, before the first player is created; calling it again is harmless.
// It does not register the movie control itself (platform::register_movie_control()).
void RegisterPlayerTemplates();
