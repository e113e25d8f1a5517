#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Forms.h"
#include "IniFiles.h"
#include "Orvane.h"
#include "ScriptedBackend.h"
#include "SysUtils.h"

using namespace orvane;

// A form owning a TOrvane with recording callbacks, on a scripted backend,
// in a fresh temporary folder that also holds the INI file. The folder
// stands in for the program's own: ParamStr(0) lies in it.
class TOrvaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto Scripted = std::make_unique<TScriptedBackend>();
    Script = Scripted.get();
    SetBackend(std::move(Scripted));
    App = std::make_unique<TApplication>();
    App->SetTitle("Quillmere");
    Folder = std::filesystem::temp_directory_path() /
             ("orvane-test-" + std::to_string(::getpid()) + "-" + std::to_string(Counter++));
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directories(Folder);
    Folder = std::filesystem::canonical(Folder);
    Prefix = Folder.string() + "/";
    SetCommandLine({Prefix + "quillmere"});
    Form = new TForm(App.get());
    Menu = new TMainMenu(Form);
    FileMenu = new TMenuItem(Form);
    FileMenu->SetCaption("&File");
    Menu->Items()->Add(FileMenu);
    Orvane = new TOrvane(Form);
    Orvane->SetOpenDialog(new TOpenDialog(Form));
    Orvane->SetSaveDialog(new TSaveDialog(Form));
    Orvane->SetFileMenu(FileMenu);
    Orvane->DefaultFileName = "New File.txt";
    Orvane->OnOpen = [this](const std::string& Name) {
      Calls.push_back(Rel("open " + Name));
      return OpenResult;
    };
    Orvane->OnSave = [this](const std::string& Name) {
      Calls.push_back(Rel("save " + Name));
      return SaveResult;
    };
    Orvane->OnNew = [this](const std::string& Name) {
      Calls.push_back(Rel("new " + Name));
      return NewResult;
    };
    Orvane->OnNewFormCaption = [this](const std::string& Name) {
      Captions.push_back(Rel(Name));
      // What the list and the menu held when the caption was told: the order
      // of the caption against the recent list differs between commands.
      ListAtCaption.push_back(Entries());
      MenuAtCaption.push_back(MenuCaptions(FileMenu));
    };
  }

  void TearDown() override {
    EXPECT_TRUE(Script->Unexpected().empty()) << "unexpected: " << Script->Unexpected().front();
    EXPECT_EQ(Script->PendingAnswers(), 0u) << "answers queued but never asked for";
    App.reset();
    SetBackend(nullptr);
    std::filesystem::remove_all(Folder);
  }

  std::string MakeFile(const std::string& Name, const std::string& Content = "text") {
    const auto Path = Folder / Name;
    std::filesystem::create_directories(Path.parent_path());
    std::ofstream(Path, std::ios::binary) << Content;
    return Path.string();
  }

  // Name relative to the temporary folder, so that expectations read short.
  std::string Rel(std::string S) const {
    for (auto Pos = S.find(Prefix); Pos != std::string::npos; Pos = S.find(Prefix, Pos)) S.erase(Pos, Prefix.size());
    return S;
  }

  // The recent list, relative to the temporary folder.
  std::vector<std::string> Entries() const {
    std::vector<std::string> Result;
    for (const std::string& Entry : Orvane->RecentFiles().Strings()) Result.push_back(Rel(Entry));
    return Result;
  }

  std::vector<std::string> MenuCaptions(const TMenuItem* Parent) const {
    std::vector<std::string> Result;
    if (!Parent) return Result;
    for (int i = 0; i < Parent->Count(); ++i) Result.push_back(Rel(Parent->Items(i)->Caption()));
    return Result;
  }

  // The items right after the component's separator: its recent entries.
  std::vector<TMenuItem*> RecentItems() const {
    std::vector<TMenuItem*> Result;
    const TMenuItem* Separator = Orvane->RecentSeparator();
    if (!Separator || !Separator->Parent()) return Result;
    const TMenuItem* Parent = Separator->Parent();
    const int First = Parent->IndexOf(Separator) + 1;
    for (int i = First; i < Parent->Count() && i < First + Orvane->RecentFiles().Count(); ++i)
      Result.push_back(Parent->Items(i));
    return Result;
  }

  std::vector<std::string> RecentCaptions() const {
    std::vector<std::string> Result;
    for (const TMenuItem* Item : RecentItems()) Result.push_back(Rel(Item->Caption()));
    return Result;
  }

  TMenuItem* AddOwnerItem(TMenuItem* Parent, const std::string& Caption) {
    auto* Item = new TMenuItem(Form);
    Item->SetCaption(Caption);
    Parent->Add(Item);
    return Item;
  }

  // Opens Name through the Open dialog, with nothing to save first.
  void OpenThroughDialog(const std::string& Name) {
    Script->AnswerDialog(Name);
    Orvane->OpenFile();
  }

  // The INI file beside the program, as written by hand.
  void WriteIni(const std::string& Content, const std::string& Name = "Options.ini") { MakeFile(Name, Content); }

  // The entries of [RecentFiles] as "key=value", in the file's order.
  std::vector<std::string> StoredEntries(const std::string& Name = "Options.ini") const {
    TIniFile Ini((Folder / Name).string());
    TStringList Keys;
    Ini.ReadSection("RecentFiles", Keys);
    std::vector<std::string> Result;
    for (const std::string& Key : Keys.Strings())
      Result.push_back(Key + "=" + Rel(Ini.ReadString("RecentFiles", Key, "")));
    return Result;
  }

  // Frees the window, and with it the component, which stores the list.
  void DestroyWindow() {
    delete Form;
    Form = nullptr;
    Orvane = nullptr;
  }

  static inline int Counter = 0;
  TScriptedBackend* Script = nullptr;
  std::unique_ptr<TApplication> App;
  std::filesystem::path Folder;
  std::string Prefix;  // the folder with its trailing delimiter
  TForm* Form = nullptr;
  TMainMenu* Menu = nullptr;
  TMenuItem* FileMenu = nullptr;
  TOrvane* Orvane = nullptr;
  bool OpenResult = true, SaveResult = true, NewResult = true;
  std::vector<std::string> Calls;
  std::vector<std::string> Captions;
  std::vector<std::vector<std::string>> ListAtCaption;
  std::vector<std::vector<std::string>> MenuAtCaption;
};

using TStrings = std::vector<std::string>;
