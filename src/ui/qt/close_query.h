#pragma once

// Closing many windows at once (the host's File > Exit) asks every one
// first and closes none when one says no. A window that asks before it
// closes (unsaved work) offers `Q_INVOKABLE bool QueryClose()`: it asks
// its question and says whether it may close, and once it has said yes its
// close asks nothing more. Found by name, so that the host needs none of
// the windows' classes.

class QWidget;

namespace quaro::ui {

// True when the window may close: it asks nothing, or its user agreed;
// false too when asking failed.
bool MayClose(QWidget& window);

}  // namespace quaro::ui
