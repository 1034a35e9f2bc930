// SPDX-License-Identifier: GPL-3.0-or-later
// The texts the core makes in English, since it links no Qt: the MIDI services' and the
// output port's messages, and the demos' captions. Each is looked up by its English text,
// whole or by the pattern it was made from, in the language the program speaks; a text
// that is neither is shown as it came (the Windows services' own texts, which are in the
// system's language already).
#pragma once

#include <QString>

namespace zelbrin::i18n {

// A message for a box or the command line's error output.
QString messageText(const QString& english);
// A Demo menu caption or one line of a demo's help caption.
QString demoText(const char* english);
// A demo's help caption: lines joined by CR LF, each line translated.
QString demoCaption(const QString& english);

}  // namespace zelbrin::i18n
