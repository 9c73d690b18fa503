#pragma once
// The shared helpers the files tests use: file bytes, scripted prompters,
// scratch folders and their listings.

#include "FileBytes.h"
#include "ScriptedPrompter.h"
#include "TempDir.h"
