#include "host/gdal/memory_output.h"

#include <filesystem>
#include <fstream>

#include <cpl_string.h>
#include <cpl_vsi.h>

#include "host/gdal/gdal_workspace.h"
#include "host/gdal/overlay_support.h"
#include "host/gdal/workspace_files.h"
#include "util/error.h"

namespace quaro::host::gdal {

namespace fs = std::filesystem;

namespace {

struct DirectoryListing {
  char** names;
  explicit DirectoryListing(const std::string& folder) : names(VSIReadDir(folder.c_str())) {}
  ~DirectoryListing() { CSLDestroy(names); }
  DirectoryListing(const DirectoryListing&) = delete;
  DirectoryListing& operator=(const DirectoryListing&) = delete;
};

// Copies every file of the memory folder into the folder; the copies
// made so far go again when one fails.
void SaveFiles(const std::string& memory, const fs::path& folder) {
  DirectoryListing listing(memory);
  std::vector<fs::path> saved;
  try {
    for (char** name = listing.names; name && *name; ++name) {
      const std::string source = memory + "/" + *name;
      vsi_l_offset size = 0;
      GByte* bytes = VSIGetMemFileBuffer(source.c_str(), &size, FALSE);
      if (!bytes) continue;
      const fs::path target = folder / *name;
      saved.push_back(target);
      std::ofstream file(target, std::ios::binary | std::ios::trunc);
      file.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
      file.close();
      if (!file) throw Error(errc::kDiskFull, kErrorSource, "Could not write " + target.string());
      VSIUnlink(source.c_str());
    }
  } catch (...) {
    std::error_code ignored;
    for (const fs::path& path : saved) fs::remove(path, ignored);
    throw;
  }
}

}  // namespace

FeatureClassPtr WriteOutputThroughMemory(IWorkspace& output, const std::string& name,
                                         const std::vector<FieldDef>& fields,
                                         const std::function<void(IFeatureClass&)>& fill) {
  const fs::path folder(output.Path());
  const std::string base = DatasetBaseName(name, ".shp");
  std::error_code error;
  if (!fs::is_directory(folder, error) || ShapefileExists(folder, base)) return WriteOutput(output, name, fields, fill);
  std::unique_ptr<IWorkspace> memory = OpenMemoryWorkspace();
  // Closed before its files are read.
  WriteOutput(*memory, name, fields, fill).reset();
  SaveFiles(memory->Path(), folder);
  return output.OpenFeatureClass(name);
}

}  // namespace quaro::host::gdal
