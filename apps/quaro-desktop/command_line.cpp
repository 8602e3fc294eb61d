/*
 * Reads the program's arguments into a CommandLine in one pass from left to right, and supplies
 * the help and version texts. An option sets a flag or takes the argument after it as its value,
 * and the rest are collected as files. The first error inside the pass ends it, with the fields
 * read so far left filled, so check the error before using them.
 */
#include "command_line.h"

namespace quaro::desktop {

namespace {

// Takes the value of an option that needs one; false when it is missing.
bool TakeValue(const QStringList& arguments, int& i, QString& value, CommandLine& result) {
  // In "--screenshot --help" the value counts as missing, rather than "--help" being taken as a
  // file name. A value with a single dash is accepted.
  if (i + 1 >= arguments.size() || arguments[i + 1].startsWith("--")) {
    result.error = QString("The option %1 needs a value.").arg(arguments[i]);
    return false;
  }
  // Moves the caller's index onto the value, so its loop goes on behind it: for "--command Buffer
  // a.shp", i goes from 1 to 2 and the next argument read is 3.
  value = arguments[++i];
  return true;
}

}  // namespace

CommandLine ParseCommandLine(const QStringList& arguments) {
  CommandLine result;
  // arguments[0] is the program.
  for (int i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (argument == "--help" || argument == "-h") {
      result.help = true;
    } else if (argument == "--version") {
      result.version = true;
    } else if (argument == "--screenshot") {
      if (!TakeValue(arguments, i, result.screenshot, result)) return result;
    } else if (argument == "--command") {
      QString caption;
      if (!TakeValue(arguments, i, caption, result)) return result;
      // Captions add up in the order given, while a repeated --screenshot keeps its last value.
      result.commands << caption;
    } else if (argument == "--register") {
      if (!TakeValue(arguments, i, result.registerLibrary, result)) return result;
    } else if (argument == "--unregister") {
      if (!TakeValue(arguments, i, result.unregisterLibrary, result)) return result;
    } else if (argument == "--dump-menus") {
      result.dumpMenus = true;
    } else if (argument.startsWith("-") && argument.size() > 1) {
      result.error = QString("Unknown option %1 (see --help).").arg(argument);
      return result;
    } else {
      // A lone "-" also lands here, since the test for unknown options asks for more than one
      // character.
      result.files << argument;
    }
  }
  // Checked after the loop, because the two options may come in either order.
  if (!result.registerLibrary.isEmpty() && !result.unregisterLibrary.isEmpty()) {
    result.error = "Give either --register or --unregister, not both.";
  }
  return result;
}

// Written by hand beside the parser, so a new option has to be added in both places.
QString HelpText() {
  return QStringLiteral(
      "Usage: quaro-desktop [OPTIONS] [FILE...]\n"
      "\n"
      "The desktop host: a map with a table of contents, and the command bars of\n"
      "the registered extensions.\n"
      "\n"
      "  FILE...               vector or raster files to add as layers (FILE:LAYER\n"
      "                        picks a layer of a GeoPackage), or .lyr layer files\n"
      "                        (their data with their classes). Each file goes on top\n"
      "                        of the ones before, rasters first: the last vector\n"
      "                        file ends on top and no polygon lies under a raster.\n"
      "  --command CAPTION     choose the extensions' menu command of that caption\n"
      "                        once the window shows (may be given more than once)\n"
      "  --screenshot PNG      write the window to PNG once it has painted, and exit\n"
      "                        as File > Exit does, closing every other window\n"
      "  --dump-menus          print the extensions' menus and toolbars, and exit\n"
      "  --register LIBRARY    register a component library, and exit\n"
      "  --unregister LIBRARY  unregister a component library, and exit\n"
      "  --version             print the program's version, and exit\n"
      "  --help                show this text\n"
      "\n"
      "The component registry is $QUARO_REGISTRY, or components.json in the user's\n"
      "configuration folder. When it is empty, the extension library installed\n"
      "beside the program (../lib/quaro/libquaro_ext.so) is registered first.\n");
}

// QUARO_VERSION has to be a string literal, as the compiler joins it to the text before it.
QString VersionText() { return QStringLiteral("quaro-desktop " QUARO_VERSION); }

}  // namespace quaro::desktop
