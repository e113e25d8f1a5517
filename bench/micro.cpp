// Micro-benchmarks of the recent list, its menu and the INI file, on the
// scripted backend: the component's own work, with no toolkit under it.
// Each list case runs on a full list of 35 existing files. Then the recovery
// journal's work for one key typed.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Forms.h"
#include "IniFiles.h"
#include "Menus.h"
#include "Orvane.h"
#include "RecoveryJournal.h"
#include "ScriptedBackend.h"
#include "SysUtils.h"

using namespace orvane;

namespace {

const int ListSize = 35;

std::string MakeTempFolder(const std::string& Parent) {
  std::string Template = Parent + "/quillmere-micro-XXXXXX";
  if (!mkdtemp(Template.data())) throw std::runtime_error("cannot create a folder in " + Parent);
  return Template;
}

// A typical Options.ini: the list, and a few sections of other programs'
// settings that the file keeps.
std::string TypicalIni(const std::vector<std::string>& Files) {
  std::string Text = "; Quillmere settings\r\n[Window]\r\nLeft=207\r\nTop=148\r\nWidth=534\r\nHeight=375\r\n\r\n";
  Text += "[RecentFiles]\r\n";
  for (size_t i = 0; i < Files.size(); ++i) Text += "File" + std::to_string(i) + "=" + Files[i] + "\r\n";
  Text += "\r\n[Editor]\r\nFont=DejaVu Sans Mono\r\nTabWidth=8\r\nWrap=0\r\n";
  return Text;
}

// A window owning a TOrvane with a File menu like the program's, on the
// scripted backend, in a fresh temporary folder holding 35 documents and
// an Options.ini listing them all.
class TRecentWindow {
 public:
  TRecentWindow() : FFolder(MakeTempFolder(std::filesystem::temp_directory_path().string())) {
    auto Scripted = std::make_unique<TScriptedBackend>();
    SetBackend(std::move(Scripted));
    FApp = std::make_unique<TApplication>();
    SetCommandLine({FFolder + "/quillmere"});
    for (int i = 0; i < ListSize; ++i) {
      Files.push_back(FFolder + "/projects/letters/document-" + std::to_string(i) + ".txt");
      std::filesystem::create_directories(std::filesystem::path(Files.back()).parent_path());
      std::ofstream(Files.back()) << "text\n";
    }
    std::ofstream(FFolder + "/Options.ini", std::ios::binary) << TypicalIni(Files);
    Form = new TForm(FApp.get());
    auto* Menu = new TMainMenu(Form);
    FileMenu = new TMenuItem(Form);
    FileMenu->SetCaption("&File");
    Menu->Items()->Add(FileMenu);
    for (const char* Caption : {"&New", "&Open...", "&Save", "Save &As...", "-", "E&xit"}) AddItem(Caption);
    Orvane = new TOrvane(Form);
    Orvane->SetFileMenu(FileMenu);
    Orvane->SetMaxList(ListSize);
    Orvane->IniPath = FFolder + "/";
    Orvane->OnOpen = [](const std::string&) { return true; };
    Orvane->LoadRecentFiles();
    if (Orvane->RecentFiles().Count() != ListSize) throw std::runtime_error("the list did not load");
  }

  ~TRecentWindow() {
    FApp.reset();
    SetBackend(nullptr);
    std::filesystem::remove_all(FFolder);
  }

  TMenuItem* LastEntry() const { return FileMenu->Items(FileMenu->Count() - 1); }

  std::vector<std::string> Files;
  TForm* Form = nullptr;
  TMenuItem* FileMenu = nullptr;
  TOrvane* Orvane = nullptr;

 private:
  void AddItem(const char* Caption) {
    auto* Item = new TMenuItem(Form);
    Item->SetCaption(Caption);
    FileMenu->Add(Item);
  }

  std::string FFolder;
  std::unique_ptr<TApplication> FApp;
};

// What the window's show does for the list: read the INI file, drop the
// files that are gone, build the menu.
void LoadRecentFiles35(benchmark::State& State) {
  TRecentWindow Window;
  for (auto _ : State) Window.Orvane->LoadRecentFiles();
}
BENCHMARK(LoadRecentFiles35)->Unit(benchmark::kMicrosecond);

// The last entry is the current file; adding it moves it to the top and
// rebuilds all 35 menu entries. Choosing it (without moving) is untimed.
void AddToRecentRebuild35(benchmark::State& State) {
  TRecentWindow Window;
  Window.Orvane->MoveToTop = false;
  for (auto _ : State) {
    State.PauseTiming();
    Window.Orvane->RecentItemClick(Window.LastEntry());
    State.ResumeTiming();
    Window.Orvane->AddToRecent();
    Window.Orvane->UpdateMenu();
  }
}
BENCHMARK(AddToRecentRebuild35)->Unit(benchmark::kMicrosecond);

// A click on entry 35, whose file opens at once: it moves to the top and the
// menu is rebuilt.
void RecentItemClick35(benchmark::State& State) {
  TRecentWindow Window;
  for (auto _ : State) Window.Orvane->RecentItemClick(Window.LastEntry());
}
BENCHMARK(RecentItemClick35)->Unit(benchmark::kMicrosecond);

class TIniFolder {
 public:
  explicit TIniFolder(const std::string& Parent) : Folder(MakeTempFolder(Parent)) {
    for (int i = 0; i < ListSize; ++i)
      Files.push_back(Folder + "/projects/letters/document-" + std::to_string(i) + ".txt");
    std::ofstream(Folder + "/Options.ini", std::ios::binary) << TypicalIni(Files);
  }
  ~TIniFolder() { std::filesystem::remove_all(Folder); }
  std::string Folder;
  std::vector<std::string> Files;
};

void IniParseTypical(benchmark::State& State) {
  TIniFolder Ini(std::filesystem::temp_directory_path().string());
  for (auto _ : State) {
    TIniFile File(Ini.Folder + "/Options.ini");
    benchmark::DoNotOptimize(File.ReadString("RecentFiles", "File34", ""));
  }
}
BENCHMARK(IniParseTypical)->Unit(benchmark::kMicrosecond);

// The store at the end of a run: the section replaced by 35 keys, written in
// one atomic, flushed replacement of the file. The list turns by one entry
// each time, since a file that would come out the same is not written at all.
// On a RAM disk the flush costs nothing, which shows what is the disk's and
// what is ours.
void IniWrite35(benchmark::State& State, const std::string& Parent) {
  TIniFolder Ini(Parent);
  int Turn = 0;
  for (auto _ : State) {
    Turn = (Turn + 1) % ListSize;
    TIniFile File(Ini.Folder + "/Options.ini");
    File.EraseSection("RecentFiles");
    for (int i = 0; i < ListSize; ++i)
      File.WriteString("RecentFiles", "File" + std::to_string(i), Ini.Files[(i + Turn) % ListSize]);
    File.UpdateFile();
  }
}
BENCHMARK_CAPTURE(IniWrite35, disk, std::filesystem::temp_directory_path().string())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(IniWrite35, ramdisk, std::string("/dev/shm"))->Unit(benchmark::kMicrosecond);

// One key typed into a document of 8 MB of CRLF lines with a few of other
// breaks, at places spread over the text, and journaled; each thousandth key
// also writes what is pending and starts its flush, as the owner's timer
// would. The cost must not depend on the document's size nor on where the
// key goes.
void JournalKeystroke(benchmark::State& State) {
  const std::string Folder = MakeTempFolder(std::filesystem::temp_directory_path().string());
  {
    std::string Text;
    TBreakRecords Breaks;
    for (size_t Line = 0; Text.size() < (8u << 20); ++Line) {
      Text += "A line of a long document, typed and edited " + std::to_string(Line) + "\n";
      if (Line % 97 == 0) Breaks.push_back({Line, TLineBreak::LF});
    }
    TTextBuffer Buffer;
    Buffer.Assign(Text, TLineBreak::CRLF, std::move(Breaks));
    TJournalWriter Writer(Folder, JournalNewTarget("Untitled", Buffer));
    size_t Pos = 0, Keys = 0;
    for (auto _ : State) {
      Pos = (Pos + 7919 * 64) % Buffer.Size();
      Buffer.Replace(Pos, 0, "k");
      Writer.Replaced(Buffer, Pos, 0, 1);
      if (++Keys % 1000 == 0) {
        Writer.Flush();
        Writer.Poll();
      }
    }
    if (Writer.Error() != 0) State.SkipWithError("the journal failed");
  }
  std::filesystem::remove_all(Folder);
}
BENCHMARK(JournalKeystroke)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
