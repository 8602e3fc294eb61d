#pragma once

// Extensions of the in-memory host: a manager that knows fake extensions by
// ProgID (compared without regard to case), and a fake extension whose
// configuration a test sets.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/application.h"

namespace quaro::host {

class FakeExtension final : public IExtension, public IExtensionConfig {
 public:
  explicit FakeExtension(std::string name, std::string productName = {}, std::string description = {});

  std::string Name() const override { return name_; }
  void Startup(IApplication& application) override;
  void Shutdown() override;

  std::string ProductName() const override { return productName_; }
  std::string Description() const override { return description_; }
  // Raises the error set with FailStateReads, as a real extension's state
  // read can fail.
  int State() override;
  void SetState(int state) override;
  void SetStateSilently(int state) { state_ = state; }
  void FailStateReads(bool fail) { failStateReads_ = fail; }

  int StartupCount() const { return startupCount_; }
  int ShutdownCount() const { return shutdownCount_; }
  // The state values SetState was called with, in order.
  const std::vector<int>& StatesSet() const { return statesSet_; }
  IApplication* Application() const { return application_; }

 private:
  std::string name_;
  std::string productName_;
  std::string description_;
  int state_ = 0;
  bool failStateReads_ = false;
  int startupCount_ = 0;
  int shutdownCount_ = 0;
  std::vector<int> statesSet_;
  IApplication* application_ = nullptr;
};

class MemoryExtensionManager final : public IExtensionManager {
 public:
  // A known extension; loaded ones are found at once, others only after
  // AddExtension. A second registration of a ProgID replaces the first.
  void Register(std::string progId, std::shared_ptr<IExtension> extension, bool loaded = true);

  IExtension* FindExtension(std::string_view progId) override;
  IExtension* AddExtension(std::string_view progId) override;

  // The ProgIDs AddExtension was asked for, as given.
  const std::vector<std::string>& AddRequests() const { return addRequests_; }

 private:
  struct Entry {
    std::string progId;
    std::shared_ptr<IExtension> extension;
    bool loaded;
  };
  Entry* Lookup(std::string_view progId);

  std::vector<Entry> entries_;
  std::vector<std::string> addRequests_;
};

}  // namespace quaro::host
