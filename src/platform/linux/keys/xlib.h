// The X and GDK-on-X headers this folder uses, included in one place: Xlib
// defines `Status` as a macro, which would break orvane::Status everywhere
// after it.
#pragma once

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>

#undef Status
