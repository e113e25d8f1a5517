#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Backend.h"

namespace orvane {

// The Qt 6 Widgets backend, for a program written in the platform's own
// classes. Creating it starts the toolkit, which takes its own options
// (-platform, -display, ...) out of Argc and Argv; the arguments that remain
// are the program's. Argc must outlive the backend. Install it with
// SetBackend before the application object exists, and remove it
// (SetBackend(nullptr)) after that object is gone: the toolkit goes with it.
std::unique_ptr<TBackend> CreateQtBackend(int& Argc, char** Argv);

// The same backend inside a QApplication the program made itself, which
// must exist already and outlive the backend. It leaves the application's
// settings as they are (quitting on the last window closed, session
// handling). TQtAdoptedApplication (QtAdapter.h) creates and installs it.
std::unique_ptr<TBackend> CreateQtBackend();

}  // namespace orvane
