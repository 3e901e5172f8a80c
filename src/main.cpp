// Process entry: single-instance check, then the main window and its message loop.
#include "app/entry.h"

int main(int argc, char** argv) { return tembrolaMain(argc, argv); }
