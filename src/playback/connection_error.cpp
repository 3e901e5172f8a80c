/*
 * Turns an engine error code into the text of the connection error box, and recognises the
 * lost-buffer code that triggers a program restart.
 */
#include "playback/connection_error.h"

#include "audio/bass.h"

QString connectErrorText(int code) {
    switch (code) {
        case BASS_ERROR_FILEOPEN:
            return QStringLiteral(
                "Возможные причины:\r\n- Радиостанция не в эфире\r\n- Радиостанция "
                "сменила адрес\r\n- Отсутствует подключение к Интернету");
        case BASS_ERROR_HANDLE:
            return QStringLiteral("Ссылка на радиостанцию\r\nнедействительна!");
        case BASS_ERROR_ILLPARAM:
            return QStringLiteral("Недопустимый формат\r\nрадиостанции!");
        case BASS_ERROR_NONET:
            return QStringLiteral("Отсутствует подключение к сети");
        case BASS_ERROR_TIMEOUT:
            return QStringLiteral("Время ожидания истекло,\r\nпопробуйте еще раз или позже");
        case BASS_ERROR_FILEFORM:
            return QStringLiteral("Данный формат\r\nне поддерживается");
        // Any code not listed above gets a generic text carrying the raw number, so code 42 ends
        // with "(код ошибки: 42)".
        default:
            return "Причина не установлена\r\n(код ошибки: " + QString::number(code) + ")";
    }
}

bool isLostBuffer(int code) {
    return code == BASS_ERROR_BUFLOST;
}
