#include <QClipboard>
#include <QWindow>

#include <filesystem>

#include "QtTextView.h"
#include "WindowFixture.h"

using namespace orvane;

namespace {

// Whether the window counts its document as changed after the user's steps:
// X types a letter, P pastes, S saves, Z undoes, Y redoes, D has another
// program delete the file while the user is in another window.
TEST_F(TWindowTest, UndoAndRedoBackToTheSavedTextLeaveTheDocumentUnchanged) {
  const struct {
    const char* Steps;
    bool Changed;
  } Cases[] = {
      {"", false},     {"X", true},      {"XZ", false},     {"XZY", true},   {"PZ", false},   {"XSZ", true},
      {"XSZY", false}, {"XSZZY", false}, {"XSZYZ", true},   {"XSZX", true},  {"XSZXZ", true}, {"XZX", true},
      {"D", true},     {"DXZ", true},    {"XZD", true},     {"XDZ", true},   {"XSDZY", true}, {"DS", false},
      {"DSXZ", false}, {"XSXSZ", true},  {"XSXSZY", false}, {"XSXZZ", true},
  };
  const std::string Original = "text\n";
  const auto Doc = MakeFile("doc.txt", Original);
  SetCommandLine({(Folder / "quillmere").string(), Doc});
  ShowWindow();
  auto* View = WidgetOf<TQtTextView>(Form->Memo1);
  QApplication::clipboard()->setText(QStringLiteral("pasted"));
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Steps);
    MakeFile("doc.txt", Original);
    // Open afresh: a reload would come first when the file was changed.
    Form->Orvane->FileChanged = false;
    Form->Orvane->OpenFileName(Doc);
    ASSERT_EQ(Form->Memo1->Text(), Original);
    ASSERT_FALSE(Form->Orvane->FileChanged);
    for (const char* Step = C.Steps; *Step; ++Step) {
      switch (*Step) {
        case 'X': QTest::keyClick(View, Qt::Key_X); break;
        case 'P': QTest::keyClick(View, Qt::Key_V, Qt::ControlModifier); break;
        case 'S': QTest::keyClick(View, Qt::Key_S, Qt::ControlModifier); break;
        case 'Z': QTest::keyClick(View, Qt::Key_Z, Qt::ControlModifier); break;
        case 'Y': QTest::keyClick(View, Qt::Key_Y, Qt::ControlModifier); break;
        case 'D':
          std::filesystem::remove(Doc);
          TurnAwayAndBack(Window());
          View->setFocus();
          break;
      }
    }
    EXPECT_EQ(Form->Orvane->FileChanged, C.Changed);
    EXPECT_EQ(Form->Memo1->Modified(), C.Changed);
  }
}

}  // namespace
