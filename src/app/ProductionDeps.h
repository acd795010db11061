#pragma once

#include "app/NotchViewModel.h"

class Workspace;

// The one place where the program's seams meet the real machine: the port
// scanner, ngrok, the Claude folders and login, the public services, the
// power lock, the clipboard and the desktop's opener.
NotchViewModel::Deps productionDeps(Workspace *workspace);
