#pragma once

// Workspaces: a folder opened as a shapefile workspace (shapefiles and
// dBASE tables) or as a raster workspace (raster datasets).

#include <memory>
#include <string>
#include <vector>

#include "host/raster.h"
#include "host/table.h"

namespace quaro::host {

enum class DatasetType { FeatureClass, Table, Raster };

struct DatasetName {
  std::string name;
  DatasetType type = DatasetType::FeatureClass;
};

class IWorkspace {
 public:
  virtual ~IWorkspace() = default;
  virtual std::string Path() const = 0;

  // Fields are given in their positions: the object id first, then for a
  // feature class the geometry field named shapeFieldName, then attributes.
  // Raises an error when a dataset of that name exists.
  virtual FeatureClassPtr CreateFeatureClass(const std::string& name, const std::vector<FieldDef>& fields,
                                             const std::string& shapeFieldName) = 0;
  virtual TablePtr CreateTable(const std::string& name, const std::vector<FieldDef>& fields) = 0;

  virtual std::vector<DatasetName> Datasets() const = 0;
  virtual FeatureClassPtr OpenFeatureClass(const std::string& name) = 0;
  virtual TablePtr OpenTable(const std::string& name) = 0;
  virtual void DeleteDataset(const DatasetName& dataset) = 0;
};

// A GeoPackage opened to take a run's output. Everything written through
// it, a layer replaced included, takes effect together at Commit; dropped
// without it, the file is as it was.
class IOutputContainer : public IWorkspace {
 public:
  // Path() is the GeoPackage's file. CreateFeatureClass (one layer) and
  // CreateTable (a table without geometry) replace a layer or table of that
  // name. Raises an error when the changes can't be committed; after
  // Commit, OpenFeatureClass and OpenTable read the committed ones.
  virtual void Commit() = 0;
};

class IRasterWorkspace {
 public:
  virtual ~IRasterWorkspace() = default;
  virtual std::string Path() const = 0;
  virtual RasterPtr OpenRasterDataset(const std::string& name) = 0;
  virtual void DeleteRasterDataset(const std::string& name) = 0;
};

class IWorkspaceFactory {
 public:
  virtual ~IWorkspaceFactory() = default;
  // Raises an error when the folder does not exist.
  virtual std::unique_ptr<IWorkspace> OpenFromFile(const std::string& folder) = 0;
  virtual std::unique_ptr<IRasterWorkspace> OpenRasterWorkspace(const std::string& folder) = 0;
  // The GeoPackage at path (made when missing) for writing a result;
  // nullptr from a host that doesn't write GeoPackages. Raises an error
  // when the file can't be opened for writing.
  virtual std::unique_ptr<IOutputContainer> OpenOutputContainer(const std::string& path) {
    (void)path;
    return nullptr;
  }
};

}  // namespace quaro::host
