#pragma once

// Runs the whole program: single-instance question, main window, message loop.
int tembrolaMain(int argc, char** argv);
