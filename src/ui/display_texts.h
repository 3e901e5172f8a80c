#pragma once
// Texts and the accent colour the window shows in more than one place.
#include <QColor>
#include <QString>

namespace display {

inline const QString TuningText = QStringLiteral("Настраиваемся на волну радиостанции ");
// 36 blanks, "[", 9 blanks, "]", 3 blanks and "Play Time ".
inline const QString PlayTimePrefix = QString(36, QLatin1Char(' ')) + QLatin1Char('[') +
                                      QString(9, QLatin1Char(' ')) +
                                      QStringLiteral("]   Play Time ");
inline const QString PlayTimeZero = QStringLiteral("0:00:00.0");
inline const QString SilenceText = QStringLiteral("Тишина в эфире");
inline const QColor ActiveColour = QColor(208, 97, 43);

}  // namespace display
