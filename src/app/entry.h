#pragma once
#include <memory>

class QMessageBox;

// Runs the whole program: single-instance question, main window, message loop.
int tembrolaMain(int argc, char** argv);

// The question shown when another copy runs; true when the user answers Yes. No is the
// default button, so Enter (and Escape) end the second copy.
bool askToStartAnotherCopy();
// That question's box, built but not shown.
std::unique_ptr<QMessageBox> makeAnotherCopyQuestion();
