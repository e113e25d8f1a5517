#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Forms.h"
#include "Orvane.h"
#include "ScriptedBackend.h"
#include "SysUtils.h"

// A form owning a TOrvane with recording callbacks, on a scripted backend,
// in a fresh temporary folder that also holds the INI file.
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
    SetCommandLine({(Folder / "quillmere").string()});
    Form = new TForm(App.get());
    Menu = new TMainMenu(Form);
    FileMenu = new TMenuItem(Form);
    FileMenu->SetCaption("&File");
    Menu->Items()->Add(FileMenu);
    Orvane = new TOrvane(Form);
    Orvane->SetOpenDialog(new TOpenDialog(Form));
    Orvane->SetSaveDialog(new TSaveDialog(Form));
    Orvane->DefaultFileName = "New File.txt";
    Orvane->OnOpen = [this](const std::string& Name) {
      Calls.push_back("open " + Name);
      return OpenResult;
    };
    Orvane->OnSave = [this](const std::string& Name) {
      Calls.push_back("save " + Name);
      return SaveResult;
    };
    Orvane->OnNew = [this](const std::string& Name) {
      Calls.push_back("new " + Name);
      return NewResult;
    };
    Orvane->OnNewFormCaption = [this](const std::string& Name) { Captions.push_back(Name); };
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

  static inline int Counter = 0;
  TScriptedBackend* Script = nullptr;
  std::unique_ptr<TApplication> App;
  std::filesystem::path Folder;
  TForm* Form = nullptr;
  TMainMenu* Menu = nullptr;
  TMenuItem* FileMenu = nullptr;
  TOrvane* Orvane = nullptr;
  bool OpenResult = true, SaveResult = true, NewResult = true;
  std::vector<std::string> Calls;
  std::vector<std::string> Captions;
};
