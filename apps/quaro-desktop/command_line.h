#pragma once

// The desktop's command line.

#include <QString>
#include <QStringList>

namespace quaro::desktop {

struct CommandLine {
  QStringList files;        // added as layers
  QStringList commands;     // --command CAPTION: chosen once the window shows
  QString screenshot;       // PNG to write once the window has painted
  QString registerLibrary;  // --register LIBRARY
  QString unregisterLibrary;
  bool dumpMenus = false;   // print the command bars and exit
  bool help = false;
  bool version = false;     // print "quaro-desktop VERSION" and exit
  QString error;            // non-empty: the arguments were refused
};

CommandLine ParseCommandLine(const QStringList& arguments);
QString HelpText();
QString VersionText();

}  // namespace quaro::desktop
