// Every header a program names, by the names an installed copy gives them.
#include <orvane/Forms.h>
#include <orvane/Orvane.h>
#include <orvane/QtAdapter.h>
#include <orvane/QtBackend.h>
#include <orvane/ScriptedBackend.h>

using namespace orvane;

int main() { return 0; }
