/*
 * Checks the help page kept in the repository, both as HTML source and as the help window renders
 * it. The source is searched with regular expressions for anchors, links and pictures, and what
 * they find is compared with the page itself or with the document loaded in the browser. Both
 * routes start from the same data folder.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVariant>
#include <set>

#include "support/fixtures.h"
#include "viewers/frm_help_browser2.h"
#include "ui/scripted_prompts.h"

namespace quaro::viewers {
namespace {

// The repository's data folder is laid out as an installation folder.
std::filesystem::path DataFolder() { return test::SourceDir() / "data"; }

// Takes the path from the window's own HelpPagePath, so the source searched here is the page the
// viewer looks for.
QString PageSource() {
  return QString::fromStdString(test::ReadFile(frmHelpBrowser2::HelpPagePath(DataFolder())));
}

TEST(HelpPage, EveryLinkOfTheContentsLeadsToASection) {
  QString page = PageSource();
  std::set<QString> anchors;
  // The raw strings need the "re" delimiter because the pattern contains )" itself, which would
  // end a plain raw string early.
  for (const auto& match : QRegularExpression(R"re(<a name="([^"]+)")re").globalMatch(page))
    anchors.insert(match.captured(1));
  int links = 0;
  for (const auto& match : QRegularExpression(R"re(<a href="#([^"]+)")re").globalMatch(page)) {
    ++links;
    EXPECT_EQ(anchors.count(match.captured(1)), 1u) << match.captured(1).toStdString();
  }
  // Without a lower bound the test would pass on a page where the pattern matches nothing.
  EXPECT_GE(links, 10);
}

TEST(HelpPage, ShowsInTheBrowserWithItsPictures) {
  ui::ScriptedPrompts prompts;
  frmHelpBrowser2 browser(DataFolder(), prompts);
  EXPECT_EQ(prompts.Count(ui::PromptKind::Message), 0) << prompts.Describe();
  QString text = browser.Browser()->toPlainText();
  for (const char* term : {"TotISAcr", "pctIS", "Complete", "10% - 25%", "Value,ClassName,High,Medium,Low",
                           "quaro run", "quaro coefficients", "#1"})
    EXPECT_TRUE(text.contains(term)) << term;

  int pictures = 0;
  for (const auto& match : QRegularExpression(R"re(<img src="([^"]+)")re").globalMatch(PageSource())) {
    ++pictures;
    // The address is passed as written in the page, so a relative one has to be resolved by the
    // document. A picture that can't be found or decoded yields a null image.
    QVariant image = browser.Browser()->document()->resource(QTextDocument::ImageResource, QUrl(match.captured(1)));
    EXPECT_FALSE(image.value<QImage>().isNull()) << match.captured(1).toStdString();
  }
  EXPECT_GE(pictures, 1);
}

}  // namespace
}  // namespace quaro::viewers
