#include <gtest/gtest.h>

#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScrollBar>

#include "editor_test_support.h"
#include "support/fixtures.h"

namespace quaro::coefficients::forms::test {
namespace {

// Renders the editor with a cell being edited; the picture is kept in the
// build folder for people to look at.
TEST_F(EditorTest, EditBoxCoversItsCellInTheRenderedWindow) {
  ASSERT_TRUE(Open());
  SetList().setCurrentIndex(1);
  MakeCurrent(3, 2);
  QRect cell = editor_->Grid().CellRect(3, 2).translated(Grid().pos());
  QImage before = editor_->grab().toImage();
  EXPECT_EQ(before.pixelColor(cell.center() * before.devicePixelRatio()), QColor(255, 255, 192))
      << "the current cell shows pale yellow";
  Type("Thr");
  ASSERT_TRUE(Editing());
  QImage image = editor_->grab().toImage();
  ASSERT_FALSE(image.isNull());
  image.save(QStringLiteral(QUARO_BINARY_DIR "/editor.png"));

  EXPECT_EQ(EditBox().geometry(), cell);
  // The edit box, not the pale-yellow cell under it, is what shows.
  EXPECT_EQ(EditBox().text(), "Thr");
  EXPECT_EQ(Cell(3, 2), "Thr");
  QPoint inside = cell.center() + QPoint(cell.width() / 3, 0);
  EXPECT_NE(image.pixelColor(inside * image.devicePixelRatio()), QColor(255, 255, 192))
      << "the yellow cell shows through";
}

// The picture of the README: 24 rows pasted from a spreadsheet into a
// taller window, one coefficient mistyped afterwards and marked in place.
TEST_F(EditorTest, PastedRowsAndAMarkedCellInTheRenderedWindow) {
  ASSERT_TRUE(Open());
  editor_->resize(editor_->width() + 120, editor_->height() + 160);
  MakeCurrent(1, 1);
  QGuiApplication::clipboard()->setText(QString::fromStdString(
      quaro::test::ReadFile(std::filesystem::path(QUARO_SOURCE_DIR) / "tests/coefficients/forms/spreadsheet_24_rows.txt")));
  Press(Qt::Key_V, Qt::ControlModifier);
  ASSERT_EQ(editor_->Grid().Rows(), 25) << prompts_.Describe();
  MakeCurrent(5, 4);
  Type("7O");  // a letter O for a zero
  Press(Qt::Key_Return);
  QApplication::processEvents();
  ASSERT_TRUE(Grid().verticalScrollBar()->isVisible()) << "more rows than the window shows";

  QImage image = editor_->grab().toImage();
  ASSERT_FALSE(image.isNull());
  const std::filesystem::path folder = std::filesystem::path(QUARO_BINARY_DIR) / "screenshots";
  std::filesystem::create_directories(folder);
  EXPECT_TRUE(image.save(QString::fromStdString((folder / "editor_paste.png").string())));

  auto colourAt = [&](int row, int col) {
    QRect cell = editor_->Grid().CellRect(row, col).translated(Grid().pos());
    return image.pixelColor(QPoint(cell.left() + 2, cell.top() + 2) * image.devicePixelRatio());
  };
  EXPECT_EQ(colourAt(5, 4), QColor(255, 200, 200)) << "the mistyped cell is marked";
  EXPECT_EQ(colourAt(5, 5), QColor(255, 255, 192)) << "Enter moved on to the next cell";
  EXPECT_EQ(colourAt(6, 4), Grid().palette().color(QPalette::Base));
  QRect coefficients = editor_->findChild<QLabel*>("Label1_2")->geometry();
  EXPECT_EQ(coefficients.right(), editor_->Grid().CellRect(1, 5).translated(Grid().pos()).right() + 1)
      << "the caption stays over its columns beside the scroll bar";
  EXPECT_TRUE(prompts_.Shown().empty()) << prompts_.Describe();
}

}  // namespace
}  // namespace quaro::coefficients::forms::test
