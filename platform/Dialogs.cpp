#include "Dialogs.h"

#include "Backend.h"

bool TFileDialog::Execute() { return Backend().ExecuteFileDialog(*this); }
