#pragma once

// The windows the commands open: one instance of each, ownerless and
// modeless. Asking for an open window brings it forward as it is; a closed
// window is gone, and the next request makes a new one.

#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

namespace quaro::ext {

enum class WindowKind { Analysis, LayerReports, Coefficients, Help, About };
inline constexpr int kWindowKindCount = 5;

class WindowRegistry {
 public:
  using Make = std::function<std::unique_ptr<QWidget>()>;
  using Reuse = std::function<void(QWidget&)>;

  WindowRegistry() = default;
  ~WindowRegistry();
  WindowRegistry(const WindowRegistry&) = delete;
  WindowRegistry& operator=(const WindowRegistry&) = delete;

  // Shows the window of that kind: the open one (after reuse, if given)
  // raised and activated, or a new one from make. Returns it, or nullptr
  // when make gave none.
  QWidget* Show(WindowKind kind, const Make& make, const Reuse& reuse = {});

  // The open window of that kind, or nullptr.
  QWidget* Window(WindowKind kind) const;

  // Closes every open window as its own close would (one may ask first and
  // stay); true when none is left open.
  bool CloseAll();

 private:
  std::array<QPointer<QWidget>, kWindowKindCount> windows_;
};

}  // namespace quaro::ext
