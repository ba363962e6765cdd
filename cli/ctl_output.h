#pragma once
// What list and show print: the JSON as it is (documented in harrow800ctl(1)), or lines
// that read like the window's captions, in the current language.
#include <QJsonObject>
#include <QString>

QString PlainList(const QJsonObject& list);
QString PlainShow(const QJsonObject& show);
QString JsonText(const QJsonObject& object);
