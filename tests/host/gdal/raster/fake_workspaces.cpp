/*
 * Gives the raster tests a workspace per opened folder that notes each feature class asked for in
 * the factory that made it, so the note outlives the workspace. Creating, deleting and opening
 * tables throw, which makes an unexpected call fail loudly.
 */
#include "fake_workspaces.h"

#include <stdexcept>

namespace quaro::test {
namespace {

class RecordingWorkspace : public host::IWorkspace {
 public:
  RecordingWorkspace(RecordingWorkspaces& owner, std::string folder) : owner_(owner), folder_(std::move(folder)) {}
  std::string Path() const override { return folder_; }
  host::FeatureClassPtr CreateFeatureClass(const std::string&, const std::vector<host::FieldDef>&,
                                           const std::string&) override {
    throw std::logic_error("not used");
  }
  host::TablePtr CreateTable(const std::string&, const std::vector<host::FieldDef>&) override {
    throw std::logic_error("not used");
  }
  std::vector<host::DatasetName> Datasets() const override { return {}; }
  host::FeatureClassPtr OpenFeatureClass(const std::string& name) override {
    // One pair of fields serves all workspaces of the factory, so a later open overwrites what an
    // earlier one left.
    owner_.openedFolder = folder_;
    owner_.openedName = name;
    return host::MakeFeatureClass(name, host::GeometryType::Polygon, {{"GRIDCODE", host::FieldType::Integer}});
  }
  host::TablePtr OpenTable(const std::string&) override { throw std::logic_error("not used"); }
  void DeleteDataset(const host::DatasetName&) override { throw std::logic_error("not used"); }

 private:
  // Held by reference: the factory must outlive its workspaces.
  RecordingWorkspaces& owner_;
  std::string folder_;
};

}  // namespace

std::unique_ptr<host::IWorkspace> RecordingWorkspaces::OpenFromFile(const std::string& folder) {
  return std::make_unique<RecordingWorkspace>(*this, folder);
}

}  // namespace quaro::test
