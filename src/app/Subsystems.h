#pragma once
// What every subsystem plugs into the program, registered once at start-up
// before the main window is built.
void RegisterSubsystems();
