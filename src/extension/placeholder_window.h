#pragma once

// Stands in for a window that is not part of this build yet: it carries the
// real window's name and title and says plainly that it is a placeholder.

#include <QWidget>
#include <string>

class QLabel;
class QPushButton;

namespace quaro::ext {

class PlaceholderWindow : public QWidget {
  Q_OBJECT

 public:
  PlaceholderWindow(const std::string& formName, const std::string& title, QWidget* parent = nullptr);

  void SetTitle(const std::string& title);
  void SetNote(const std::string& note);
  QString Note() const;

 private:
  QLabel* lblPlaceholder_;
  QLabel* lblNote_;
  QPushButton* cmdClose_;
};

}  // namespace quaro::ext
