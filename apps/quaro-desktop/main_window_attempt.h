#pragma once

// MainWindow::Attempt, for the files that hold the window's handlers.

#include <QString>

#include <exception>

#include "main_window.h"

namespace quaro::desktop {

template <class Body>
bool MainWindow::Attempt(const QString& what, Body&& body) {
  try {
    body();
    return true;
  } catch (const std::exception& error) {
    Tell(what, QString::fromUtf8(error.what()));
  } catch (...) {
    Tell(what, "Unknown error");
  }
  return false;
}

}  // namespace quaro::desktop
