#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Backend.h"

// The Qt 6 Widgets backend. Creating it starts the toolkit, which takes its
// own options (-platform, -display, ...) out of Argc and Argv; the arguments
// that remain are the program's. Argc must outlive the backend.
std::unique_ptr<TBackend> CreateQtBackend(int& Argc, char** Argv);
