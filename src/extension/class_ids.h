#pragma once

// Names by which the host knows the library and its classes.

namespace quaro::ext {

inline constexpr const char* kLibraryName = "quaro_ext";
inline constexpr const char* kLibraryId = "3423e658-4aa2-4779-b4cc-6d664ebafbc0";
inline constexpr const char* kLibraryVersion = "7.0";
inline constexpr int kLibraryLocale = 0x409;

// As the library itself hands them to the host; compared without regard
// to case.
inline constexpr const char* kExtensionProgId = "QUARO_EXT.clsExtension";
inline constexpr const char* kCommandsProgId = "QUARO_EXT.clsCommands";
inline constexpr const char* kMenuProgId = "QUARO_EXT.clsMenuDef";

}  // namespace quaro::ext
