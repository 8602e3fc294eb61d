/*
 * Reports a failed extension call as one Qt warning line.
 */
#include "guarded_call.h"

#include <QDebug>

namespace quaro::desktop {

void LogExtensionFailure(const char* what, const char* reason) {
  qWarning().noquote() << "quaro-desktop:" << what << "failed:" << reason;
}

}  // namespace quaro::desktop
