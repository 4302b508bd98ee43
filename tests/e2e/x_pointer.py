# SPDX-License-Identifier: GPL-2.0-or-later
"""The mouse pointer as the X server shows it, through XFixes.

    python3 x_pointer.py DISPLAY X Y

moves the pointer to (X, Y) on the screen (XTEST), waits for the server to
have done so, and prints the image of the cursor it then shows as
"WIDTH HEIGHT OPAQUE": OPAQUE is how many of its pixels have any alpha, 0 for
a hidden pointer (SDL hides it with a blank cursor, not by leaving it out).
Run as a process of its own, so that an X error (Xlib ends the process on
one) fails only this look. Python 3 standard library and libXfixes only.
"""
import ctypes
import ctypes.util
import sys


class CursorImage(ctypes.Structure):
    # XFixesCursorImage: the pixels are unsigned longs holding 32-bit ARGB.
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("cursor_serial", ctypes.c_ulong), ("pixels", ctypes.POINTER(ctypes.c_ulong)),
                ("atom", ctypes.c_ulong), ("name", ctypes.c_char_p)]


def load(name, soname):
    return ctypes.cdll.LoadLibrary(ctypes.util.find_library(name) or soname)


def pointer_image(display_name, x, y):
    x11 = load("X11", "libX11.so.6")
    xtst = load("Xtst", "libXtst.so.6")
    xfixes = load("Xfixes", "libXfixes.so.3")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XFree.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                          ctypes.c_ulong]
    xfixes.XFixesQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                            ctypes.POINTER(ctypes.c_int)]
    xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(CursorImage)
    xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]

    display = x11.XOpenDisplay(display_name.encode())
    if not display:
        sys.exit(f"cannot open display {display_name}")
    try:
        event_base, error_base = ctypes.c_int(), ctypes.c_int()
        if not xfixes.XFixesQueryExtension(display, ctypes.byref(event_base), ctypes.byref(error_base)):
            sys.exit("the X server has no XFixes")
        xtst.XTestFakeMotionEvent(display, -1, x, y, 0)
        x11.XSync(display, 0)
        image = xfixes.XFixesGetCursorImage(display)
        if not image:
            sys.exit("XFixesGetCursorImage gave nothing")
        try:
            width, height = image.contents.width, image.contents.height
            opaque = sum(1 for i in range(width * height) if image.contents.pixels[i] & 0xFF000000)
        finally:
            x11.XFree(image)
        return width, height, opaque
    finally:
        x11.XCloseDisplay(display)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit("usage: x_pointer.py DISPLAY X Y")
    print(*pointer_image(sys.argv[1], int(sys.argv[2]), int(sys.argv[3])))
