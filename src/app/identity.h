#pragma once
// The program's identity texts, computed once at the start of the window's creation and
// read by many parts of the program.
#include <QString>

// "Tembrola".
QString GetProductName();
// The four-part version of this build, e.g. "1.0.0.0".
QString readProgramVersion();
// The short name of the system generation the program's branches ask about; a current
// system is "10", so every branch for "7" and "10" applies.
QString systemVersionName();
