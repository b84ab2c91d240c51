#pragma once

#include "hostoptions.h"

class LoginDialog;
class ModuleLibrary;

// Connects the module with what the operator gives in the login box, as often as the database refuses it;
// answers false when the operator quits. The user who got in is remembered; the password goes only into the
// connection text and is forgotten after it.
bool logIn(ModuleLibrary& module, HostOptions& options);
// The same with a box of the caller's (tests answer it).
bool logIn(ModuleLibrary& module, HostOptions& options, LoginDialog& dialog);
