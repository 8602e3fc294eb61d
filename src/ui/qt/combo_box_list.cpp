/*
 * Fills and reads a QComboBox through the list interface. Clear and AddItem block the box's
 * signals and SetSelectedIndex doesn't, so only a deliberate selection reaches connected slots.
 * Each access goes through Combo(), which raises an error once the widget is gone.
 */
#include "ui/qt/combo_box_list.h"

#include <QSignalBlocker>

#include "util/error.h"

namespace quaro::ui {

QComboBox& ComboBoxList::Combo() const {
  if (!combo_) throw Error(errc::kObjectNotSet, kErrorSource, "The drop-down list is gone.");
  return *combo_;
}

// QComboBox itself answers a bad index with an empty text or an invalid value, so the error has to
// be raised here.
void ComboBoxList::CheckIndex(std::int32_t index) const {
  if (index < 0 || index >= Count()) throw Error(errc::kSubscriptOutOfRange, kErrorSource, "Subscript out of range");
}

void ComboBoxList::Clear() {
  QSignalBlocker blocker(Combo());
  Combo().clear();
}

void ComboBoxList::AddItem(const std::string& text, std::int32_t data) {
  QComboBox& combo = Combo();
  QSignalBlocker blocker(combo);
  int selected = combo.currentIndex();
  combo.addItem(QString::fromStdString(text), QVariant(static_cast<int>(data)));
  // Qt selects the first item added to an empty box that isn't editable, moving the index from -1
  // to 0; this puts it back while signals are still blocked.
  if (combo.currentIndex() != selected) combo.setCurrentIndex(selected);
}

std::int32_t ComboBoxList::Count() const { return Combo().count(); }

std::string ComboBoxList::ItemText(std::int32_t index) const {
  CheckIndex(index);
  return Combo().itemText(index).toStdString();
}

std::int32_t ComboBoxList::ItemData(std::int32_t index) const {
  CheckIndex(index);
  return Combo().itemData(index).toInt();
}

std::int32_t ComboBoxList::SelectedIndex() const { return Combo().currentIndex(); }

void ComboBoxList::SetSelectedIndex(std::int32_t index) {
  if (index < -1 || index >= Count()) throw Error(errc::kInvalidProcedureCall, kErrorSource, "Invalid property value");
  // Qt signals a change only when the index differs from the current one; -1 clears the selection.
  Combo().setCurrentIndex(index);
}

}  // namespace quaro::ui
