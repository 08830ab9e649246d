#pragma once
// Text conversions shared by the settings file and the exports. Chinese Windows programs
// write GBK; GB18030 is its superset, so reading with it never loses a character.
#include <QByteArray>
#include <QString>

// Encodes text as GB18030 (identical to GBK for every character GBK has).
QByteArray ToGbk(const QString& text);
// Decodes GBK / GB18030 bytes; malformed bytes become U+FFFD.
QString FromGbk(const QByteArray& bytes);
// Decodes bytes as UTF-8 when they are valid UTF-8 (a leading BOM is dropped), else as GBK.
QString FromUtf8OrGbk(const QByteArray& bytes);

// Light scrambling of stored secrets (passwords, connection strings) so that they are not
// readable at a glance in cfg.ini. Not encryption. Applying it twice gives the input back.
// Each byte is XORed with a value 1..9, so printable text stays printable and a byte below
// 0x20 is the only thing that can turn into a line break.
QByteArray ScrambleText(const QByteArray& bytes);
// GBK bytes of text, scrambled.
QByteArray ScrambleString(const QString& text);
// Inverse of ScrambleString.
QString UnscrambleString(const QByteArray& bytes);
