#pragma once

#include "platform/files/osfile.h"
#include "platform/services.h"

#include <QByteArray>
#include <QString>

// The identity file "Data.txt" in the working directory: the bytes of one text
// with no line end. Texts are kept as the file's bytes (Shift-JIS, the
// encoding of the pupils' machines); they are decoded only for display.

// Reads the first line of Data.txt: every byte up to, not including, the
// first CR, the first byte 26 or the end, at most its first 64 KiB, in small
// blocks. A LF alone stays in the text. Anything but a regular file is
// refused. Raises the input/output error on failure.
QByteArray identityRead(const Services &services);

// Makes the bytes, with no line end, the whole content of Data.txt, creating
// it if it does not exist; the file is written in place, not replaced
// (osfile::writeWhole). Raises the input/output error on failure; a failed
// write leaves the old content. Only the part of the old content that the
// bytes overwrite is held in memory.
void identityWrite(const Services &services, const QByteArray &text);

// Exactly "Z": nobody has registered yet.
bool isUnregisteredMarker(const QByteArray &text);

// "A".."Y" give 1..25; anything else (the marker "Z" included) gives 0.
int studentNumber(const QByteArray &text);

// The letter for a student number 1..25 ("A".."Y").
QString studentLetter(int number);

// The text of the input/output error for a Windows system error code (the
// file module, platform/files/osfile.h, gives the code):
// "ﾌｧｲﾙが見つかりません", "不正なﾌｧｲﾙ名です", "ﾌｧｲﾙへのｱｸｾｽが拒否されました" or "I/O ｴﾗｰ (n)".
QString ioErrorText(int code);

// Whether the letter prompt takes an answer: from "A" to "Y" in byte order.
bool acceptedByLetterPrompt(const QByteArray &answer);

// Shift-JIS conversions of texts typed by the pupil or read from the file. A
// character that Shift-JIS cannot hold is written as "?".
QByteArray toShiftJis(const QString &text);
QString fromShiftJis(const QByteArray &bytes);

// The identity steps the self-study window runs first at each showing: the
// identity read, the letter prompt while the file holds the marker, and the
// student number. Sets seitoBangou only for a student letter. Returns the text.
QByteArray identitySteps(Services &services, qint32 &seitoBangou);
