/*
 * Converts text between QString and UTF-8 std::string; vok::STRING passes through std::string both
 * ways.
 */
#include "platform/app/QtText.h"

QString toQString(const vok::STRING& text) { return toQString(text.toStdString()); }

QString toQString(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string toUtf8(const QString& text) { return text.toUtf8().toStdString(); }

vok::STRING toSTRING(const QString& text) { return vok::STRING::fromUtf8(toUtf8(text)); }
