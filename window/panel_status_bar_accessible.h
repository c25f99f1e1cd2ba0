// What screen readers see of the status bar: a status bar whose first
// children are its panels, each a read-only text named by what the panel
// shows, then the size grip.
#pragma once

namespace velkaro {

// Makes every PanelStatusBar offer that accessible; once per process.
void InstallPanelStatusBarAccessible();

}  // namespace velkaro
