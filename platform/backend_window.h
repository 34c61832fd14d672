// The window backend: the PC shown in a desktop window through SDL2.
//
// Screen: the window shows the screen's true pixels, exactly the picture
// --screen-png writes (platform/png.h renderScreen: text cells in the
// code page 437 bitmap font and the 16-colour palette, graphics modes pixel
// for pixel), enlarged by platform/window_frame.h: the largest integer scale
// that fits the desktop, with rows repeated so that the 640 x 200, 640 x 350
// and 720 x 348 modes have the 4:3 shape of the monitor. The window takes
// the picture's size at start and whenever the mode changes, unless the
// user has resized it; the picture is then fitted into it and centred on
// black. It is redrawn when the display changes (Display::version), when
// the window is uncovered, and as the cursor blinks. The text cursor (text
// mode only, as on the PC) has the shape of Display::setCursorShape, the
// colour of its cell's foreground, and blinks about twice a second while
// the program waits.
//
// Keys: platform/window_keys.h, with the desktop's key repeat. Keys typed
// while the program is busy wait in a buffer, as on the PC.
//
// Sound: tones are square waves (platform/square_wave.h) queued on the
// audio device, and a tone takes its time: it returns when the device has
// nearly played it, so an animation paced by its tones keeps step with
// them. The beep is 800 Hz for a quarter of a second and does not wait.
// Without an audio device (none found, or SDL_AUDIODRIVER=dummy) the
// speaker is silent without an error and tones still take their time.
//
// Ending: closing the window, Ctrl-C in it, and SIGINT or SIGTERM (SDL
// turns them into a quit request) interrupt the program the way Ctrl-C
// does in the terminal: the next wait, present or tone throws Interrupted
// and the program ends with status 130 without writing anything more; the
// files it writes are replaced atomically, so none is left half written.
//
// A failure that ends the program (FatalError) goes to standard error; when
// that is not a terminal (a program started from the desktop menu) it is
// also shown in a message box, "PROGRAM error", that waits for OK.
//
// A child process (Pc::runCommand, runShell) runs with the window hidden;
// it comes back when the child ends.
//
// For tests: when the environment variable KORU_WINDOW_SNAPSHOT names a
// file, finish() writes there a PNG of the window's own pixels as last
// shown, with the cursor in the visible phase of its blink.
// KORU_WINDOW_SCALE=N fixes the scale instead of fitting it to the desktop.
//
// The backend is the plugin koru-window.so (platform/window/, loaded by
// platform/window_plugin.cpp through platform/plugin.h), built only with
// SDL2; where it is missing makeWindowBackend() throws FatalError saying so.
#pragma once

#include <memory>

#include "platform/backend.h"

namespace koru {

// Opens the window (shown at the first present()). Throws FatalError with
// the reason in one line when there is no display to open it on. Declared
// in platform/backend_factory.h as well.
std::unique_ptr<Backend> makeWindowBackend();

}  // namespace koru
