// Everything the start-up code needs from the tray part: panel state, the
// diagnostic log, the tray icon, panel toggling and placement, and the
// system-wide pointer monitor.
#pragma once

#include "tray/debug_log.h"
#include "tray/panel.h"
#include "tray/panel_state.h"
#include "tray/placement.h"
#include "tray/pointer_monitor.h"
#include "tray/tray_setup.h"
