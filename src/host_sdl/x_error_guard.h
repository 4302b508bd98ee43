// SPDX-License-Identifier: GPL-2.0-or-later
// The X server's errors at the program's end. When the game ends on a key
// or the close button, SDL has just woken its event wait by sending an
// event to the game's window over its second connection; the window is
// destroyed on the first. A busy server may take the destruction first and
// then refuse the event, and Xlib's default handler would end the process
// with status 1 when SDL closes that connection. That one error, for the
// game's own window once its end is under way, is let pass; every other
// error goes to the handler that was there before.
//
// Also what the X server says of the keys held down. Only on the X11 build (ZIRK_HOST_X11); elsewhere these
// do nothing.
#pragma once

#include <SDL.h>

#include <vector>

// Before SDL's video starts: SDL keeps the handler it finds, calls it for
// the errors it does not handle itself and puts it back before it closes
// its connections, so a handler set later would be lost at the end.
void InstallXErrorGuard();

// The end is under way: window's X window (if it is on X) is about to go.
void XErrorGuardEnding(SDL_Window* window);

// The X server tells a window that gains the focus which keys are down at
// that moment (KeymapNotify, right behind the FocusIn): exact, where asking
// the server later would also count a key pressed since. SDL hands that
// event on only when its window-system events are switched on.
void WatchKeysAtFocus();
// True for the event that tells the keys down at focus, with down set to
// their SDL key codes; false for any other event.
bool KeysDownAtFocus(const SDL_Event& event, std::vector<SDL_Keycode>& down);
