/*
 * Checks the recent-files entries of the File menu against real widgets. Each test writes a stored
 * list of names, shows the window and reads the menu's actions, where the recent entries start at
 * index 7. One test compares the shortened text on screen with the full name in the tool tip and
 * the item's caption; the other rewrites the list while the menu is open and expects the change
 * only after it closes.
 */
#include <QFontMetrics>
#include <QMenu>
#include <QTest>

#include "WindowFixture.h"

namespace {

QString Doubled(QString S) { return S.replace(u'&', QStringLiteral("&&")); }

// What the menu draws: "&&" is one "&", a lone "&" marks the accelerator.
QString Drawn(const QString& Caption) {
  QString Out;
  for (qsizetype i = 0; i < Caption.size(); ++i) {
    if (Caption[i] != u'&')
      Out += Caption[i];
    else if (i + 1 < Caption.size() && Caption[++i] == u'&')
      Out += u'&';
  }
  return Out;
}

// A long name is shortened in the middle of its folders on screen; the
// accelerator, the file's own name and the menu item's caption stay whole.
TEST_F(TWindowTest, ALongRecentNameIsShortenedInItsFoldersAndWholeInItsToolTip) {
  const struct {
    const char* Name;
    std::string Folders;  // under the test's folder
    std::string File;
  } Cases[] = {
      {"FoldersWithAmpersands", "R&D-" + std::string(70, 'x') + "/plans & notes " + std::string(80, 'y') + "/" +
                                    std::string(60, 'z'),
       "minutes & more.txt"},
      {"EveryCutAmongAmpersands", std::string(240, '&'), "a.txt"},
  };
  std::vector<std::string> Names;
  for (const auto& C : Cases) {
    std::filesystem::create_directories(Folder / C.Folders);
    Names.push_back(MakeFile(C.Folders + "/" + C.File, "long"));
    ASSERT_GT(Names.back().size(), 250u);
  }
  const std::string Short = MakeFile("short.txt", "short");
  Names.push_back(Short);
  WriteRecentList(Names);
  ShowWindow();
  const QFontMetrics Metrics(FileMenuWidget()->font());
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(Cases[i].Name);
    const std::string& Long = Names[static_cast<size_t>(i)];
    const QString Accelerator = QStringLiteral("&") + QString::number(i + 1) + u' ';
    QAction* Entry = FileMenuWidget()->actions().at(7 + i);
    // The shortcut follows a tab in the action's text, so "&1 name\tAlt+1" is checked as "&1
    // name".
    const QString Caption = Entry->text().section(u'\t', 0, 0);
    EXPECT_TRUE(Caption.startsWith(Accelerator + Doubled(QString::fromStdString(Long.substr(0, 5)))))
        << Caption.toStdString();
    EXPECT_TRUE(Caption.endsWith(u'/' + Doubled(QString::fromStdString(Cases[i].File)))) << Caption.toStdString();
    EXPECT_TRUE(Caption.contains(QChar(0x2026)));
    // Past the accelerator every "&" is one of a doubled pair.
    EXPECT_FALSE(Caption.mid(3).replace(QStringLiteral("&&"), QString()).contains(u'&')) << Caption.toStdString();
    EXPECT_LE(Metrics.horizontalAdvance(Drawn(Caption)), 60 * Metrics.averageCharWidth());
    // The lower bound catches a name cut far more than the 60-character limit requires.
    EXPECT_GT(Metrics.horizontalAdvance(Drawn(Caption)), 50 * Metrics.averageCharWidth());
    EXPECT_EQ(Entry->toolTip().toStdString(), Long);
    EXPECT_EQ(Form->FileMenu->Items(7 + i)->Caption(),
              (Accelerator + Doubled(QString::fromStdString(Long))).toStdString());
  }
  EXPECT_TRUE(FileMenuWidget()->toolTipsVisible());
  // The third entry, at 7 + 2, is the short name, which must appear uncut.
  EXPECT_EQ(FileMenuWidget()->actions().at(9)->text().toStdString(), "&3 " + Short + "\tAlt+3");
  FileMenuWidget()->actions().at(7)->trigger();
  EXPECT_EQ(Window()->windowTitle(), "TOrvane - minutes & more");
}

// Another window stores its list: this one shows it, once its own menu is
// closed.
TEST_F(TWindowTest, ANewListInTheFileShowsOnceTheMenuIsClosed) {
  const auto A = MakeFile("a.txt", "alpha");
  const auto B = MakeFile("b.txt", "beta");
  WriteRecentList({A});
  ShowWindow();
  const auto Entries = [&] {
    QStringList Texts = VisibleFileMenuTexts();
    // Dropping the seven actions before the recent ones leaves text such as "&1 a|&2 b", with each
    // entry's shortcut after its tab.
    return Texts.mid(7).join(u'|').toStdString();
  };
  ASSERT_EQ(Entries(), "&1 " + A + "\tAlt+1");
  FileMenuWidget()->popup(QPoint(0, 0));
  // The popup must be up before the list is rewritten, or the new entries could rightly appear at
  // once.
  ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
  WriteRecentList({B, A});
  // Nothing signals that an update was held back, so the test gives one time to show before
  // checking that the old entry still stands alone.
  QTest::qWait(800);
  EXPECT_EQ(Entries(), "&1 " + A + "\tAlt+1");
  FileMenuWidget()->close();
  EXPECT_TRUE(QTest::qWaitFor([&] { return Entries() == "&1 " + B + "\tAlt+1|&2 " + A + "\tAlt+2"; }))
      << Entries();
}

}  // namespace
