#pragma once
// Text crosses between the library's strings and Qt here and nowhere else: Qt speaks UTF-8
// (through QString), the library's strings carry their character-set mark.
#include <QString>
#include <string>

#include "vok/STRING.h"

QString toQString(const vok::STRING& text);
QString toQString(const std::string& utf8);
vok::STRING toSTRING(const QString& text);
std::string toUtf8(const QString& text);
