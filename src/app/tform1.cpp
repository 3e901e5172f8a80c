// PLACEHOLDER until the main window lands: only what the entry needs to link.
// The real TForm1 (form, creation sequence, close, exit, restart) replaces this file.
#include "app/tform1.h"

TForm1::TForm1(QWidget* parent) : QWidget(parent) {}
TForm1::~TForm1() = default;

QString TForm1::streamKind() const {
    std::lock_guard<std::mutex> lock(streamKindMutex_);
    return streamKind_;
}

void TForm1::setStreamKind(const QString& kind) {
    std::lock_guard<std::mutex> lock(streamKindMutex_);
    streamKind_ = kind;
}
