#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

#include "editor_test_support.h"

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

}  // namespace
}  // namespace quaro::coefficients::forms::test
