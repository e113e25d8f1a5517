// xwatch: starts a program under X and reports, as one JSON line on stdout,
// when its window was mapped, when it named the expected file, when it became
// usable, its longest freeze and its memory. With --save FILE it then types
// a character into the window, presses Ctrl+S and times the save. With
// --keys wrap|nowrap it presses End and types 20 characters (after turning
// wrapping off through the window's right-click menu for nowrap), timing each
// key until the window has answered two pings after it, then measures the
// program's CPU over the next two seconds. With --keys far it types one
// character at the end of the document (Ctrl+End) right after it is usable,
// then one at its start (Ctrl+Home), each timed the same way, as are the two
// moves.
//
// For large files: --middle X,Y,BUTTON clicks BUTTON at X,Y of the window (the
// vertical scroll bar's middle, which jumps there) and then in the text before
// typing the character to save, so that it lands in the middle of the
// document; the peak RSS is taken after opening, after the character and after
// the save. --open-keys KEYS starts the program without a file, waits until
// its window is usable, and then opens the file with KEYS (a recent entry's
// shortcut), timing that open. --rss-cap MIB stops a program whose RSS grows
// past the cap.
//
// A program's other top-level windows (a progress dialog that may even show
// before the main window) are followed too: the longest freeze while one of
// them was up is reported apart, pinged every DialogPingMs meanwhile, and the
// pings go to the main window, the one titled with the file, as soon as it is
// mapped. A dialog is a window transient for another or typed as a dialog.
//
// Usable: the window is mapped and titled, and for QuietMs the program and the
// X server together use under CpuLimit of one core while the window answers
// every _NET_WM_PING within PingMs. No window manager runs, so xwatch sends the
// pings itself; the answer comes back to the root window with the
// StructureNotify mask (Qt's choice; others use SubstructureNotify), and
// xwatch selects both there.
//
// Every wait has a deadline: on timeout the line carries "error" and what was
// measured so far, and the program is killed all the same.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const double PingMs = 100;
const double QuietMs = 300;
const double CpuLimit = 0.10;
const double SampleMs = 10;
const double FilePollMs = 2;
const int AutoPlace = -2;
// While a second window is up, pings go out this often: a freeze then reads
// at most this much short, where a ping every PingMs could miss most of one.
const double DialogPingMs = 20;

double NowMs() {
  static const auto Start = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count();
}

struct TOptions {
  std::string Title;  // the title must contain it before the window counts as showing the file
  pid_t XServer = 0;
  double TimeoutMs = 120000;
  std::string SaveFile;
  std::string Keys;  // "wrap", "nowrap" or "far": the typing scenario
  std::string Log = "/dev/null";
  std::string OpenKeys;  // with the window up and usable, these keys open the file
  int MiddleX = -1, MiddleY = -1, MiddleButton = 2, TextX = -1, TextY = -1;
  long RssCapKib = -1;
  std::vector<std::string> Command;
};

// CPU time of every thread of a process, in nanoseconds. Counted per thread
// so that a thread that ends takes nothing back from the total.
class TCpuMeter {
 public:
  explicit TCpuMeter(pid_t APid) : FPid(APid) {}
  double TotalNs() {
    if (FPid <= 0) return 0;
    const std::string Tasks = "/proc/" + std::to_string(FPid) + "/task";
    DIR* Dir = opendir(Tasks.c_str());
    if (!Dir) return FTotal;
    while (dirent* Entry = readdir(Dir)) {
      if (Entry->d_name[0] == '.') continue;
      std::ifstream In(Tasks + "/" + Entry->d_name + "/schedstat");
      double Ns = 0;
      if (!(In >> Ns)) continue;
      double& Last = FLast[Entry->d_name];
      if (Ns > Last) FTotal += Ns - Last;
      Last = Ns;
    }
    closedir(Dir);
    return FTotal;
  }

 private:
  pid_t FPid;
  double FTotal = 0;
  std::map<std::string, double> FLast;
};

long StatusKib(pid_t Pid, const std::string& Field) {
  std::ifstream In("/proc/" + std::to_string(Pid) + "/status");
  std::string Line;
  while (std::getline(In, Line))
    if (Line.rfind(Field + ":", 0) == 0) return std::strtol(Line.c_str() + Field.size() + 1, nullptr, 10);
  return -1;
}

// Runs a helper (xdotool) to its end, killed after TimeoutMs.
bool RunTool(const std::vector<std::string>& Args, double TimeoutMs) {
  const pid_t Pid = fork();
  if (Pid < 0) return false;
  if (Pid == 0) {
    std::vector<char*> Argv;
    for (const std::string& A : Args) Argv.push_back(const_cast<char*>(A.c_str()));
    Argv.push_back(nullptr);
    execvp(Argv[0], Argv.data());
    _exit(127);
  }
  const double Deadline = NowMs() + TimeoutMs;
  int ExitStatus = 0;
  while (waitpid(Pid, &ExitStatus, WNOHANG) == 0) {
    if (NowMs() > Deadline) {
      kill(Pid, SIGKILL);
      waitpid(Pid, &ExitStatus, 0);
      return false;
    }
    usleep(1000);
  }
  return WIFEXITED(ExitStatus) && WEXITSTATUS(ExitStatus) == 0;
}

struct TFileStamp {
  ino_t Inode = 0;
  long long MtimeNs = 0;
  long long Size = -1;
  bool operator==(const TFileStamp&) const = default;
};

TFileStamp StampOf(const std::string& Path) {
  struct stat St {};
  if (stat(Path.c_str(), &St) != 0) return {};
  return {St.st_ino, static_cast<long long>(St.st_mtim.tv_sec) * 1000000000LL + St.st_mtim.tv_nsec,
          static_cast<long long>(St.st_size)};
}

int IgnoreXError(Display*, XErrorEvent*) { return 0; }

class TWatch {
 public:
  explicit TWatch(const TOptions& AOptions) : FOptions(AOptions), FXCpu(AOptions.XServer) {}
  ~TWatch();
  // Returns the process exit status: 0 when everything asked for was measured.
  int Run();

 private:
  enum class TPhase { Loading, Opening, Typed, Saving, Saved, Done };
  // One top-level window of the program, from its map to its unmap.
  struct TShown {
    Window W;
    double Mapped;
    bool Dialog;  // transient for another window, or typed as a dialog
    double Unmapped = -1;
  };
  struct TPing {
    double Sent;
    Window Target;
    double Answered = -1;
  };
  struct TSample {
    double Ms;
    double CpuNs;
  };

  bool Start();
  void HandleEvent(XEvent& Event);
  void TakeWindow(Window W);
  void WindowGone(Window W);
  // The ping target: the first mapped main window (not a dialog) titled with
  // the file, else the first main window, else the first window still mapped.
  void ChooseWindow();
  bool Titled(Window W);
  bool IsDialog(Window W);
  std::string TitleOf(Window W);
  void TitleChanged();
  void SendPing();
  void Sample();
  bool FindQuiet(double From, double& QuietStart);
  bool PingsAnswered(double From, double To) const;
  double LongestFreeze(double From, double To) const;
  // The longest a ping waited while a window other than the main one was up,
  // counted only inside that window's time; -1 when none was up.
  double LongestDialogFreeze(double From, double To) const;
  bool DialogUp() const;
  void StartOpen();
  void ClickMiddle();
  void Advance();
  void StartSave();
  void RunKeys();
  // Presses and releases Key (with Shift or Modifier held) through XTEST; then waits until
  // the window has answered two pings: the key and what it asked to paint
  // are done. Returns the milliseconds from the press, or -1.
  double Key(KeySym Symbol, bool Shift = false, KeySym Modifier = 0);
  void RunFarKeys();
  bool WaitForAnswer(size_t Ping, double Deadline);
  void Print(const std::string& Error);
  void StopProgram();

  TOptions FOptions;
  Display* FDisplay = nullptr;
  Window FRoot = 0;
  Atom FNetWmPid = 0, FNetWmName = 0, FUtf8 = 0, FProtocols = 0, FPing = 0, FWindowType = 0, FDialogType = 0;
  pid_t FPid = 0;
  TCpuMeter FXCpu;
  TCpuMeter FCpu{0};
  Window FWindow = 0;
  std::vector<TShown> FShown;
  std::vector<TPing> FPings;
  std::vector<TSample> FSamples;
  size_t FCandidate = 0;
  TPhase FPhase = TPhase::Loading;
  std::string FError;
  double FMapped = -1, FTitled = -1, FUsable = -1;
  double FMappedCpuNs = -1e6;  // the program's own CPU time up to the map: less at the mercy of a busy machine
  double FPhaseStart = 0;      // when the current wait for quiet may begin
  long FIdleRss = -1, FPeakRss = -1;
  double FSaveStart = -1, FSaveDone = -1, FSaveQuiet = -1;
  TFileStamp FBeforeSave;
  long long FSizeBefore = -1;
  double FEndMs = -1, FHomeMs = -1, FIdleCpuPercent = -1;
  double FOpenStart = -1, FOpenUsable = -1;
  long FTypedPeakRss = -1, FSavedPeakRss = -1, FOpenPeakRss = -1;
  std::vector<double> FKeyMs;
};

TWatch::~TWatch() {
  StopProgram();
  if (FDisplay) XCloseDisplay(FDisplay);
}

bool TWatch::Start() {
  FDisplay = XOpenDisplay(nullptr);
  if (!FDisplay) return false;
  XSetErrorHandler(IgnoreXError);
  FRoot = DefaultRootWindow(FDisplay);
  FNetWmPid = XInternAtom(FDisplay, "_NET_WM_PID", False);
  FNetWmName = XInternAtom(FDisplay, "_NET_WM_NAME", False);
  FUtf8 = XInternAtom(FDisplay, "UTF8_STRING", False);
  FProtocols = XInternAtom(FDisplay, "WM_PROTOCOLS", False);
  FPing = XInternAtom(FDisplay, "_NET_WM_PING", False);
  FWindowType = XInternAtom(FDisplay, "_NET_WM_WINDOW_TYPE", False);
  FDialogType = XInternAtom(FDisplay, "_NET_WM_WINDOW_TYPE_DIALOG", False);
  // Selected before the program starts, so that no map goes unseen. Qt sends
  // its ping answer to the root with StructureNotify|SubstructureRedirect (not
  // SubstructureNotify): StructureNotify on the root is what brings it to us.
  XSelectInput(FDisplay, FRoot, SubstructureNotifyMask | StructureNotifyMask);
  XSync(FDisplay, False);
  NowMs();
  FPid = fork();
  if (FPid < 0) return false;
  if (FPid == 0) {
    setpgid(0, 0);
    const int Log = open(FOptions.Log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (Log >= 0) {
      dup2(Log, 1);
      dup2(Log, 2);
    }
    std::vector<char*> Argv;
    for (const std::string& A : FOptions.Command) Argv.push_back(const_cast<char*>(A.c_str()));
    Argv.push_back(nullptr);
    execvp(Argv[0], Argv.data());
    _exit(127);
  }
  setpgid(FPid, FPid);
  FCpu = TCpuMeter(FPid);
  return true;
}

std::string TWatch::TitleOf(Window W) {
  Atom Type = 0;
  int Format = 0;
  unsigned long Count = 0, After = 0;
  unsigned char* Data = nullptr;
  std::string Title;
  if (XGetWindowProperty(FDisplay, W, FNetWmName, 0, 1024, False, FUtf8, &Type, &Format, &Count, &After, &Data) ==
          Success &&
      Data && Format == 8)
    Title.assign(reinterpret_cast<char*>(Data), Count);
  if (Data) XFree(Data);
  if (!Title.empty()) return Title;
  char* Name = nullptr;
  if (XFetchName(FDisplay, W, &Name) && Name) {
    Title = Name;
    XFree(Name);
  }
  return Title;
}

bool TWatch::IsDialog(Window W) {
  Window For = 0;
  if (XGetTransientForHint(FDisplay, W, &For) && For) return true;
  Atom Type = 0;
  int Format = 0;
  unsigned long Count = 0, After = 0;
  unsigned char* Data = nullptr;
  bool Dialog = false;
  if (XGetWindowProperty(FDisplay, W, FWindowType, 0, 16, False, XA_ATOM, &Type, &Format, &Count, &After, &Data) ==
          Success &&
      Data && Format == 32) {
    const Atom* Types = reinterpret_cast<const Atom*>(Data);
    for (unsigned long i = 0; i < Count; ++i) Dialog = Dialog || Types[i] == FDialogType;
  }
  if (Data) XFree(Data);
  return Dialog;
}

bool TWatch::Titled(Window W) { return FOptions.Title.empty() || TitleOf(W).find(FOptions.Title) != std::string::npos; }

// A top-level window that is the program's: its _NET_WM_PID names our child,
// or (for a program that hands over to another process) its title names the file.
void TWatch::TakeWindow(Window W) {
  for (const TShown& S : FShown)
    if (S.W == W && S.Unmapped < 0) return;
  Atom Type = 0;
  int Format = 0;
  unsigned long Count = 0, After = 0;
  unsigned char* Data = nullptr;
  long Pid = -1;
  if (XGetWindowProperty(FDisplay, W, FNetWmPid, 0, 1, False, XA_CARDINAL, &Type, &Format, &Count, &After, &Data) ==
          Success &&
      Data && Count == 1)
    Pid = static_cast<long>(*reinterpret_cast<unsigned long*>(Data));
  if (Data) XFree(Data);
  const bool TitleMatches = !FOptions.Title.empty() && TitleOf(W).find(FOptions.Title) != std::string::npos;
  if (Pid != FPid && !TitleMatches) return;
  FShown.push_back({W, NowMs(), IsDialog(W)});
  if (FMapped < 0) {
    FMapped = NowMs();
    FMappedCpuNs = FCpu.TotalNs();
  }
  XSelectInput(FDisplay, W, PropertyChangeMask | StructureNotifyMask);
  const Window Before = FWindow;
  ChooseWindow();
  TitleChanged();
  if (!Before && FWindow) SendPing();
}

void TWatch::WindowGone(Window W) {
  for (TShown& S : FShown)
    if (S.W == W && S.Unmapped < 0) S.Unmapped = NowMs();
  // A window taken down answers no more pings: the program was running
  // when it took it down, so a ping still waiting ends there.
  for (TPing& P : FPings)
    if (P.Target == W && P.Answered < 0) P.Answered = NowMs();
  if (W != FWindow) return;
  ChooseWindow();
  if (FWindow) SendPing();
}

void TWatch::ChooseWindow() {
  Window First = 0, FirstMain = 0;
  for (const TShown& S : FShown) {
    if (S.Unmapped >= 0) continue;
    if (!First) First = S.W;
    if (S.Dialog) continue;
    if (!FirstMain) FirstMain = S.W;
    if (!FOptions.Title.empty() && Titled(S.W)) {
      FWindow = S.W;
      return;
    }
  }
  FWindow = FirstMain ? FirstMain : First;
}

void TWatch::TitleChanged() {
  if (FTitled >= 0) return;
  // Opening with the window up: the first window need not name the file.
  if (!FOptions.OpenKeys.empty() && FPhase == TPhase::Loading) {
    if (FWindow) FTitled = NowMs();
    return;
  }
  for (const TShown& S : FShown)
    if (S.Unmapped < 0 && Titled(S.W)) {
      FTitled = NowMs();
      return;
    }
}

void TWatch::SendPing() {
  XEvent Event{};
  Event.xclient.type = ClientMessage;
  Event.xclient.window = FWindow;
  Event.xclient.message_type = FProtocols;
  Event.xclient.format = 32;
  Event.xclient.data.l[0] = static_cast<long>(FPing);
  Event.xclient.data.l[1] = CurrentTime;
  Event.xclient.data.l[2] = static_cast<long>(FWindow);
  // The answer is a copy of the message: the spare field tells which ping it answers.
  Event.xclient.data.l[3] = static_cast<long>(FPings.size()) + 1;
  FPings.push_back({NowMs(), FWindow});
  XSendEvent(FDisplay, FWindow, False, NoEventMask, &Event);
  XFlush(FDisplay);
}

void TWatch::HandleEvent(XEvent& Event) {
  switch (Event.type) {
    case MapNotify:
      if (Event.xmap.event == FRoot && !Event.xmap.override_redirect) TakeWindow(Event.xmap.window);
      break;
    case PropertyNotify:
      if (Event.xproperty.atom == FNetWmName || Event.xproperty.atom == XA_WM_NAME) {
        for (const TShown& S : FShown)
          if (S.W == Event.xproperty.window && S.Unmapped < 0) {
            ChooseWindow();
            TitleChanged();
            break;
          }
      }
      break;
    case ClientMessage:
      if (Event.xclient.window == FRoot && Event.xclient.message_type == FProtocols &&
          static_cast<Atom>(Event.xclient.data.l[0]) == FPing) {
        const long Index = Event.xclient.data.l[3] - 1;
        if (Index >= 0 && Index < static_cast<long>(FPings.size()) && FPings[Index].Answered < 0)
          FPings[Index].Answered = NowMs();
      }
      break;
    case UnmapNotify: WindowGone(Event.xunmap.window); break;
    case DestroyNotify: WindowGone(Event.xdestroywindow.window); break;
    default: break;
  }
}

void TWatch::Sample() {
  if (!FSamples.empty() && NowMs() - FSamples.back().Ms < SampleMs) return;
  const double Ms = NowMs();
  FSamples.push_back({Ms, FCpu.TotalNs() + FXCpu.TotalNs()});
}

// Every ping whose life overlaps [From, To] was answered within PingMs, and
// at least one was sent inside it.
bool TWatch::PingsAnswered(double From, double To) const {
  int Sent = 0;
  for (const TPing& P : FPings) {
    if (P.Sent > To - PingMs) break;
    if (P.Answered >= 0 && P.Answered < From) continue;
    if (P.Answered < 0 || P.Answered - P.Sent >= PingMs) return false;
    if (P.Sent >= From) ++Sent;
  }
  return Sent > 0;
}

double TWatch::LongestFreeze(double From, double To) const {
  double Longest = 0;
  for (const TPing& P : FPings) {
    if (P.Sent < From || P.Sent > To) continue;
    Longest = std::max(Longest, (P.Answered >= 0 ? P.Answered : To) - P.Sent);
  }
  return Longest;
}

bool TWatch::DialogUp() const {
  for (const TShown& S : FShown)
    if (S.Unmapped < 0 && (S.Dialog || S.W != FWindow)) return true;
  return false;
}

double TWatch::LongestDialogFreeze(double From, double To) const {
  double Longest = -1;
  for (const TShown& S : FShown) {
    if (S.W == FWindow && !S.Dialog) continue;
    const double Begin = std::max(From, S.Mapped), End = std::min(To, S.Unmapped >= 0 ? S.Unmapped : To);
    if (Begin > End) continue;
    Longest = std::max(Longest, 0.0);
    for (const TPing& P : FPings) {
      const double Waited = std::min(End, P.Answered >= 0 ? P.Answered : To) - std::max(Begin, P.Sent);
      Longest = std::max(Longest, Waited);
    }
  }
  return Longest;
}

// The first sample at or after From that begins a quiet stretch of QuietMs.
bool TWatch::FindQuiet(double From, double& QuietStart) {
  while (FCandidate < FSamples.size()) {
    const TSample& Begin = FSamples[FCandidate];
    if (Begin.Ms < From) {
      ++FCandidate;
      continue;
    }
    size_t End = FCandidate;
    while (End < FSamples.size() && FSamples[End].Ms - Begin.Ms < QuietMs) ++End;
    if (End == FSamples.size()) return false;  // not decided yet
    const TSample& Last = FSamples[End];
    const double CpuMs = (Last.CpuNs - Begin.CpuNs) / 1e6;
    if (CpuMs < CpuLimit * (Last.Ms - Begin.Ms) && PingsAnswered(Begin.Ms, Last.Ms)) {
      QuietStart = Begin.Ms;
      return true;
    }
    ++FCandidate;
  }
  return false;
}

void TWatch::StartSave() {
  const std::string Win = std::to_string(FWindow);
  FSizeBefore = StampOf(FOptions.SaveFile).Size;
  // No window manager gives the window the focus; the keys go to the focus
  // through XTEST, as a user's would (sent events are ignored by some toolkits).
  RunTool({"xdotool", "windowfocus", "--sync", Win}, 5000);
  ClickMiddle();
  RunTool({"xdotool", "type", "x"}, 5000);
  FPhase = TPhase::Typed;
  FPhaseStart = NowMs();
}

void TWatch::ClickMiddle() {
  if (FOptions.MiddleX == -1) return;
  const std::string Win = std::to_string(FWindow);
  if (FOptions.MiddleX == AutoPlace) {
    // A program whose layout we don't know: the right edge's middle, where a
    // scroll bar usually is and a primary click jumps (GTK), then the text.
    XWindowAttributes Attributes{};
    XGetWindowAttributes(FDisplay, FWindow, &Attributes);
    FOptions.MiddleX = Attributes.width - 8;
    FOptions.MiddleY = Attributes.height / 2;
    FOptions.MiddleButton = 1;
    FOptions.TextX = Attributes.width / 2;
    FOptions.TextY = Attributes.height / 2;
  }
  RunTool({"xdotool", "mousemove", "--window", Win, std::to_string(FOptions.MiddleX), std::to_string(FOptions.MiddleY),
           "click", std::to_string(FOptions.MiddleButton)},
          5000);
  usleep(300000);
  RunTool({"xdotool", "mousemove", "--window", Win, std::to_string(FOptions.TextX), std::to_string(FOptions.TextY),
           "click", "1"},
          5000);
  usleep(300000);
}

void TWatch::StartOpen() {
  RunTool({"xdotool", "windowfocus", "--sync", std::to_string(FWindow)}, 5000);
  FTitled = -1;
  FOpenStart = NowMs();
  FPhase = TPhase::Opening;
  RunTool({"xdotool", "key", "--clearmodifiers", FOptions.OpenKeys}, 5000);
  // The title may have changed while the keys were sent.
  TitleChanged();
}

bool TWatch::WaitForAnswer(size_t Ping, double Deadline) {
  while (FPings[Ping].Answered < 0) {
    if (NowMs() > Deadline) return false;
    while (XPending(FDisplay)) {
      XEvent Event;
      XNextEvent(FDisplay, &Event);
      HandleEvent(Event);
    }
    if (FPings[Ping].Answered >= 0) break;
    const int Fd = ConnectionNumber(FDisplay);
    fd_set Read;
    FD_ZERO(&Read);
    FD_SET(Fd, &Read);
    timeval Timeout{0, 1000};
    select(Fd + 1, &Read, nullptr, nullptr, &Timeout);
  }
  return true;
}

double TWatch::Key(KeySym Symbol, bool Shift, KeySym Modifier) {
  const KeyCode Code = XKeysymToKeycode(FDisplay, Symbol);
  if (Shift) Modifier = XK_Shift_L;
  const KeyCode ModifierCode = Modifier ? XKeysymToKeycode(FDisplay, Modifier) : 0;
  const double Start = NowMs();
  if (ModifierCode) XTestFakeKeyEvent(FDisplay, ModifierCode, True, CurrentTime);
  XTestFakeKeyEvent(FDisplay, Code, True, CurrentTime);
  XTestFakeKeyEvent(FDisplay, Code, False, CurrentTime);
  if (ModifierCode) XTestFakeKeyEvent(FDisplay, ModifierCode, False, CurrentTime);
  XFlush(FDisplay);
  for (int i = 0; i < 2; ++i) {
    SendPing();
    if (!WaitForAnswer(FPings.size() - 1, Start + 10000)) return -1;
  }
  return NowMs() - Start;
}

// The first key far from the last edit: at the end right after opening,
// then at the start. FEndMs is the move to the end, FKeyMs the two keys and
// the move to the start between them.
void TWatch::RunFarKeys() {
  FEndMs = Key(XK_End, false, XK_Control_L);
  const double Keys[] = {Key(XK_x), Key(XK_Home, false, XK_Control_L), Key(XK_y)};
  for (const double Ms : Keys) {
    if (Ms < 0) {
      FError = "a key was not answered";
      return;
    }
  }
  FKeyMs = {Keys[0], Keys[2]};
  FHomeMs = Keys[1];
}

void TWatch::RunKeys() {
  XSetInputFocus(FDisplay, FWindow, RevertToParent, CurrentTime);
  XSync(FDisplay, False);
  if (FOptions.Keys == "far") {
    RunFarKeys();
    return;
  }
  if (FOptions.Keys == "nowrap") {
    // The right-click menu, by its key, and its Wrap Lines entry by its letter.
    Key(XK_Menu);
    usleep(300000);
    Key(XK_w);
    usleep(300000);
    XSetInputFocus(FDisplay, FWindow, RevertToParent, CurrentTime);
    XSync(FDisplay, False);
  }
  FEndMs = Key(XK_End);
  const char* Typed = "the quick brown fox!";
  for (const char* C = Typed; *C; ++C) {
    const double Ms = *C == ' '   ? Key(XK_space)
                      : *C == '!' ? Key(XK_1, true)
                                  : Key(XStringToKeysym(std::string(1, *C).c_str()));
    if (Ms < 0) {
      FError = "a key was not answered";
      return;
    }
    FKeyMs.push_back(Ms);
  }
  const double CpuBefore = FCpu.TotalNs(), Start = NowMs();
  usleep(2000000);
  FIdleCpuPercent = (FCpu.TotalNs() - CpuBefore) / 1e6 / (NowMs() - Start) * 100;
}

// Moves from phase to phase as each wait is over.
void TWatch::Advance() {
  double Quiet = 0;
  switch (FPhase) {
    case TPhase::Loading:
      if (FMapped < 0 || FTitled < 0 || !FindQuiet(std::max(FMapped, FTitled), Quiet)) return;
      FUsable = Quiet;
      FIdleRss = StatusKib(FPid, "VmRSS");
      FPeakRss = StatusKib(FPid, "VmHWM");
      if (!FOptions.OpenKeys.empty()) {
        StartOpen();
        return;
      }
      if (!FOptions.Keys.empty()) {
        RunKeys();
        FPhase = TPhase::Done;
        return;
      }
      if (FOptions.SaveFile.empty() && FOptions.MiddleX == -1) {
        FPhase = TPhase::Done;
        return;
      }
      StartSave();
      return;
    case TPhase::Opening:
      if (FTitled < 0 || !FindQuiet(std::max(FOpenStart, FTitled), Quiet)) return;
      FOpenUsable = Quiet;
      FOpenPeakRss = StatusKib(FPid, "VmHWM");
      FPhase = TPhase::Done;
      return;
    case TPhase::Typed:
      if (!FindQuiet(FPhaseStart, Quiet)) return;
      FTypedPeakRss = StatusKib(FPid, "VmHWM");
      if (FOptions.SaveFile.empty()) {
        FPhase = TPhase::Done;
        return;
      }
      FBeforeSave = StampOf(FOptions.SaveFile);
      FSaveStart = NowMs();
      RunTool({"xdotool", "key", "ctrl+s"}, 5000);
      FPhase = TPhase::Saving;
      return;
    case TPhase::Saving:
      if (StampOf(FOptions.SaveFile) == FBeforeSave) return;
      FSaveDone = NowMs();
      FPhase = TPhase::Saved;
      FPhaseStart = FSaveDone;
      return;
    case TPhase::Saved:
      if (!FindQuiet(FPhaseStart, Quiet)) return;
      FSaveQuiet = Quiet;
      FSavedPeakRss = StatusKib(FPid, "VmHWM");
      FPhase = TPhase::Done;
      return;
    case TPhase::Done: return;
  }
}

int TWatch::Run() {
  if (!Start()) {
    Print("cannot open the display or start the program");
    return 1;
  }
  const int Fd = ConnectionNumber(FDisplay);
  double NextPing = 0, NextRssCheck = 0;
  while (FPhase != TPhase::Done && FError.empty()) {
    const double Now = NowMs();
    if (Now > FOptions.TimeoutMs) {
      FError = "timeout";
      break;
    }
    int ExitStatus = 0;
    if (waitpid(FPid, &ExitStatus, WNOHANG) == FPid) {
      FPid = 0;
      FError = "the program ended";
      break;
    }
    if (FOptions.RssCapKib > 0 && Now >= NextRssCheck) {
      NextRssCheck = Now + 20;
      if (StatusKib(FPid, "VmRSS") > FOptions.RssCapKib) {
        FError = "memory over " + std::to_string(FOptions.RssCapKib / 1024) + " MiB";
        break;
      }
    }
    if (FWindow && Now >= NextPing) {
      SendPing();
      NextPing = Now + (DialogUp() ? DialogPingMs : PingMs);
    }
    Sample();
    Advance();
    while (XPending(FDisplay)) {
      XEvent Event;
      XNextEvent(FDisplay, &Event);
      HandleEvent(Event);
    }
    const double Wait = FPhase == TPhase::Saving ? FilePollMs : SampleMs;
    fd_set Read;
    FD_ZERO(&Read);
    FD_SET(Fd, &Read);
    timeval Timeout{0, static_cast<suseconds_t>(Wait * 1000)};
    select(Fd + 1, &Read, nullptr, nullptr, &Timeout);
  }
  if (FPeakRss < 0 && FPid > 0) FPeakRss = StatusKib(FPid, "VmHWM");
  Print(FError);
  return FError.empty() ? 0 : 1;
}

void TWatch::Print(const std::string& Error) {
  const double End = FUsable >= 0 ? FUsable + QuietMs : NowMs();
  std::ostringstream Out;
  Out.setf(std::ios::fixed);
  Out.precision(1);
  Out << "{\"mapped_ms\":" << FMapped << ",\"mapped_cpu_ms\":" << FMappedCpuNs / 1e6 << ",\"titled_ms\":" << FTitled
      << ",\"usable_ms\":" << FUsable << ",\"freeze_ms\":" << LongestFreeze(0, End) << ",\"pings\":" << FPings.size()
      << ",\"rss_kib\":" << FIdleRss << ",\"peak_rss_kib\":" << FPeakRss
      << ",\"dialog_freeze_ms\":" << LongestDialogFreeze(0, End) << ",\"windows\":" << FShown.size();
  if (!FOptions.OpenKeys.empty()) {
    const double OpenEnd = FOpenUsable >= 0 ? FOpenUsable + QuietMs : NowMs();
    Out << ",\"open_ms\":" << (FOpenUsable >= 0 ? FOpenUsable - FOpenStart : -1)
        << ",\"open_freeze_ms\":" << (FOpenStart >= 0 ? LongestFreeze(FOpenStart, OpenEnd) : -1)
        << ",\"open_dialog_freeze_ms\":" << (FOpenStart >= 0 ? LongestDialogFreeze(FOpenStart, OpenEnd) : -1)
        << ",\"open_peak_rss_kib\":" << FOpenPeakRss;
  }
  if (FOptions.MiddleX != -1) Out << ",\"typed_peak_rss_kib\":" << FTypedPeakRss;
  if (!FOptions.SaveFile.empty()) {
    const double SaveMs = FSaveDone >= 0 ? FSaveDone - FSaveStart : -1;
    const double QuietAfter = FSaveQuiet >= 0 ? FSaveQuiet - FSaveStart : -1;
    Out << ",\"save_ms\":" << SaveMs << ",\"save_settled_ms\":" << QuietAfter
        << ",\"save_freeze_ms\":" << (FSaveStart >= 0 ? LongestFreeze(FSaveStart, NowMs()) : -1)
        << ",\"save_dialog_freeze_ms\":" << (FSaveStart >= 0 ? LongestDialogFreeze(FSaveStart, NowMs()) : -1)
        << ",\"saved_peak_rss_kib\":" << FSavedPeakRss << ",\"size_before\":" << FSizeBefore
        << ",\"size_after\":" << StampOf(FOptions.SaveFile).Size;
  }
  if (!FOptions.Keys.empty() && !FKeyMs.empty()) {
    std::vector<double> Sorted = FKeyMs;
    std::sort(Sorted.begin(), Sorted.end());
    if (FHomeMs >= 0) Out << ",\"home_ms\":" << FHomeMs;
    Out << ",\"end_ms\":" << FEndMs << ",\"key_median_ms\":" << Sorted[Sorted.size() / 2]
        << ",\"key_max_ms\":" << Sorted.back() << ",\"idle_cpu_pct\":" << FIdleCpuPercent << ",\"keys_ms\":[";
    for (size_t i = 0; i < FKeyMs.size(); ++i) Out << (i ? "," : "") << FKeyMs[i];
    Out << "]";
  }
  if (!Error.empty()) Out << ",\"error\":\"" << Error << "\"";
  Out << "}";
  std::puts(Out.str().c_str());
  std::fflush(stdout);
}

void TWatch::StopProgram() {
  if (FPid <= 0) return;
  kill(-FPid, SIGTERM);
  for (int i = 0; i < 300; ++i) {
    if (waitpid(FPid, nullptr, WNOHANG) == FPid) {
      FPid = 0;
      return;
    }
    usleep(10000);
  }
  kill(-FPid, SIGKILL);
  waitpid(FPid, nullptr, 0);
  FPid = 0;
}

const char* const Usage =
    "Usage: xwatch [--title TEXT] [--xpid PID] [--timeout SECONDS] [--save FILE] [--keys wrap|nowrap|far] [--log "
    "FILE]\n"
    "              [--middle SCROLLX,SCROLLY,BUTTON,TEXTX,TEXTY|auto] [--open-keys KEYS] [--rss-cap MIB]\n"
    "              -- COMMAND [ARGS...]\n";

bool ParseOptions(int argc, char* argv[], TOptions& Options) {
  int i = 1;
  for (; i < argc; ++i) {
    const std::string Arg = argv[i];
    if (Arg == "--") {
      ++i;
      break;
    }
    if (i + 1 >= argc) return false;
    const std::string Value = argv[++i];
    if (Arg == "--title")
      Options.Title = Value;
    else if (Arg == "--xpid")
      Options.XServer = static_cast<pid_t>(std::atoi(Value.c_str()));
    else if (Arg == "--timeout")
      Options.TimeoutMs = std::atof(Value.c_str()) * 1000;
    else if (Arg == "--save")
      Options.SaveFile = Value;
    else if (Arg == "--keys" && (Value == "wrap" || Value == "nowrap" || Value == "far"))
      Options.Keys = Value;
    else if (Arg == "--log")
      Options.Log = Value;
    else if (Arg == "--open-keys")
      Options.OpenKeys = Value;
    else if (Arg == "--rss-cap")
      Options.RssCapKib = std::atol(Value.c_str()) * 1024;
    else if (Arg == "--middle" && Value == "auto")
      Options.MiddleX = AutoPlace;
    else if (Arg == "--middle") {
      if (std::sscanf(Value.c_str(), "%d,%d,%d,%d,%d", &Options.MiddleX, &Options.MiddleY, &Options.MiddleButton,
                      &Options.TextX, &Options.TextY) != 5)
        return false;
    } else
      return false;
  }
  for (; i < argc; ++i) Options.Command.emplace_back(argv[i]);
  return !Options.Command.empty();
}

}  // namespace

int main(int argc, char* argv[]) {
  TOptions Options;
  if (!ParseOptions(argc, argv, Options)) {
    std::fputs(Usage, stderr);
    return 2;
  }
  TWatch Watch(Options);
  return Watch.Run();
}
