#pragma once
// The in-memory copy of Settings.ini: 30 fields named after the file's keys, with the
// values a newly created file holds. Reader, writer and re-apply live beside this header.
#include <QByteArray>
#include <QString>

struct Settings {
    int Left = 0;                   // 1  window position, written from the window
    int Top = 0;                    // 2
    int SpecType = 1;               // 3  spectrum style 1..18
    float Volume = 0.2f;            // 4  radio volume 0..1
    int RandInfo = 1;               // 5  spectrum caption mode
    int TopMost = 0;                // 6
    QString AdressProxy;            // 7  at most 15 characters
    QString PortProxy;              // 8  at most 5 characters
    QString LoginProxy;             // 9  at most 255 characters
    int UseProxy = 0;               // 10
    QByteArray PasswordProxy;       // 11 in-memory (unscrambled) 8-bit password
    int SaveHistoryCheck = 0;       // 12
    int FadeOut = 1500;             // 13 ms, at least 1
    int FadeIn = 4000;              // 14 ms, at least 1
    QString MyString;               // 15 the user's spectrum caption, 19 characters
    int AutoRun = 0;                // 16
    int HideStart = 0;              // 17
    int AutoRunStation = 0;         // 18
    int AutoPlayStation = 0;        // 19 0..19
    int LengthNameStationOnBtn = 9; // 20 1..15
    int LevenIndexMax = 5;          // 21 at most 9
    int TypeCompare = 0;            // 22 at most 2
    int TypeOpenDialog = 1;         // 23 0 classic dialogs, 1 newer dialogs
    int BackUpCount = 10;           // 24 2..20
    int PreLoading = 50;            // 25 0..99 percent
    int SystemSounds = 1;           // 26
    int Portable = 1;               // 27
    int Window = 0;                 // 28 0 full, 1 compact
    int RestartLostSignal = 0;      // 29
    int fft = 1;                    // 30 spectrum quality 0..3
};
