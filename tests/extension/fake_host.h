/*
 * Stands in for a host with a table from ProgID to extension, serving as both the application and
 * its extension manager. Lookups ignore case and give null for an unknown ProgID. Requests for
 * documents, layers, workspaces or geoprocessing throw an error that names what was asked for, so
 * code that goes beyond extensions fails at that call.
 */
#pragma once

// A host that knows extensions by ProgID and nothing else: what the
// commands ask of it.

#include <algorithm>
#include <cctype>
#include <map>
#include <string>

#include "host/application.h"
#include "util/error.h"

namespace quaro::test {

// Hands back the state last set, and reading it has no side effects.
class FakeExtension final : public host::IExtension, public host::IExtensionConfig {
 public:
  explicit FakeExtension(int state = 0) : state_(state) {}
  std::string Name() const override { return "fake"; }
  void Startup(host::IApplication&) override {}
  void Shutdown() override {}
  std::string ProductName() const override { return "fake"; }
  std::string Description() const override { return "fake"; }
  int State() override { return state_; }
  void SetState(int state) override { state_ = state; }

 private:
  int state_;
};

class FakeApplication final : public host::IApplication, public host::IExtensionManager {
 public:
  // The extension is the caller's and must outlive the application.
  void Register(const std::string& progId, host::IExtension& extension) { extensions_[Key(progId)] = &extension; }
  void Unregister(const std::string& progId) { extensions_.erase(Key(progId)); }

  host::IExtension* FindExtension(std::string_view progId) override {
    auto found = extensions_.find(Key(progId));
    return found == extensions_.end() ? nullptr : found->second;
  }
  // Adds nothing: an extension that isn't registered stays null here too.
  host::IExtension* AddExtension(std::string_view progId) override { return FindExtension(progId); }

  host::IDocument& Document() override { throw Missing("document"); }
  host::IExtensionManager& Extensions() override { return *this; }
  host::IWorkspaceFactory& ShapefileWorkspaceFactory() override { throw Missing("workspace factory"); }
  host::IGeoprocessor& Geoprocessor() override { throw Missing("geoprocessor"); }
  // Answers null where the other services throw, since a pointer can say that there is no raster
  // analysis.
  host::IRasterAnalysis* RasterAnalysis() override { return nullptr; }
  host::FeatureLayerPtr CreateFeatureLayer(host::FeatureClassPtr) override { throw Missing("feature layers"); }
  host::RasterLayerPtr CreateRasterLayer(host::RasterPtr) override { throw Missing("raster layers"); }

 private:
  // Registering, removing and finding all go through this, so QUARO_EXT.clsExtension and
  // quaro_ext.clsextension are one entry.
  static std::string Key(std::string_view progId) {
    std::string key(progId);
    // Taking unsigned char matters: tolower is undefined for negative values, which a plain char
    // can hold.
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    return key;
  }
  // Builds the error and leaves the throw to the caller, so functions that return a reference
  // visibly end in a throw and need no return value.
  static Error Missing(const char* what) {
    return Error(errc::kObjectNotSet, "fake host", std::string("the fake host has no ") + what);
  }

  std::map<std::string, host::IExtension*> extensions_;
};

}  // namespace quaro::test
